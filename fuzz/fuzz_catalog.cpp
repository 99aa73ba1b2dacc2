// The fuzzer's bytes as a library or image file read from standard input into the catalog, which
// must be valid JSON (one document, or one record a line) whatever the bytes, and end with status
// 0 or 1. The first byte chooses: bit 0 an image file, bit 1 a seekable input, bit 2 JSON Lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "driver/cli/cli_command_line.hpp"
#include "host/host_path_files.hpp"
#include "memory_files.hpp"

namespace {
class string_sink final : public output_sink {
  public:
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        text.append(bytes, count);
        return 0;
    }
    std::string text;
};

[[noreturn]] void broken(const char* what, std::string_view detail) {
    std::fprintf(stderr, "broken property: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    __builtin_trap();
}

void check_json(std::string_view text) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (doc.HasParseError()) broken(rapidjson::GetParseError_En(doc.GetParseError()), text);
    if (!doc.IsObject()) broken("not an object", text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t choice = size > 0 ? data[0] : 0;
    std::vector<unsigned char> bytes(data + (size > 0 ? 1 : 0), data + size);
    memory_file_system standard;
    standard.set_standard_input(bytes, (choice & 2) != 0);
    host_path_files files(standard);
    string_sink out, err;
    no_keys keys;
    cli_host io{files, out, keys, err, false};
    bool lines = (choice & 4) != 0;
    std::vector<std::string_view> arguments{lines ? "--format=jsonl" : "--format=json",
                                            (choice & 1) ? "--image" : "--library", "-"};
    int status = run_cli_command_line(arguments, io);
    if (status != 0 && status != 1) broken("status neither 0 nor 1", err.text);
    if ((status == 1) != !err.text.empty()) broken("a failure said on standard error", err.text);
    if (!lines) {
        if (out.text.empty() || out.text.back() != '\n') broken("document not ended", out.text);
        check_json(std::string_view(out.text).substr(0, out.text.size() - 1));
        return 0;
    }
    std::string_view rest = out.text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) broken("record without its line end", rest);
        check_json(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return 0;
}
