/*
 * Keeps files, directories and standard input as byte vectors, so file-reading code can run
 * without a disk. Adding and opening both go through key_of, so names that differ only in ASCII
 * case meet in one entry. An opened file borrows its bytes and the log shared by all files, so the
 * file system must outlive it, and its entry must not be replaced while it is open.
 */
#include "memory_files.hpp"

#include <cstring>

#include "host/ascii_case.hpp"
#include "host/dos_names.hpp"

namespace {
class memory_file final : public file_backend {
  public:
    memory_file(const std::vector<unsigned char>& bytes, file_stamp stamp, bool seekable,
                std::vector<memory_file_system::access>& log)
        : bytes_(bytes), stamp_(stamp), seekable_(seekable), log_(log) {}

    // Gives at most what is left, without setting an error: with 10 bytes and next_ at 8, asking
    // for 4 returns 2. At or past the end it returns 0, and that read is logged too.
    std::size_t read_some(char* into, std::size_t count, std::uint16_t&) override {
        std::size_t left = next_ < bytes_.size() ? bytes_.size() - next_ : 0;
        std::size_t piece = count < left ? count : left;
        if (piece) std::memcpy(into, bytes_.data() + next_, piece);
        log_.push_back({memory_file_system::access::read, static_cast<std::int64_t>(next_), piece});
        next_ += piece;
        return piece;
    }
    std::int64_t size(std::uint16_t&) override {
        return seekable_ ? static_cast<std::int64_t>(bytes_.size()) : -1;
    }
    void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
        // Without seeking, only a move back from the caller's current position is refused; next_
        // and the log then stay unchanged.
        if (!seekable_ && position < current) {
            error = 156;
            return;
        }
        log_.push_back({memory_file_system::access::seek, position, 0});
        next_ = static_cast<std::size_t>(position);
    }
    file_stamp stamp(std::uint16_t&) override { return stamp_; }
    std::uint16_t close() override { return 0; }

  private:
    const std::vector<unsigned char>& bytes_;
    file_stamp stamp_;
    bool seekable_;
    std::vector<memory_file_system::access>& log_;
    std::size_t next_ = 0;
};
} // namespace

// The key holds only the split parts, joined by backslashes; current_dir_ plays no role in it, so
// open does not resolve names against that directory.
std::string memory_file_system::key_of(std::string_view dos_name) {
    dos_path_parts parts = split_dos_name(dos_name);
    std::string key;
    for (std::size_t i = 0; i < parts.parts.size(); ++i) {
        if (i) key += '\\';
        key += parts.parts[i];
    }
    for (char& c : key)
        c = lower_ascii(c);
    return key;
}

void memory_file_system::add_file(std::string dos_name, std::vector<unsigned char> bytes,
                                  file_stamp stamp) {
    entries_[key_of(dos_name)] = entry{std::move(bytes), stamp, false, true};
}

void memory_file_system::add_directory(std::string dos_name) {
    entries_[key_of(dos_name)] = entry{{}, {}, true, true};
}

void memory_file_system::set_standard_input(std::vector<unsigned char> bytes, bool seekable) {
    standard_input_ = entry{std::move(bytes), {1992, 3, 7, 9, 5, 0}, false, seekable};
    has_standard_input_ = true;
}

std::unique_ptr<file_backend> memory_file_system::open(std::string_view dos_name,
                                                       std::uint16_t& error) {
    // Standard input lives outside entries_, so the empty name is handled before any lookup.
    if (dos_name.empty()) {
        if (!has_standard_input_) {
            error = 6;
            return nullptr;
        }
        return std::make_unique<memory_file>(standard_input_.bytes, standard_input_.stamp,
                                             standard_input_.seekable, log);
    }
    auto found = entries_.find(key_of(dos_name));
    if (found == entries_.end()) {
        error = 2;
        return nullptr;
    }
    if (found->second.directory) {
        error = 5;
        return nullptr;
    }
    return std::make_unique<memory_file>(found->second.bytes, found->second.stamp, true, log);
}

std::string memory_file_system::full_path(std::string_view dos_name) {
    return dos_full_path(dos_name, current_dir_);
}
