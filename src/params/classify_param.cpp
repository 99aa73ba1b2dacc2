#include "params/param_store.hpp"

#include "host/ascii_case.hpp"

namespace {
bool begins_with(std::string_view text, std::string_view keyword) {
    return text.substr(0, keyword.size()) == keyword;
}

void cut(std::string& text) {
    if (text.size() > max_text) text.resize(max_text);
}

// A file parameter is stored with the source path put in behind its first "-" (or in front),
// except for the keywords whose value is no file of the source directory.
void store_file_param(param_context& ctx, std::string text) {
    constexpr std::string_view no_source_path[] = {"print-", "map-", "start-", "version-"};
    bool keep = false;
    for (std::string_view keyword : no_source_path)
        keep = keep || begins_with(text, keyword);
    if (!keep) {
        std::size_t dash = text.find('-');
        std::size_t insert_at = dash == std::string::npos ? 0 : dash + 1;
        text.insert(insert_at, ctx.store.source_path);
        cut(text);
    }
    append_param(ctx.store.list, text);
}
} // namespace

void normalise_dir(std::string& text) {
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    if (text.empty()) return;
    text += '\\';
    cut(text);
}

void classify_param(param_context& ctx, std::string_view raw) {
    std::string text(raw.substr(0, max_text));
    for (char& c : text)
        c = lower_ascii(c);

    if (begins_with(text, "paramin-")) {
        read_param_file(ctx, text);
    } else if (begins_with(text, "sourcepath-")) {
        std::string& path = ctx.store.source_path;
        path = text.substr(11);
        if (path == ".") path.clear();
        normalise_dir(path);
    } else if (begins_with(text, "=")) {
        // consumed: nothing is stored and nothing is counted
    } else if (begins_with(text, "/")) {
        ctx.store.option_text = text.substr(
            1, text.find('-') == std::string::npos ? std::string::npos : text.find('-') - 1);
    } else {
        store_file_param(ctx, std::move(text));
    }
}
