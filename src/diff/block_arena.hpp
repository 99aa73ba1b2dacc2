#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// Bytes handed out from blocks of 1 MiB (or one of the length asked, when that is more), never
// moved and never given back one by one: the packed records of a side of the comparison, held
// until the comparison ends at the cost of their bytes alone.
class block_arena {
  public:
    unsigned char* room(std::size_t length) {
        if (length > capacity_ - used_ || blocks_.empty()) {
            std::size_t size = length > block_size ? length : block_size;
            blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
            used_ = 0;
            capacity_ = size;
        }
        unsigned char* at = blocks_.back().get() + used_;
        used_ += length;
        handed_out_ += length;
        return at;
    }
    // The bytes handed out so far.
    std::size_t handed_out() const { return handed_out_; }

  private:
    static constexpr std::size_t block_size = std::size_t{1} << 20;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t used_ = 0, capacity_ = 0, handed_out_ = 0;
};
