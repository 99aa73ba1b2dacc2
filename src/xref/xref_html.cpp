#include <string>
#include <vector>

#include <rapidjson/writer.h>

#include "catalog/field_texts.hpp"
#include "catalog/json_records.hpp"
#include "xref/xref_copies.hpp"
#include "xref/xref_formats.hpp"
#include "xref/xref_json_parts.hpp"
#include "xref/xref_page_css.hpp"
#include "xref/xref_page_html.hpp"
#include "xref/xref_page_js.hpp"

// The cross-reference as one page that needs nothing beside it: the data as JSON in a script
// element, and a script that shows it as views (the modules, the roots, the dead modules, the
// copies, the unresolved names) that sort by any column and filter as one types, drawing only the
// rows on screen, with every called name a link to the copy that wins in search order and a
// picture of any module's neighbourhood. The data grows with the modules plus the calls: the
// callers of a name are written once for all its copies. Every name reaches the page as text
// (textContent), never as markup.
namespace {

// JSON inside a script element: '<', '>' and '&' only occur inside its strings, and are written as
// \u escapes there, so no "</script>" or "<!--" in a name can end or change the element. The
// JSON is made in RapidJSON's buffer and escaped as it is handed on.
class script_json {
  public:
    explicit script_json(console_output& out) : out_(out) {}
    rapidjson::StringBuffer& buffer() { return buffer_; }
    void flush() {
        std::string_view json(buffer_.GetString(), buffer_.GetSize());
        while (!json.empty()) {
            std::size_t at = json.find_first_of("<>&");
            out_.put(json.substr(0, at));
            if (at == std::string_view::npos) break;
            out_.put(json[at] == '<' ? "\\u003c" : json[at] == '>' ? "\\u003e" : "\\u0026");
            json.remove_prefix(at + 1);
        }
        buffer_.Clear();
    }

  private:
    console_output& out_;
    rapidjson::StringBuffer buffer_;
};

// The place of `piece` in `text`, or npos. Not string_view::find: libstdc++'s compares an
// address with nullptr, which g++ takes as no constant expression where the sanitizers keep
// null-pointer checks. Few steps a byte, as clang counts the steps of a constant evaluation.
constexpr std::size_t place_of(std::string_view text, std::string_view piece) {
    const char* bytes = text.data();
    const char* wanted = piece.data();
    for (std::size_t at = 0; at + piece.size() <= text.size(); ++at) {
        std::size_t same = 0;
        while (same < piece.size() && bytes[at + same] == wanted[same])
            ++same;
        if (same == piece.size()) return at;
    }
    return std::string_view::npos;
}

// The page is kept as three files, built into the program as they are: xref_page.html with a
// line for each of the other two and a place for the data, xref_page.css and xref_page.js. The
// pieces between those places are found at compile time.
constexpr std::string_view page = embedded::xref_page_html;
constexpr std::string_view style_place = "{{xref_page.css}}\n";
constexpr std::string_view data_place = "{{data}}";
constexpr std::string_view script_place = "{{xref_page.js}}\n";
constexpr std::size_t style_at = place_of(page, style_place);
constexpr std::size_t data_at = place_of(page, data_place);
constexpr std::size_t script_at = place_of(page, script_place);
static_assert(style_at < data_at && data_at < script_at && script_at != std::string_view::npos,
              "xref_page.html has the style, the data and the script places, in this order");

// The style sheet and the script are written into their elements as they are, so neither may
// hold the tag that would end its element early.
static_assert(place_of(embedded::xref_page_css, "</style") == std::string_view::npos,
              "xref_page.css does not hold </style");
static_assert(place_of(embedded::xref_page_js, "</script") == std::string_view::npos,
              "xref_page.js does not hold </script");

constexpr std::string_view page_part(std::size_t from, std::size_t to) {
    return page.substr(from, to - from);
}
constexpr std::string_view before_style = page_part(0, style_at);
constexpr std::string_view before_data = page_part(style_at + style_place.size(), data_at);
constexpr std::string_view before_script = page_part(data_at + data_place.size(), script_at);
constexpr std::string_view after_script = page.substr(script_at + script_place.size());

class xref_html {
  public:
    xref_html(const xref_table& table, const xref_link_view& link, console_output& out)
        : table_(table), link_(link), parts_(table), out_(out), script_(out), w_(script_.buffer()) {
    }

    void write() {
        out_.put(before_style);
        out_.put(embedded::xref_page_css);
        out_.put(before_data);
        std::vector<std::uint32_t> callers_run(table_.defined().size(), xref_table::none);
        for (std::uint32_t r = 0; r < table_.called().size(); ++r)
            if (std::uint32_t d = table_.definition_of(r); d != xref_table::none)
                callers_run[d] = r;
        w_.StartObject();
        w_.Key("files");
        w_.StartArray();
        for (const std::string& path : table_.paths())
            string(path_text_of(path).utf8);
        w_.EndArray();
        w_.Key("modules");
        w_.StartArray();
        for (std::uint32_t i = 0; i < table_.modules().size(); ++i)
            module(i);
        w_.EndArray();
        // The callers of each defined name, once for all its places.
        w_.Key("callers");
        w_.StartArray();
        for (std::uint32_t d = 0; d < table_.defined().size(); ++d)
            callers(callers_run[d]);
        w_.EndArray();
        script_.flush();
        w_.Key("unresolved");
        w_.StartArray();
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (table_.definition_of(r) != xref_table::none) continue;
            w_.StartObject();
            w_.Key("name");
            name(table_.calls()[table_.called()[r].first].callee);
            w_.Key("callers");
            callers(r);
            w_.EndObject();
        }
        w_.EndArray();
        indices("roots", link_.roots);
        indices("dead", link_.dead);
        same_names();
        same_codes();
        w_.EndObject();
        script_.flush();
        out_.put(before_script);
        out_.put(embedded::xref_page_js);
        out_.put(after_script);
        out_.flush();
    }

  private:
    void indices(const char* key, const std::vector<std::uint32_t>& modules) {
        w_.Key(key);
        w_.StartArray();
        for (std::uint32_t i : modules)
            w_.Uint(i);
        w_.EndArray();
        script_.flush();
    }
    // Each name defined more than once: whether its copies' code differs, and its copies in
    // search order, the winner first.
    void same_names() {
        w_.Key("same_name");
        w_.StartArray();
        for (const same_name_group& group : same_name_groups(link_.links)) {
            w_.StartObject();
            w_.Key("differ");
            w_.Bool(group.differ);
            w_.Key("copies");
            w_.StartArray();
            for (std::uint32_t i : group.copies)
                w_.Uint(i);
            w_.EndArray();
            w_.EndObject();
            script_.flush();
        }
        w_.EndArray();
    }
    // Each group of modules with the same code, under any names.
    void same_codes() {
        w_.Key("same_code");
        w_.StartArray();
        for (const same_code_group& group : same_code_groups(table_)) {
            w_.StartObject();
            w_.Key("code_digest");
            parts_.digest(w_, group.modules.front());
            w_.Key("modules");
            w_.StartArray();
            for (std::uint32_t i : group.modules)
                w_.Uint(i);
            w_.EndArray();
            w_.EndObject();
            script_.flush();
        }
        w_.EndArray();
    }
    void string(std::string_view text) { w_.text(text); }
    void name(const module_name& n) { w_.name(n.view()); }
    // [module, uses] for each caller of the name called in run `r`.
    void callers(std::uint32_t r) {
        w_.StartArray();
        if (r != xref_table::none) {
            const name_run& run = table_.called()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                w_.StartArray();
                w_.Uint(table_.calls()[i].caller);
                w_.Uint(table_.calls()[i].uses);
                w_.EndArray();
            }
        }
        w_.EndArray();
    }
    void module(std::uint32_t i) {
        const xref_module& m = table_.modules()[i];
        w_.StartObject();
        w_.Key("name");
        name(m.name);
        w_.Key("kind");
        string(kind_text(m.work));
        w_.Key("file");
        w_.Uint(m.file);
        w_.Key("entry_start");
        w_.Int64(m.entry_start);
        w_.Key("places");
        w_.Uint(table_.defined()[table_.run_of_module(i)].count);
        w_.Key("run");
        w_.Uint(table_.run_of_module(i));
        w_.Key("wins");
        w_.Bool(link_.links.wins(i));
        // [name, uses, the copy it links to or -1] for each name it calls.
        w_.Key("calls");
        w_.StartArray();
        for (std::uint32_t c : table_.calls_of(i)) {
            const xref_call& call = table_.calls()[c];
            w_.StartArray();
            name(call.callee);
            w_.Uint(call.uses);
            std::uint32_t target = link_.links.target_of(c);
            if (target == xref_links::none)
                w_.Int(-1);
            else
                w_.Uint(target);
            w_.EndArray();
        }
        w_.EndArray();
        w_.EndObject();
        script_.flush();
    }

    const xref_table& table_;
    const xref_link_view& link_;
    xref_json_parts parts_;
    console_output& out_;
    script_json script_;
    json_writer w_;
};
} // namespace

void write_xref_html(const xref_table& table, const xref_link_view& link, console_output& out) {
    xref_html(table, link, out).write();
}
