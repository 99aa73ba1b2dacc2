#pragma once
#include "host/console.hpp"

// The long-option command line shows the text of files by one rule on every terminal: control
// bytes below 32, 127, and 128 to 159 (as bytes and as UTF-8 code points) become '?', on the
// Windows console as on a POSIX terminal. The legacy report keeps the console's own rule, under
// which the Windows console prints the bytes from 128 up as its code page draws them.
class terminal_rule_sink final : public output_sink {
  public:
    explicit terminal_rule_sink(output_sink& shown_on) : shown_on_(shown_on) {}
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        return shown_on_.write_all(bytes, count);
    }
    control_filter file_text_filter() const override {
        return shown_on_.file_text_filter() == control_filter::exact
                   ? control_filter::exact
                   : control_filter::posix_terminal;
    }

  private:
    output_sink& shown_on_;
};
