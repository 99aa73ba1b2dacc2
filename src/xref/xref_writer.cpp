/*
 * Gathers the modules of a catalog walk in a table and answers one question about them when the
 * walk ends. file() must come before the module() and file_end() calls of that file, as they use
 * the index it leaves in file_. end() finishes the table before it asks it anything, picks the
 * method for the question, and leaves the result in the outcome for the caller to read.
 */
#include "xref/xref_writer.hpp"

#include "xref/xref_formats.hpp"

namespace {
// Keeps its own copy of the request but only a reference to the console, which must outlive the
// writer.
class collecting_writer final : public xref_writer {
  public:
    collecting_writer(const xref_request& request, console_output& out)
        : request_(request), out_(out) {}

    void file(const catalog_file& f) override { file_ = table_.add_file(f.path); }
    void module(const catalog_file&, const catalog_module& m) override {
        table_.add_module(file_, m);
    }
    // An error with no position is a file that was never opened: a read failure has a place.
    void file_end(const catalog_file&, const std::optional<catalog_error>& error) override {
        if (error && !error->position) table_.mark_unopened(file_);
    }
    void end() override {
        table_.finish();
        outcome_.any_unresolved = table_.unresolved_count() > 0;
        switch (request_.question) {
        case xref_question::xref:
            cross_reference();
            break;
        case xref_question::why:
            why();
            break;
        case xref_question::if_removed:
            if_removed();
            break;
        }
        out_.flush();
        // Also set after unknown(), which returns to here, so a caller has to look at the
        // outcome's unknown as well.
        outcome_.finished = true;
    }
    const xref_outcome& outcome() const override { return outcome_; }

  private:
    void cross_reference() {
        xref_links links(table_);
        // Roots and focus are checked before any format is written, so an unknown name leaves no
        // partial report. The focus is checked for every format, though only the dot writer is
        // given it.
        root_choice roots = roots_of(links, request_.roots);
        if (roots.unknown) return unknown("--roots", *roots.unknown);
        dot_focus focus;
        if (request_.focus) {
            std::uint32_t run = defined_run_named(table_, *request_.focus);
            if (run == xref_table::none) return unknown("--focus", *request_.focus);
            focus = {links.winner(run), request_.depth};
        }
        std::vector<std::uint32_t> dead = dead_modules(links, reached_from(links, roots.roots));
        xref_link_view link{links, roots.roots, dead};
        switch (request_.format) {
        case xref_format::text:
            return write_xref_text(table_, link, out_);
        case xref_format::json:
            return write_xref_json(table_, link, out_);
        case xref_format::dot:
            return write_xref_dot(table_, link, focus, out_);
        case xref_format::html:
            return write_xref_html(table_, link, out_);
        }
    }
    void why() {
        xref_links links(table_);
        root_choice roots = roots_of(links, request_.roots);
        if (roots.unknown) return unknown("--roots", *roots.unknown);
        why_chain chain = why_needed(links, roots.roots, request_.why_name);
        // An empty chain fails the answer whether the name is undefined or only unreached. The
        // remark is for the undefined name alone, and the answer is written in both cases.
        outcome_.answer_fails = chain.modules.empty();
        if (!chain.defined)
            outcome_.remark = "--why: no module is named " + printable_name(request_.why_name);
        if (request_.format == xref_format::json)
            write_why_json(table_, request_.why_name, chain, out_);
        else
            write_why_text(table_, request_.why_name, chain, out_);
    }
    void if_removed() {
        removal_impact impact = impact_of_removing(table_, request_.removed, request_.roots);
        // One field holds either kind of unknown name, so the flag picks the option to report.
        if (impact.unknown)
            return unknown(impact.unknown_is_root ? "--roots" : "--if-removed", *impact.unknown);
        outcome_.answer_fails = impact.breaks();
        if (request_.format == xref_format::json)
            write_impact_json(table_, impact, out_);
        else
            write_impact_text(table_, impact, out_);
    }
    // A name given that no module has: said once, and nothing is written.
    void unknown(std::string_view option, std::string_view name) {
        outcome_.unknown = std::string(option) + ": no module is named " + printable_name(name);
    }

    xref_request request_;
    console_output& out_;
    xref_table table_;
    std::uint32_t file_ = 0;
    xref_outcome outcome_;
};
} // namespace

std::unique_ptr<xref_writer> make_xref_writer(const xref_request& request, console_output& out) {
    return std::make_unique<collecting_writer>(request, out);
}
