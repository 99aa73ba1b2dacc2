#pragma once
#include <string>

#include "host/console.hpp"

namespace fixture {

// Standard output collected into a string. Writes can be made to fail with a chosen code: every
// one, or only the nth. It shows file text as `filter` says, exactly unless it plays a terminal.
class string_sink final : public output_sink {
  public:
    string_sink() = default;
    explicit string_sink(control_filter shown_as) : filter(shown_as) {}
    control_filter file_text_filter() const override { return filter; }
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        ++writes;
        if (fail_with != 0 && (fail_nth == 0 || fail_nth == writes)) return fail_with;
        text.append(bytes, count);
        return 0;
    }
    std::string text;
    std::uint16_t fail_with = 0;
    int fail_nth = 0; // 0: every write fails with fail_with
    int writes = 0;
    control_filter filter = control_filter::exact;
};

// Keys taken from a string, one byte a key; at its end every wait ends at once. A byte 3 is Ctrl-C.
class string_keys final : public key_source {
  public:
    explicit string_keys(std::string keys = {}) : keys_(std::move(keys)) {}
    int next_key() override {
        ++waits;
        if (next_ >= keys_.size()) return key_end_of_input;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    int waits = 0;

  private:
    std::string keys_;
    std::size_t next_ = 0;
};

} // namespace fixture
