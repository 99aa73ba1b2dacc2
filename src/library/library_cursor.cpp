#include "library/library_cursor.hpp"

bool library_cursor::take_io_failure() {
    std::uint16_t code = host_.pending.take();
    if (code == 0) return false;
    fail({failure_kind::io, code, file_.position(host_), fault_place::descriptor});
    host_.pending.take();
    return true;
}

bool library_cursor::read_failed(std::size_t got, std::size_t count, fault_place where) {
    if (take_io_failure()) return false;
    if (got < count) {
        fail({failure_kind::past_end, read_past_end_code, file_.position(host_), where});
        host_.pending.take();
        return false;
    }
    return true;
}

std::span<const unsigned char> library_cursor::chunk(std::size_t most, fault_place where) {
    if (failed()) return {};
    std::span<const unsigned char> bytes = file_.read_span(host_, most);
    if (take_io_failure()) return {};
    if (bytes.empty()) read_failed(0, 1, where);
    return bytes;
}

std::span<const unsigned char> library_cursor::pass_over(std::size_t most) {
    if (failed()) return {};
    std::span<const unsigned char> bytes = file_.read_span(host_, most);
    if (take_io_failure()) return {};
    if (bytes.empty())
        fail({failure_kind::skip_outside, skip_outside_code, file_.position(host_),
              fault_place::descriptor});
    return bytes;
}

void library_cursor::skip_checked(std::int64_t count) {
    std::int64_t pos = file_.position(host_);
    if (take_io_failure()) return;
    std::int64_t size = file_.size(host_);
    if (size < 0 && !host_.pending.is_set()) {
        // A stream has no size to test against: it moves forward by reading, and a skip past
        // its end is found when the bytes run out, with the same stop as for a file.
        if (count < 0 || !file_.skip_forward(host_, count)) {
            if (!take_io_failure())
                fail({failure_kind::skip_outside, skip_outside_code, file_.position(host_),
                      fault_place::descriptor});
            return;
        }
        take_io_failure();
        return;
    }
    // A size the host could not give leaves its code pending for the check after the move.
    if (size >= 0 && !host_.pending.is_set() && (count > size - pos || count < -pos)) {
        fail({failure_kind::skip_outside, skip_outside_code, size, fault_place::descriptor});
        return;
    }
    file_.seek(host_, pos + count);
    take_io_failure();
}

bool library_cursor::at_end_checked() {
    if (failed()) return true;
    bool end = file_.at_end(host_);
    take_io_failure();
    return end;
}
