#pragma once
#include <cstdint>
#include <memory>

#include "catalog/catalog_writer.hpp"

// The comparison of two files as a writer of the catalog walk: it keeps the modules of the old
// file and of the new one, and writes what differs at the end. When either file could not be read
// whole there is nothing sound to compare, and nothing is written.
enum class diff_format : std::uint8_t { text, json };

class diff_writer : public catalog_writer {
  public:
    // After end(): whether the two files differ in any module.
    virtual bool differs() const = 0;
};

std::unique_ptr<diff_writer> make_diff_writer(diff_format format, console_output& out);
