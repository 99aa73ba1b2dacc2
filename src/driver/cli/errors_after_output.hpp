#pragma once
#include "host/console.hpp"

// Standard error where it is the same file as standard output (2>&1 into a file or a pipe): the
// output is buffered and the lines are not, so each line first has the output written before it
// flushed, and the file holds both in the order the run made them.
class errors_after_output final : public output_sink {
  public:
    explicit errors_after_output(output_sink& errors) : errors_(errors) {}
    // The output whose bytes go first, once it is made.
    void follow(console_output& out) { out_ = &out; }
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        if (out_) out_->flush();
        return errors_.write_all(bytes, count);
    }
    control_filter file_text_filter() const override { return errors_.file_text_filter(); }

  private:
    output_sink& errors_;
    console_output* out_ = nullptr;
};
