/*
 * Stateless helpers: JSON text goes separately to the schema check and to the parser, and module
 * entries are built in memory with all but name, calls and work fixed.
 */
#include "link_harness.hpp"

#include "../catalog/catalog_harness.hpp"

#include <gtest/gtest.h>

namespace link_fixture {

std::string schema_errors(const std::string& json, const std::string& schema) {
    // The trailing space separates the script from the schema path.
    return catalog_fixture::validator_errors(std::string("tests/xref/validate_json.py ") +
                                                 RIZIZAZI_SOURCE_DIR + "/docs/" + schema,
                                             json);
}

rapidjson::Document parsed(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    // Records the failure without stopping, so the caller still receives the document, left null
    // by the failed parse.
    EXPECT_FALSE(document.HasParseError()) << json;
    return document;
}

fixture::module_entry module(const std::string& name, std::vector<call> calls, std::uint16_t work) {
    // Modules share these sixteen code bytes, so they have equal code until a caller changes
    // `code`.
    fixture::module_entry entry{.work = work,
                                .name = name,
                                .source_date = fixture::pack_date(1991, 3, 14),
                                .source_time = fixture::pack_time(10, 22),
                                .object_date = fixture::pack_date(1991, 3, 15),
                                .object_time = fixture::pack_time(8, 5),
                                .code = std::vector<std::uint8_t>(16, 0x5A)};
    for (const call& c : calls)
        entry.externals.push_back({.name = c.name, .nparams = c.nparams, .uses = c.uses});
    return entry;
}

// `key` must be present and hold a string or null; the explicit length keeps embedded zero bytes.
std::string text_of(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value& value = object[key];
    if (value.IsNull()) return "<null>";
    return std::string(value.GetString(), value.GetStringLength());
}

} // namespace link_fixture
