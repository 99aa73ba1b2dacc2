#pragma once
#include <string>

#include "catalog/field_value.hpp"

// A field's value as a column of the one-row-per-module outputs writes it, before the output's
// own quoting: a number in decimal, a text as it stands, a list as the number of its items.
// Nothing for a null, which each output marks in its own way.
void put_flat_value(std::string& into, const field_value& value);
