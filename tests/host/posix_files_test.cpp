// The real host: which DOS code a host error becomes, the date and time of a file, and a full
// disk behind standard output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "failure/error_messages.hpp"
#include "host/dos_error.hpp"
#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

// The DOS code of opening the name, 0 when it opens.
std::uint16_t open_error(posix_file_system& files, std::string_view dos_name) {
    // Starts at 0 so that a name that opens gives 0. The file is closed at once, and no descriptor
    // is carried from one case to the next.
    std::uint16_t error = 0;
    if (auto file = files.open(dos_name, error)) file->close();
    return error;
}

TEST(dos_error_of, host_errors_with_a_dos_text) {
    struct {
        int host_error;
        std::uint16_t dos_code;
    } cases[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},
                 {EACCES, 5}, {EPERM, 5},  {EISDIR, 5},  {EBADF, 6},  {ENOSPC, 101}};
    for (auto [host_error, dos_code] : cases)
        EXPECT_EQ(dos_error_of(host_error), dos_code) << host_error;
}

TEST(dos_error_of, every_other_host_error_gets_a_code_outside_the_table) {
    for (int host_error : {EIO, EINVAL, ESPIPE, EROFS, ENOMEM, ENXIO, ENAMETOOLONG, ELOOP,
                           EOVERFLOW, EFBIG, EPIPE, EAGAIN, 4095}) {
        std::uint16_t code = dos_error_of(host_error);
        // A code of 0 would let the failure pass for success, and a code with a message would show
        // the text of some other error.
        EXPECT_NE(code, 0) << host_error;
        EXPECT_TRUE(error_message(code).empty()) << host_error << " gave " << code;
    }
}

TEST(posix_file_system, open_failures_on_real_files_become_dos_codes) {
    fixture::temp_dir dir;
    dir.write("plain.txt", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    // The link points to itself, so following it never arrives at a file and the open fails with
    // ELOOP.
    std::filesystem::create_symlink("loop", dir.path() / "loop");
    posix_file_system files;
    // "FOLDER" has to find "folder" whatever its case, and the name of 300 letters is longer than
    // the 255 bytes that common file systems allow for one.
    struct {
        std::string dos_name;
        std::uint16_t code;
    } cases[] = {
        {"plain.txt", 0},
        {"missing.p22", 2},
        {"plain.txt\\inside", 3}, // ENOTDIR
        {"folder", 5},            // a directory is no file
        {"FOLDER", 5},
        {"loop", dos_error_of(ELOOP)},
        {std::string(300, 'n'), dos_error_of(ENAMETOOLONG)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(open_error(files, c.dos_name), c.code) << c.dos_name;
}

TEST(posix_file_system, a_file_without_read_permission_is_access_denied) {
    fixture::temp_dir dir;
    dir.write("locked.p22", "x");
    // Others may pass through the directory; without that the open below could be refused at the
    // directory and never test the file's own permissions.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(dir.path() / "locked.p22", std::filesystem::perms::none);
    posix_file_system files;
    // Root reads every file: the open is made as an unprivileged user, and root is restored.
    const bool as_root = geteuid() == 0;
    // Only the effective user changes. The process keeps its real user, root, and so can switch
    // back afterwards.
    if (as_root && seteuid(65534) != 0) GTEST_SKIP() << "cannot drop root for this case";
    std::uint16_t code = open_error(files, "locked.p22");
    // Root comes back before the code is checked and before the temporary directory goes out of
    // scope.
    if (as_root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(code, 5);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// The two conditions are nested because a compiler without __has_feature could not parse a call of
// it, even behind a defined() in the same line.
#define RIZIZAZI_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Where both tests hold, the macro is defined twice with the same value, which the language
// allows.
#define RIZIZAZI_SANITIZED 1
#endif

TEST(posix_file_system, no_descriptor_left_is_too_many_open_files) {
#ifdef RIZIZAZI_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own while the limit is down";
#endif
    fixture::temp_dir dir;
    dir.write("demo.p22", "x");
    posix_file_system files;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The limit is the lowest free descriptor, so the next open finds none below it.
    int lowest_free = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit tight = saved;
    // The limit is one more than the highest descriptor allowed. If 0 to 4 are in use, the probe
    // got 5, and a limit of 5 leaves only 0 to 4. Descriptors already open keep working.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::uint16_t code = open_error(files, "demo.p22");
    // Raising the soft limit again needs no privilege, as the hard limit was left alone. It is
    // done before the check, so that nothing later runs short of descriptors.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, 4);
}

TEST(file_exists, a_directory_named_as_the_library_does_not_exist) {
    fixture::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "lib.p22");
    fixture::run_result result = fixture::run_in_process({"lib.p22"});
    // The open alone gives 5 for a directory, as the table further up shows; the whole run instead
    // treats the library as missing and ends with 2.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "*** File does not exist: lib.p22\r\n");
}

// Sets TZ for the life of the object.
class time_zone {
  public:
    explicit time_zone(const char* zone) {
        // The text is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~time_zone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library is made to read TZ again here too, or later conversions could still use
        // the zone just removed.
        tzset();
    }

  private:
    // Empty when TZ was not set at all, which is not the same as TZ set to an empty text, so the
    // destructor unsets it in that case.
    std::optional<std::string> saved_;
};

TEST(posix_file_system, the_stamp_is_the_modification_time_in_local_time) {
    fixture::temp_dir dir;
    dir.write("demo.p22", "x");
    utimbuf times{};
    times.actime = 0;          // the access time is not the stamp
    times.modtime = 699959130; // 1992-03-07 09:05:30 UTC
    ASSERT_EQ(utime("demo.p22", &times), 0);
    posix_file_system files;
    // The number in a TZ value is what is added to local time to get UTC, so its sign is the
    // reverse of the usual one: "EST5" turns 09:05 into 04:05, "-10:30" into 19:35, and "10" into
    // 23:05 of the day before.
    struct {
        const char* zone;
        file_stamp local;
    } cases[] = {
        {"UTC0", {1992, 3, 7, 9, 5, 30}},
        {"EST5", {1992, 3, 7, 4, 5, 30}},
        {"<+1030>-10:30", {1992, 3, 7, 19, 35, 30}},
        {"<-10>10", {1992, 3, 6, 23, 5, 30}}, // the day before
    };
    for (auto [zone, local] : cases) {
        // Set before the file is opened and its stamp taken, and undone at the end of each round.
        time_zone tz(zone);
        std::uint16_t error = 0;
        auto file = files.open("demo.p22", error);
        ASSERT_TRUE(file);
        file_stamp stamp = file->stamp(error);
        file->close();
        EXPECT_EQ(error, 0);
        EXPECT_EQ(
            std::tie(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second),
            std::tie(local.year, local.month, local.day, local.hour, local.minute, local.second))
            << zone;
    }
}

TEST(posix_file_system, the_heading_shows_the_stamp_in_the_time_zone_of_the_run) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "demo.p22", lib);
    utimbuf times{};
    times.actime = times.modtime = 699959130; // 1992-03-07 09:05:30 UTC
    ASSERT_EQ(utime("demo.p22", &times), 0);
    time_zone tz("<+03>-3");
    fixture::run_result result = fixture::run_in_process({"demo.p22", "/q"});
    ASSERT_EQ(result.status, 0);
    // 09:05 UTC is 12:05 three hours to the east, and the heading writes it as "12:5", without
    // leading zeros or seconds. The search starts at the last slash because the directory before
    // it differs from run to run.
    EXPECT_NE(result.output.find("/DEMO.P22   1992-3-7 12:5\r\n"), std::string::npos)
        << result.output;
}

TEST(posix_output, a_full_disk_is_code_101) {
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full on this host";
    // Text still buffered would otherwise be flushed into the full device and lost.
    std::fflush(stdout);
    int saved = dup(1);
    dup2(full, 1);
    ::close(full);
    posix_output output;
    std::uint16_t code = output.write_all("x\r\n", 3);
    // Standard output is put back before the check, so that a failure can be printed.
    dup2(saved, 1);
    ::close(saved);
    EXPECT_EQ(code, 101);
}

} // namespace
