#pragma once
#include <string>

#include "host/console.hpp"

// The legacy report reshaped for a screen or a pipe on its way out: CR LF line ends as LF, and
// the page breaks (a form feed line, then the page heading and its empty line) dropped, so only
// the first page's heading remains. Bytes that might start either are held until the next byte
// shows what they are; `finish` writes out what is still held.
class report_filter final : public output_sink {
  public:
    struct choice {
        bool lf = false;
        bool no_pages = false;
        // Lines behind the form feed line that belong to the page break: the page heading and
        // the empty line, or only the empty line where a page has no heading.
        int heading_lines = 2;
    };
    report_filter(output_sink& next, choice how) : next_(next), how_(how) {}

    std::uint16_t write_all(const char* bytes, std::size_t count) override;
    std::uint16_t finish();
    void set_choice(choice how) { how_ = how; }

  private:
    void emit(char c);

    output_sink& next_;
    choice how_;
    std::string out_;
    std::string held_; // a form feed at a line start, and the CR behind it
    bool line_start_ = true;
    bool held_cr_ = false;
    int drop_lines_ = 0;
};
