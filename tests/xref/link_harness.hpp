#pragma once
// What the cross-reference and comparison tests share: a schema check of a document, reading it
// back, and short ways to build the modules the sets are made of.
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "support/library_builder.hpp"

namespace link_fixture {

// Empty when `json` is valid against docs/<schema>, else what the validator said.
std::string schema_errors(const std::string& json, const std::string& schema);

// The document, parsed; a failed parse fails the test that asked.
rapidjson::Document parsed(const std::string& json);

// A named module of `work` (PROCEDURE by default) that calls each of `calls` (name, uses).
struct call {
    std::string name;
    std::uint16_t uses = 1;
    std::uint16_t nparams = 0;
};
fixture::module_entry module(const std::string& name, std::vector<call> calls = {},
                             std::uint16_t work = 2);

// The member `key` of an object as a string, or "<null>".
std::string text_of(const rapidjson::Value& object, const char* key);

} // namespace link_fixture
