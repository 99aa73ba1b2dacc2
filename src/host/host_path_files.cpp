#include "host/host_path_files.hpp"

#include "host/ascii_case.hpp"
#include "host/dos_codes.hpp"

namespace {
// A stream opened by name, which goes back to `park` instead of being closed when nothing was read
// from it: a FIFO's writer may have written all and gone by the time it would be opened again.
class parking_stream final : public file_backend {
  public:
    parking_stream(std::unique_ptr<file_backend> stream, std::unique_ptr<file_backend>& park)
        : stream_(std::move(stream)), park_(park) {}
    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        read_ = true;
        return stream_->read_some(into, count, error);
    }
    std::int64_t size(std::uint16_t& error) override { return stream_->size(error); }
    void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
        read_ = true;
        stream_->seek(position, current, error);
    }
    file_stamp stamp(std::uint16_t& error) override { return stream_->stamp(error); }
    file_version version(std::uint16_t& error) override { return stream_->version(error); }
    std::uint16_t close() override {
        if (read_) return stream_->close();
        park_ = std::move(stream_);
        return 0;
    }

  private:
    std::unique_ptr<file_backend> stream_;
    std::unique_ptr<file_backend>& park_;
    bool read_ = false;
};
} // namespace

std::unique_ptr<file_backend> host_path_files::open(std::string_view host_name,
                                                    std::uint16_t& error) {
    facts_ = {};
    refusal_ = open_refusal::none;
    if (host_name.empty()) {
        std::unique_ptr<file_backend> input = standard_input_.open(host_name, error);
        if (input)
            facts_ = standard_input_facts();
        else
            refusal_ = open_refusal::other;
        return input;
    }
    // A name holding a NUL byte cannot reach the system whole.
    if (host_name.find('\0') != std::string_view::npos) {
        refusal_ = open_refusal::not_found;
        error = dos_code::file_not_found;
        return nullptr;
    }
    if (parked_ && parked_name_ == host_name && !regular_only_)
        return kept_for_next_open(std::move(parked_), host_name);
    parked_.reset();
    std::unique_ptr<file_backend> file = open_host_name(host_name, error);
    if (!file || facts_.size >= 0) return file;
    return kept_for_next_open(std::move(file), host_name);
}

std::unique_ptr<file_backend>
host_path_files::kept_for_next_open(std::unique_ptr<file_backend> stream,
                                    std::string_view host_name) {
    parked_name_ = host_name;
    return std::make_unique<parking_stream>(std::move(stream), parked_);
}

std::string host_path_files::full_path(std::string_view host_name) {
    if (host_name.empty()) return standard_input_.full_path(host_name);
    // The posix absolute_path looks at the name's first character, so the empty name must be
    // handled before this call.
    std::string path = absolute_path(host_name);
    // The report heading has always shown names in capitals.
    for (char& c : path)
        c = upper_ascii(c);
    return path;
}
