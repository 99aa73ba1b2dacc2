#pragma once
#include <cstddef>

#include "catalog/catalog_writer.hpp"
#include "host/console.hpp"

#include <rapidjson/writer.h>

// The catalog's records through RapidJSON's writer, which escapes every string; the JSON document
// and JSON Lines share them.

// The writer's output: a small buffer in front of standard output.
class console_stream {
  public:
    using Ch = char;
    explicit console_stream(console_output& out) : out_(out) {}
    void Put(char c) {
        if (used_ == sizeof buffer_) Flush();
        buffer_[used_++] = c;
    }
    void Flush() {
        out_.put(std::string_view(buffer_, used_));
        used_ = 0;
    }

  private:
    console_output& out_;
    std::size_t used_ = 0;
    char buffer_[4096];
};

using json_writer = rapidjson::Writer<console_stream>;

// The members of a file record: path, path_hex, kind, bytes, modified.
void write_file_members(json_writer& w, const catalog_file& f);
// The members of a module record, nr to raw.
void write_module_members(json_writer& w, const catalog_module& m);
// The members of an error: code, message, position, entry_start, nr.
void write_error_members(json_writer& w, const catalog_error& e);
