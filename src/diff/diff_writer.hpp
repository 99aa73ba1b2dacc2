#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "catalog/catalog_writer.hpp"
#include "diff/saved_modules.hpp"

// The comparison of two files as a writer of the catalog walk: it keeps the modules of the old
// file and of the new one, and writes what differs at the end. When either file could not be read
// whole there is nothing sound to compare, and nothing is written.
enum class diff_format : std::uint8_t { text, json };

class diff_writer : public catalog_writer {
  public:
    // The next side is a saved catalog's modules (its name as given), not a walk's.
    virtual void saved(std::string_view path, saved_modules&& modules) = 0;
    // The next side could not be had at all.
    virtual void unusable() = 0;
    // After end(): whether the two files differ in any module.
    virtual bool differs() const = 0;
};

std::unique_ptr<diff_writer> make_diff_writer(diff_format format, console_output& out);
