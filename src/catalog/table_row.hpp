#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/field_value.hpp"

// One row of the dataset as typed cells, laid out in place: numbers by value, texts in one buffer
// the row owns, so that a row reused for the next costs no heap once its buffers have grown.
// A boolean is the integer 1 or 0.
struct table_cell {
    enum class kind : std::uint8_t { null, integer, text };
    kind what = kind::null;
    std::int64_t number = 0; // an integer; a text's offset in the row's buffer
    std::uint32_t size = 0;  // a text's length
};

class table_row {
  public:
    void clear() {
        cells_.clear();
        texts_.clear();
    }
    void null() { cells_.push_back({}); }
    void integer(std::int64_t n) { cells_.push_back({table_cell::kind::integer, n, 0}); }
    void text(std::string_view s) {
        std::size_t at = texts_.size();
        texts_.append(s);
        push_text(at);
    }
    // Room for a text of at most `bound` bytes written by a text helper, which returns its end.
    template <class fill> void put_text(std::size_t bound, fill&& put) {
        std::size_t at = texts_.size();
        texts_.resize(at + bound);
        char* end = put(texts_.data() + at);
        texts_.resize(static_cast<std::size_t>(end - texts_.data()));
        push_text(at);
    }
    // A scalar of the field model in its cell: a list or a record has none.
    void value(const field_value& v) {
        switch (v.what) {
        case field_value::kind::integer:
            return integer(v.number);
        case field_value::kind::boolean:
            return integer(v.flag ? 1 : 0);
        case field_value::kind::text:
            return text(v.text);
        case field_value::kind::null:
        case field_value::kind::list:
        case field_value::kind::record:
            break;
        }
        null();
    }

    std::span<const table_cell> cells() const { return cells_; }
    std::string_view text_of(const table_cell& c) const {
        return {texts_.data() + c.number, c.size};
    }

  private:
    void push_text(std::size_t at) {
        cells_.push_back({table_cell::kind::text, static_cast<std::int64_t>(at),
                          static_cast<std::uint32_t>(texts_.size() - at)});
    }

    std::vector<table_cell> cells_;
    std::string texts_;
};
