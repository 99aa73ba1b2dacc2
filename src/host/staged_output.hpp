#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Output made under a temporary name in its target's folder and renamed over the target only once
// it is whole: the path holds the old file or the new one, never half of one. The temporary name
// is created exclusively and no link is followed to make it; one that is not committed is removed
// when the stage ends, and one that a process now gone left for the same target is removed when
// the next stage for it begins (temporary_names.hpp). With `sync`, the new file (or each file of
// the folder) reaches the disk before the rename, and the rename does after it, so that a power
// cut leaves the old output or the whole new one.
class new_file;
class staged_output {
  public:
    staged_output() = default;
    staged_output(const staged_output&) = delete;
    staged_output& operator=(const staged_output&) = delete;
    ~staged_output() { discard(); }

    // Whether a later stage writes to disk before and after its rename.
    void set_sync(bool sync) { sync_ = sync; }
    // Reserves an empty file beside `target`, with the mode of the file it replaces, or the mode a
    // new file gets (0666 less the umask on POSIX), and with `keep` given, kept open there for
    // writing. None on success, else why not: a target that is a folder, or that is there and is
    // neither a file nor a link, is never replaced.
    std::optional<std::string> reserve_file(std::string_view target, new_file* keep = nullptr);
    // Makes an empty folder beside `target`, which must be absent or an empty folder. None on
    // success, else why not; `unsuitable` tells a target that is in the way (a usage error) from
    // a failure of the system.
    std::optional<std::string> reserve_folder(std::string_view target, bool& unsuitable);
    // The temporary file, or the folder to write the files in.
    const std::string& temporary() const { return temporary_; }
    // The start of a name, beside the target, for scratch files of the output (a count follows);
    // whoever makes them removes them.
    std::string scratch_prefix() const;
    // Renames the temporary over the target, and then removes the files named the target followed
    // by each of `companions` (a database's "-journal", say), which belong to the old file and
    // must not be taken for the new one's. None on success, else why not (and, when the rename
    // failed, the temporary is removed and the old file keeps its companions): `broken` where a
    // break was asked for before the rename.
    static constexpr std::string_view broken = "a break was asked for";
    std::optional<std::string> commit(std::initializer_list<std::string_view> companions = {});
    // Removes the temporary, and for a folder the files made in it; nothing once committed.
    void discard();

  private:
    std::string target_, temporary_;
    bool folder_ = false;
    bool sync_ = true;
};

// Whether this host renames a file over its target while the file is open (POSIX does; Windows
// does not, so the file is closed first).
bool renames_open_files();
// Whether a file named `target` followed by `suffix` is there (a database's "-journal", say).
bool companion_present(std::string_view target, std::string_view suffix);

// A new file written from start to end: created exclusively, never through a link.
class new_file {
  public:
    new_file() = default;
    new_file(const new_file&) = delete;
    new_file& operator=(const new_file&) = delete;
    ~new_file();

    std::optional<std::string> create(const std::string& path);
    bool is_open() const { return handle_ != -1; }
    // Buffered; the first failure is kept and every write after it does nothing.
    void write(std::string_view bytes);
    // Writes out what is buffered and closes; none when every byte reached the file.
    std::optional<std::string> close();
    // The DOS code of the first failure, 0 while there is none.
    std::uint16_t failure_code() const { return failure_code_; }
    std::string failure_text() const { return failure_.value_or(""); }

  private:
    friend class staged_output;
    void flush();
    void write_out(std::string_view bytes);
    void fail(unsigned long host_error);
    std::intptr_t handle_ = -1;
    std::string buffer_;
    std::optional<std::string> failure_;
    std::uint16_t failure_code_ = 0;
};
