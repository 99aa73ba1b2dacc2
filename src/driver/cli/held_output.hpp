#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/console.hpp"
#include "host/spill_file.hpp"

// The output of one file, held until the files before it are written: in memory up to a limit,
// and beyond it in a temporary file, so that a run's memory stays bounded however large a file's
// output is.
class held_output final : public output_sink {
  public:
    static constexpr std::size_t memory_limit = 4 * 1024 * 1024;

    // `shown_as`: where the bytes end up, whose way of showing a file's text this takes.
    // `room`: memory to hold the bytes in, kept from an earlier part (it is emptied first).
    explicit held_output(const output_sink& shown_as, std::string room = {},
                         std::size_t limit = memory_limit)
        : filter_(shown_as.file_text_filter()), limit_(limit), memory_(std::move(room)) {
        memory_.clear();
    }

    std::uint16_t write_all(const char* bytes, std::size_t count) override;
    control_filter file_text_filter() const override { return filter_; }

    // Puts every byte held into `out`, in order; 0 or the DOS code of a failed read back.
    std::uint16_t put_into(console_output& out);
    // The memory the bytes were held in, for another part, once they are put out.
    std::string take_room() { return std::move(memory_); }
    // Whether the bytes went beyond memory into a temporary file.
    bool spilled() const { return file_ != nullptr; }

  private:
    control_filter filter_;
    std::size_t limit_;
    std::string memory_;
    std::unique_ptr<spill_file> file_;
};
