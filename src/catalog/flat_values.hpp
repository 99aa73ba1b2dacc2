#pragma once
#include <string>
#include <string_view>

#include "catalog/field_value.hpp"

// A field's value as a column of the one-row-per-module outputs writes it, before the output's
// own quoting: a number in decimal, a text as it stands, a list as the number of its items.
// Nothing for a null, which each output marks in its own way.
void put_flat_value(std::string& into, const field_value& value);
// The same text, without a copy where the value is a text already: `scratch` holds it otherwise.
inline std::string_view flat_text(const field_value& value, std::string& scratch) {
    if (value.what == field_value::kind::text) return value.text;
    scratch.clear();
    put_flat_value(scratch, value);
    return scratch;
}
