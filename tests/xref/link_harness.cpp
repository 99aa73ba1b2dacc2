#include "link_harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

namespace link_fixture {

std::string schema_errors(const std::string& json, const std::string& schema) {
    if (std::string_view(RIZIZAZI_PYTHON).empty()) return {};
    namespace fs = std::filesystem;
    std::mt19937_64 pick(std::random_device{}());
    fs::path base = fs::temp_directory_path() / ("rizizazi-link-" + std::to_string(pick()));
    fs::path input = base.string() + ".json", report = base.string() + ".txt";
    std::ofstream(input, std::ios::binary) << json;
    std::string command = std::string(RIZIZAZI_PYTHON) + " " + RIZIZAZI_SOURCE_DIR +
                          "/tests/xref/validate_json.py " + RIZIZAZI_SOURCE_DIR + "/docs/" +
                          schema + " " + input.string() + " > " + report.string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(report);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove(input, ignored);
    fs::remove(report, ignored);
    if (status == 0) return {};
    return said.empty() ? "the validator failed to run" : said;
}

rapidjson::Document parsed(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    EXPECT_FALSE(document.HasParseError()) << json;
    return document;
}

fixture::module_entry module(const std::string& name, std::vector<call> calls, std::uint16_t work) {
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

std::string text_of(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value& value = object[key];
    if (value.IsNull()) return "<null>";
    return std::string(value.GetString(), value.GetStringLength());
}

} // namespace link_fixture
