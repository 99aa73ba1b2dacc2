#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "host/console.hpp"

// The line on standard error that tells how a run gets on: the files done of all, bytes a second
// and the time left. It is drawn when the first file starts, redrawn in place with a carriage
// return at most every 100 ms as files are done, and blanked at the end. Messages go through it
// as a sink: the line is blanked for each and drawn again behind it.
class progress_line final : public output_sink {
  public:
    using clock = std::chrono::steady_clock;

    // `errors`: standard error. `total_bytes`: the size of every file, 0 when not known.
    progress_line(output_sink& errors, std::size_t total_files, std::int64_t total_bytes);

    void start();
    // One more file done, of `bytes` (0 when not known).
    void file_done(std::int64_t bytes);
    // Blanks the line for good.
    void finish();

    std::uint16_t write_all(const char* bytes, std::size_t count) override;
    control_filter file_text_filter() const override { return errors_.file_text_filter(); }

    // The text of the line, for a time since the start (exposed for its tests).
    static std::string text_of(std::size_t done, std::size_t total, std::int64_t bytes_done,
                               std::int64_t total_bytes, double seconds);

  private:
    void draw();
    void blank();

    output_sink& errors_;
    std::size_t total_files_;
    std::int64_t total_bytes_;
    std::size_t done_ = 0;
    std::int64_t bytes_done_ = 0;
    clock::time_point started_{};
    clock::time_point drawn_{};
    std::size_t shown_ = 0; // how wide the line on the screen is; 0: none is shown
    bool finished_ = false;
};
