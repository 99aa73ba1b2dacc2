#include <string>
#include <vector>

#include "text/format.hpp"
#include "xref/xref_formats.hpp"

// The cross-reference for a terminal or a printer: a summary line, then four sections, each line a
// name in a column of its own followed by where it is. LF line ends, no pages: it is read on a
// screen or through a pager, and prints as it is.
namespace {
constexpr std::size_t name_column = 14, kind_column = 11;

class xref_text {
  public:
    xref_text(const xref_table& table, console_output& out) : table_(table), out_(out) {
        // Each module's name is shown once per call it makes, so it is made printable once; each
        // path once per module.
        shown_.reserve(table.modules().size());
        for (const xref_module& m : table.modules())
            shown_.push_back(shown_name(m.name.view(), out.file_text_filter()));
        for (const std::string& path : table.paths())
            paths_.push_back(shown_path(path, out.file_text_filter()));
    }

    void write() {
        summary();
        defined();
        callers("Callers", true);
        callers("Unresolved names", false);
        uncalled();
    }

  private:
    void put(std::string_view text) { out_.put(text); }
    void padded(std::string_view text, std::size_t width) {
        put(text);
        put(" ");
        if (text.size() + 1 < width) out_.blanks(width - text.size() - 1);
    }
    void name(const module_name& n) {
        padded(shown_name(n.view(), out_.file_text_filter()), name_column);
    }
    void name_of_module(std::uint32_t i) { padded(shown_[i], name_column); }
    void place(const xref_module& m) {
        put(paths_[m.file]);
        put(" at byte ");
        put(int_text(m.entry_start).view());
    }
    void heading(std::string_view title, bool empty) {
        put("\n");
        put(title);
        put(empty ? ": none\n" : "\n");
    }
    void count(std::size_t n, std::string_view one, std::string_view many) {
        put(int_text(static_cast<std::int64_t>(n)).view());
        put(" ");
        put(n == 1 ? one : many);
    }

    void summary() {
        std::size_t twice = 0, uncalled = 0;
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r) {
            if (table_.defined()[r].count > 1) ++twice;
            if (!table_.is_called(r)) uncalled += table_.defined()[r].count;
        }
        put("Cross-reference of ");
        count(table_.paths().size(), "file", "files");
        put(": ");
        count(table_.modules().size(), "module", "modules");
        put(", ");
        count(table_.called().size(), "name called", "names called");
        put(", ");
        count(table_.unresolved_count(), "unresolved", "unresolved");
        put(", ");
        count(twice, "name defined twice", "names defined twice");
        put(", ");
        count(uncalled, "module uncalled", "modules uncalled");
        put("\n");
    }
    void defined() {
        heading("Defined names", table_.defined().empty());
        for (const name_run& run : table_.defined()) {
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const xref_module& m = table_.modules()[i];
                put("  ");
                if (i == run.first)
                    name(m.name);
                else
                    out_.blanks(name_column);
                padded(kind_text(m.work), kind_column);
                place(m);
                if (run.count > 1) {
                    put("  ** defined ");
                    put(int_text(run.count).view());
                    put(" times");
                }
                put("\n");
            }
        }
    }
    // The callers of every name called, or only of those defined nowhere in the set.
    void callers(std::string_view title, bool resolved_too) {
        bool any = false;
        for (std::uint32_t r = 0; r < table_.called().size(); ++r)
            any = any || resolved_too || table_.definition_of(r) == xref_table::none;
        heading(title, !any);
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (!resolved_too && table_.definition_of(r) != xref_table::none) continue;
            const name_run& run = table_.called()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                table_.prefetch_caller(i + xref_table::prefetch_distance);
                if (std::uint32_t ahead = i + xref_table::prefetch_distance;
                    ahead < table_.calls().size())
                    __builtin_prefetch(&shown_[table_.calls()[ahead].caller]);
                const xref_call& call = table_.calls()[i];
                const xref_module& caller = table_.modules()[call.caller];
                put("  ");
                if (i == run.first)
                    name(call.callee);
                else
                    out_.blanks(name_column);
                put("<- ");
                name_of_module(call.caller);
                out_.put_right(int_text(call.uses).view(), 6);
                put(call.uses == 1 ? " use   " : " uses  ");
                place(caller);
                if (resolved_too && table_.definition_of(r) == xref_table::none && i == run.first)
                    put("  ** unresolved");
                put("\n");
            }
        }
    }
    void uncalled() {
        bool any = false;
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r)
            any = any || !table_.is_called(r);
        heading("Uncalled modules", !any);
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r) {
            if (table_.is_called(r)) continue;
            const name_run& run = table_.defined()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const xref_module& m = table_.modules()[i];
                put("  ");
                name(m.name);
                padded(kind_text(m.work), kind_column);
                place(m);
                put("\n");
            }
        }
    }

    const xref_table& table_;
    console_output& out_;
    std::vector<std::string> shown_; // per module
    std::vector<std::string> paths_; // per file
};
} // namespace

void write_xref_text(const xref_table& table, console_output& out) {
    xref_text(table, out).write();
}
