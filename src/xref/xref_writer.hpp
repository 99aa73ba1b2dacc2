#pragma once
#include <cstdint>
#include <memory>

#include "catalog/catalog_writer.hpp"

// The cross-reference as a writer of the catalog walk: it keeps what it needs of every module of
// every file, and writes the whole report at the end, when every name is known.
enum class xref_format : std::uint8_t { text, json, dot, html };

class xref_writer : public catalog_writer {
  public:
    // After end(): whether some name called in the set is defined nowhere in it.
    virtual bool any_unresolved() const = 0;
};

std::unique_ptr<xref_writer> make_xref_writer(xref_format format, console_output& out);
