/*
 * Collects two sides in the order they arrive, then matches their modules and reports the
 * differences when end() is called. A walked side comes through file, module and file_end, a saved
 * one through a single call of saved, one that could not be had through unusable; all of them
 * advance the same counter, which picks the side to fill. With two walked sides end() compares
 * whole packed records first and decodes a pair only on a mismatch; with a saved side it compares
 * member by member. After any trouble, or with a count other than two, end() gives the layout
 * nothing and differs() stays false.
 */
#include "diff/diff_writer.hpp"

#include <algorithm>

#include "diff/diff_formats.hpp"

namespace {
class comparing_writer final : public diff_writer {
  public:
    comparing_writer(diff_format format, console_output& out)
        : layout_(format == diff_format::json ? make_diff_json(out) : make_diff_text(out)) {
        for (diff_side& side : sides_)
            side.walked.share_warnings(warnings_);
    }

    void file(const catalog_file& f) override {
        // files_ is still the index of the side that begins here. A third file is only counted,
        // which is enough for end() to refuse.
        if (files_ < 2) sides_[files_].path = std::string(f.path);
        ++files_;
    }
    void module(const catalog_file&, const catalog_module& m) override {
        // file() has already counted this file, so its side is files_ - 1. A call before the first
        // file() would index below the array.
        if (files_ <= 2) sides_[files_ - 1].walked.add(m);
    }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        if (error) trouble_ = true;
        if (files_ <= 2) sides_[files_ - 1].file = file_facts_of(f);
    }
    void saved(std::string_view path, saved_modules&& modules) override {
        if (files_ < 2) {
            sides_[files_].path = std::string(path);
            // The facts are taken before the move on the next line, while `modules` is still
            // whole.
            sides_[files_].file = file_facts_of(modules.file);
            sides_[files_].saved = std::move(modules);
            sides_[files_].is_saved = true;
        }
        ++files_;
    }
    void unusable() override {
        trouble_ = true;
        // The side stays empty but takes its number, so that a file coming after it is not
        // mistaken for it.
        ++files_;
    }
    void end() override {
        if (trouble_ || files_ != 2) return;
        const diff_side &old_side = sides_[0], &new_side = sides_[1];
        module_matching matching = match_modules(old_side.modules(), new_side.modules());
        // The layout is called in a fixed order: begin, one changed for each differing pair,
        // file_changed if the files themselves differ, then end with the count of changed pairs.
        layout_->begin(old_side, new_side, matching);
        std::size_t changed = old_side.is_saved || new_side.is_saved ? compare_by_values(matching)
                                                                     : compare_walked(matching);
        file_changes files =
            compare_files(old_side.file, new_side.file, old_side.is_saved || new_side.is_saved);
        if (!files.empty()) layout_->file_changed(files);
        layout_->end(changed);
        // Modules on one side only and differences of the files themselves count too: with equal
        // modules but other bytes behind the end mark, differs() is true while `changed` is 0.
        differs_ =
            changed > 0 || !matching.added.empty() || !matching.removed.empty() || !files.empty();
    }
    bool differs() const override { return differs_; }

  private:
    // Two libraries: a pair is decoded only where its packed records differ.
    std::size_t compare_walked(const module_matching& matching) {
        const diff_side &old_side = sides_[0], &new_side = sides_[1];
        std::size_t changed = 0;
        catalog_module a, b;
        module_changes changes;
        for (const module_pair& pair : matching.matched) {
            // The packed records are equal exactly when the modules are, but for their places.
            std::span<const unsigned char> x = old_side.walked.body(pair.old_index),
                                           y = new_side.walked.body(pair.new_index);
            if (x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin())) continue;
            old_side.walked.load(pair.old_index, a);
            new_side.walked.load(pair.new_index, b);
            // Unequal records are not yet a reported change: a pair for which compare_modules
            // finds nothing is neither written nor counted.
            if (!compare_modules(a, b, changes)) continue;
            layout_->changed({b.entry.d, a.entry.entry_start, b.entry.entry_start}, changes);
            ++changed;
        }
        return changed;
    }
    // A saved catalog on either side: every field its version has, by their packed values.
    std::size_t compare_by_values(const module_matching& matching) {
        std::uint64_t members = compared_members();
        // `members` is a bit set. Each saved side cuts it down to what its version has, so that a
        // member one version lacks is not shown as a change. For versions 1 and 2 the members in
        // both remain.
        for (const diff_side& side : sides_)
            if (side.is_saved) members &= members_of_version(side.saved.version);
        std::size_t changed = 0;
        catalog_module walked;
        // One buffer a side, as both sides' packed members must stay readable until compare_packed
        // is done. The single `walked` is enough, because at most one side is a walked one here.
        std::vector<unsigned char> storage[2];
        packed_members a, b;
        module_changes changes;
        for (const module_pair& pair : matching.matched) {
            members_of(sides_[0], pair.old_index, members, walked, storage[0], a);
            members_of(sides_[1], pair.new_index, members, walked, storage[1], b);
            if (!compare_packed(a, b, members, changes)) continue;
            layout_->changed({sides_[1].modules().descriptor(pair.new_index),
                              sides_[0].modules().entry_start(pair.old_index),
                              sides_[1].modules().entry_start(pair.new_index)},
                             changes);
            ++changed;
        }
        return changed;
    }
    // Brings a side of either sort to the same packed form. A saved side already holds its values
    // packed; a walked module is decoded into `scratch` and packed into `storage`, so `storage`
    // has to outlive the use of `into`.
    static void members_of(const diff_side& side, std::size_t index, std::uint64_t members,
                           catalog_module& scratch, std::vector<unsigned char>& storage,
                           packed_members& into) {
        if (side.is_saved) {
            side.saved.members(index, into);
            return;
        }
        side.walked.load(index, scratch);
        pack_module_members(scratch, members, storage, into);
    }

    std::unique_ptr<diff_layout> layout_;
    warning_lists warnings_; // before the sides, which refer to it
    diff_side sides_[2];
    // The sides seen so far, usable or not; it may go past 2.
    int files_ = 0;
    bool trouble_ = false;
    bool differs_ = false;
};
} // namespace

std::unique_ptr<diff_writer> make_diff_writer(diff_format format, console_output& out) {
    return std::make_unique<comparing_writer>(format, out);
}
