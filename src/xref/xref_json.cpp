/*
 * Writes a sorted cross-reference table, and one link made over it, as a single JSON document.
 * Control runs straight through write(): it opens the document, calls one section writer after
 * another and closes it. The sections walk runs of the table or lists of the link and turn their
 * indices into names, paths and numbers. They share one writer over one record buffer, which is
 * flushed as they go. Callers with plain names take a shorter way, through a string that is
 * reused.
 */
#include "catalog/field_texts.hpp"
#include "catalog/json_records.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"
#include "xref/xref_copies.hpp"
#include "xref/xref_formats.hpp"
#include "xref/xref_json_parts.hpp"

#include <string>
#include <vector>

namespace {
constexpr int xref_version = 2;

class xref_json {
  public:
    xref_json(const xref_table& table, const xref_link_view& link, console_output& out)
        : table_(table), link_(link), parts_(table), stream_(out), w_(stream_.buffer()) {
        // Both lists grow in the order of paths(), so the file index kept in a module finds its
        // entry in either.
        for (const std::string& path : table.paths()) {
            paths_.push_back(json_path_of(path));
            path_json_.push_back(path_members_json(paths_.back()));
        }
    }

    void write() {
        open_document(w_, "rizizazi-xref", xref_version);
        write_defined();
        write_callers();
        write_unresolved();
        write_uncalled();
        write_roots();
        write_dead();
        write_copies();
        close_document(w_, stream_);
    }

  private:
    void string(std::string_view text) { w_.text(text); }
    void name(const module_name& n) { w_.name(n.view()); }
    // A caller whose name is plain, laid out in one piece with its file's path members made once:
    // the most numerous object of a cross-reference.
    void plain_caller(const xref_module& caller, std::uint32_t uses) {
        // A member rather than a local, so that the storage grown for one caller can serve the
        // next.
        std::string& text = scratch_;
        text.assign("{\"name\":\"");
        // Copied between the quotes without escaping, which is why callers_of() tests plain_name()
        // before it comes here.
        text += caller.name.view();
        text += "\",";
        text += path_json_[caller.file];
        text += ",\"entry_start\":";
        // Enough for both numbers: a signed 64-bit value takes at most 20 characters with its
        // sign, an unsigned 32-bit one 10.
        char digits[24];
        text.append(digits, put_decimal(digits, caller.entry_start));
        text += ",\"uses\":";
        text.append(digits, put_unsigned(digits, uses));
        text += '}';
        // Goes out as one finished object, so its members and their order must stay the same as
        // those callers_of() writes one by one.
        w_.raw_value(text, rapidjson::kObjectType);
    }
    void place_members(const xref_module& m) {
        write_path_members(w_, paths_[m.file]);
        w_.Key("entry_start");
        w_.Int64(m.entry_start);
    }
    void kind(std::uint16_t work) {
        // A kind that has no text is written as its number, so this value is either a string or an
        // integer.
        if (std::string_view text = kind_name(work); !text.empty())
            string(text);
        else
            w_.Uint(work);
    }
    void callers_of(const name_run& run) {
        w_.StartArray();
        for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
            // With a distance of 16, entry 0 asks for the caller of entry 16. That may lie in the
            // next name's run, or past the last call, where prefetch_caller() does nothing.
            table_.prefetch_caller(i + xref_table::prefetch_distance);
            const xref_call& call = table_.calls()[i];
            const xref_module& caller = table_.modules()[call.caller];
            if (plain_name(caller.name.view())) {
                plain_caller(caller, call.uses);
                continue;
            }
            w_.StartObject();
            w_.Key("name");
            name(caller.name);
            place_members(caller);
            w_.Key("uses");
            w_.Uint(call.uses);
            w_.EndObject();
        }
        w_.EndArray();
        stream_.flush();
    }

    void write_defined() {
        w_.Key("defined");
        w_.StartArray();
        for (const name_run& run : table_.defined()) {
            w_.StartObject();
            w_.Key("name");
            // Every module of a run has the same name, so the first one supplies it.
            name(table_.modules()[run.first].name);
            w_.Key("places");
            w_.StartArray();
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const xref_module& m = table_.modules()[i];
                w_.StartObject();
                place_members(m);
                w_.Key("kind");
                kind(m.work);
                w_.EndObject();
            }
            w_.EndArray();
            w_.EndObject();
            stream_.flush();
        }
        w_.EndArray();
    }
    void write_callers() {
        w_.Key("callers");
        w_.StartObject();
        for (const name_run& run : table_.called()) {
            std::string_view callee = table_.calls()[run.first].callee.view();
            // A name with bytes outside ASCII is put through byte_text() before it becomes a key.
            std::string key = ascii_only(callee) ? std::string(callee) : byte_text(callee);
            w_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            callers_of(run);
        }
        w_.EndObject();
    }
    void write_unresolved() {
        w_.Key("unresolved");
        w_.StartArray();
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            // This asks the table, not the link: a name whose copies are all removed from the link
            // still has a definition here and is not listed.
            if (table_.definition_of(r) != xref_table::none) continue;
            const name_run& run = table_.called()[r];
            w_.StartObject();
            w_.Key("name");
            name(table_.calls()[run.first].callee);
            w_.Key("callers");
            callers_of(run);
            w_.EndObject();
        }
        w_.EndArray();
    }
    void write_uncalled() {
        w_.Key("uncalled");
        w_.StartArray();
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r) {
            // A call from the module itself counts, and so does one from a removed or dead module.
            // When nothing calls the name, all its copies are listed.
            if (table_.is_called(r)) continue;
            const name_run& run = table_.defined()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const xref_module& m = table_.modules()[i];
                w_.StartObject();
                w_.Key("name");
                name(m.name);
                place_members(m);
                w_.EndObject();
            }
            stream_.flush();
        }
        w_.EndArray();
    }

    void write_roots() {
        w_.Key("roots");
        w_.StartArray();
        for (std::uint32_t m : link_.roots)
            parts_.module(w_, m);
        w_.EndArray();
        stream_.flush();
    }
    void write_dead() {
        w_.Key("dead");
        w_.StartArray();
        for (std::size_t i = 0; i < link_.dead.size(); ++i) {
            parts_.module(w_, link_.dead[i], true);
            // Flushes after every 256th module: of 600, after indices 255 and 511, which leaves
            // the last 88 to the flush below.
            if (i % 256 == 255) stream_.flush();
        }
        w_.EndArray();
        stream_.flush();
    }
    void write_copies() {
        w_.Key("copies");
        w_.StartObject();
        w_.Key("same_code");
        w_.StartArray();
        for (const same_code_group& group : same_code_groups(table_)) {
            w_.StartObject();
            w_.Key("code_digest");
            // The group shares one digest, so it is taken from the first module and written once.
            parts_.digest(w_, group.modules.front());
            w_.Key("modules");
            w_.StartArray();
            for (std::uint32_t m : group.modules)
                parts_.module(w_, m);
            w_.EndArray();
            w_.EndObject();
            stream_.flush();
        }
        w_.EndArray();
        w_.Key("same_name");
        w_.StartArray();
        for (const same_name_group& group : same_name_groups(link_.links)) {
            w_.StartObject();
            w_.Key("name");
            name(table_.modules()[group.copies.front()].name);
            w_.Key("differ");
            w_.Bool(group.differ);
            w_.Key("copies");
            w_.StartArray();
            for (std::uint32_t i : group.copies) {
                const xref_module& m = table_.modules()[i];
                w_.StartObject();
                place_members(m);
                w_.Key("code_digest");
                parts_.digest(w_, i);
                w_.Key("wins");
                // True for at most one copy of a group, since a name has a single winner.
                w_.Bool(link_.links.wins(i));
                w_.EndObject();
            }
            w_.EndArray();
            w_.EndObject();
            stream_.flush();
        }
        w_.EndArray();
        w_.EndObject();
    }

    const xref_table& table_;
    const xref_link_view& link_;
    xref_json_parts parts_;
    std::vector<json_path> paths_;
    std::vector<std::string> path_json_; // the same as JSON members, quotes and escapes included
    std::string scratch_;
    // Must stay declared before the writer, which is constructed over this stream's buffer:
    // members are built in the order of their declaration.
    record_buffer stream_;
    json_writer w_;
};
} // namespace

// The table must be past finish(), which builds the runs read here, and the link must belong to
// the same table, because its module numbers are used as indices into it.
void write_xref_json(const xref_table& table, const xref_link_view& link, console_output& out) {
    xref_json(table, link, out).write();
}
