/*
 * Writes the cross-reference as plain text. write() runs one method per section in a fixed order,
 * and each reads the table and the link view and sends its lines to the console as it goes. A
 * name's modules or calls are a run, a first index and a count over neighbouring entries, so the
 * sections walk runs by index. Shared helpers shape the columns, which keeps names, kinds and
 * places lined up from one section to the next.
 */
#include <string>
#include <vector>

#include "catalog/field_texts.hpp"
#include "text/format.hpp"
#include "xref/xref_copies.hpp"
#include "xref/xref_formats.hpp"

// The cross-reference for a terminal or a printer: two summary lines, then its sections (names
// defined, callers, unresolved, uncalled, roots, dead, copies), each line a name in a column of
// its own followed by where it is. LF line ends, no pages: it is read on a
// screen or through a pager, and prints as it is.
namespace {
// Both widths include the space that ends the column, so a name of up to 13 bytes and a kind of up
// to 10 keep what follows in line.
constexpr std::size_t name_column = 14, kind_column = 11;

// Holds references to the table, the link view and the console, so all three must outlive it. The
// paths are kept in the order of table.paths(), as place() looks them up by the module's file
// index.
class xref_text {
  public:
    xref_text(const xref_table& table, const xref_link_view& link, console_output& out)
        : table_(table), link_(link), out_(out) {
        // Each path is made printable once, for the many modules behind it.
        for (const std::string& path : table.paths())
            paths_.push_back(shown_path(path, out.file_text_filter()));
    }

    void write() {
        summary();
        defined();
        callers("Callers", true);
        callers("Unresolved names", false);
        uncalled();
        roots();
        dead();
        same_code();
        same_name();
    }

  private:
    void put(std::string_view text) { out_.put(text); }
    // Writes the text, one space, then blanks up to width: 8 bytes in a column of 14 get the space
    // and 5 blanks. A text that fills or overruns the column still gets the space, so it never
    // runs into what follows. The test comes before the subtraction because the unsigned
    // difference would wrap round.
    void padded(std::string_view text, std::size_t width) {
        put(text);
        put(" ");
        if (text.size() + 1 < width) out_.blanks(width - text.size() - 1);
    }
    void name(const module_name& n) { name(n.view()); }
    // A name of printable ASCII without a backslash, as nearly every name is, is shown as it is
    // wherever the text goes; the others are made printable each time.
    void name(std::string_view bytes) {
        if (plain_name(bytes))
            padded(bytes, name_column);
        else
            padded(shown_name(bytes, out_.file_text_filter()), name_column);
    }
    void name_of_module(std::uint32_t i) { name(table_.modules()[i].name.view()); }
    void place(const xref_module& m) {
        put(paths_[m.file]);
        put(" at byte ");
        put(int_text(m.entry_start).view());
    }
    // An empty section says so in its heading, so a caller must know whether any line will follow
    // before it writes the first.
    void heading(std::string_view title, bool empty) {
        put("\n");
        put(title);
        put(empty ? ": none\n" : "\n");
    }
    // Only 1 takes the singular; 0 reads as the plural, as in "0 files".
    void count(std::size_t n, std::string_view one, std::string_view many) {
        put(int_text(static_cast<std::int64_t>(n)).view());
        put(" ");
        put(n == 1 ? one : many);
    }

    void summary() {
        // The first total counts names, the second modules: a name defined three times that
        // nothing calls adds 1 to twice and 3 to uncalled.
        std::size_t twice = 0, uncalled = 0;
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r) {
            if (table_.defined()[r].count > 1) ++twice;
            if (!table_.is_called(r)) uncalled += table_.defined()[r].count;
        }
        put("Cross-reference of ");
        // Files that were not opened still stand in paths(), so they are taken off here and named
        // on their own line.
        count(table_.paths().size() - table_.unopened().size(), "file", "files");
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
        unopened();
        search_order();
    }
    void unopened() {
        if (table_.unopened().empty()) return;
        put("Not opened: ");
        for (std::size_t i = 0; i < table_.unopened().size(); ++i) {
            if (i != 0) put(", ");
            out_.put_file_text(table_.paths()[table_.unopened()[i]]);
        }
        put("\n");
    }
    void search_order() {
        std::size_t shadowed = 0;
        // One copy of a name wins and the rest are shadowed, so a run of 3 adds 2 and a name
        // defined once adds nothing.
        for (const name_run& run : table_.defined())
            shadowed += run.count - 1;
        put("In search order: ");
        count(link_.roots.size(), "root", "roots");
        put(", ");
        count(link_.dead.size(), "module dead", "modules dead");
        put(", ");
        count(shadowed, "copy shadowed", "copies shadowed");
        put("\n");
    }
    // The name stands on the first line of its run only; later copies get blanks of the same
    // width. Each line of a run longer than one carries the count.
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
        // The heading comes first, so a pass over the names finds out whether any line will
        // follow. With resolved_too any called name will do; without it, only one that has no
        // definition.
        bool any = false;
        for (std::uint32_t r = 0; r < table_.called().size(); ++r)
            any = any || resolved_too || table_.definition_of(r) == xref_table::none;
        heading(title, !any);
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (!resolved_too && table_.definition_of(r) != xref_table::none) continue;
            const name_run& run = table_.called()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                table_.prefetch_caller(i + xref_table::prefetch_distance);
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
                // Both words are padded to seven characters, so the places line up for one use or
                // many.
                put(call.uses == 1 ? " use   " : " uses  ");
                place(caller);
                // Marked once per name and only in the full list, as the other section's title
                // already says it.
                if (resolved_too && table_.definition_of(r) == xref_table::none && i == run.first)
                    put("  ** unresolved");
                put("\n");
            }
        }
    }
    // Being called belongs to the name, not to one copy: if nothing calls it, its whole run is
    // listed, and if something does, none of the run is, shadowed copies included.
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

    void module_line(std::uint32_t i) {
        const xref_module& m = table_.modules()[i];
        put("  ");
        name_of_module(i);
        padded(kind_text(m.work), kind_column);
        place(m);
        put("\n");
    }
    // Without roots the usual ": none" gives way to a line that explains why the next section
    // lists every module.
    void roots() {
        if (link_.roots.empty()) {
            put("\nRoots: none, so every module is dead\n");
            return;
        }
        heading("Roots", false);
        for (std::uint32_t m : link_.roots)
            module_line(m);
    }
    void dead() {
        heading("Dead modules", link_.dead.empty());
        for (std::uint32_t m : link_.dead)
            module_line(m);
    }
    void same_code() {
        std::vector<same_code_group> groups = same_code_groups(table_);
        heading("Copies of the same code", groups.empty());
        for (const same_code_group& group : groups) {
            put("  code ");
            // The modules of a group share one digest, so the first one's stands for all; front()
            // needs a group that is not empty.
            put(digest_text(table_.code_digest(group.modules.front())).view());
            put("\n");
            for (std::uint32_t m : group.modules) {
                put("  ");
                module_line(m);
            }
        }
    }
    void same_name() {
        std::vector<same_name_group> groups = same_name_groups(link_.links);
        heading("Names with copies (the first in search order wins)", groups.empty());
        for (const same_name_group& group : groups) {
            put("  ");
            name_of_module(group.copies.front());
            count(group.copies.size(), "copy", "copies");
            put(group.differ ? ", their code differs\n" : ", all of the same code\n");
            for (std::uint32_t i : group.copies) {
                const xref_module& m = table_.modules()[i];
                put("    ");
                // In 10 columns "shadowed" is followed by two blanks and "wins" by six, so the
                // digests line up.
                padded(link_.links.wins(i) ? "wins" : "shadowed", 10);
                put(digest_text(table_.code_digest(i)).view());
                put("  ");
                place(m);
                put("\n");
            }
        }
    }

    const xref_table& table_;
    const xref_link_view& link_;
    console_output& out_;
    std::vector<std::string> paths_; // per file
};
} // namespace

void write_xref_text(const xref_table& table, const xref_link_view& link, console_output& out) {
    xref_text(table, link, out).write();
}
