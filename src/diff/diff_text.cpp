#include <algorithm>
#include <unordered_map>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "catalog/module_names.hpp"
#include "diff/diff_formats.hpp"
#include "diff/packed_values.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"

// The comparison for a terminal or a printer, in the manner of a unified diff's file heading: the
// two names, then one line per module added (+), removed (-) or changed (~), each change followed
// by its fields, old -> new, then the whole files and the bytes behind the end mark where they
// differ, in the same manner, and a closing count. Nothing at all when the files are the same.
namespace {
constexpr std::size_t name_width = 14;

// A value as compact JSON in ASCII: every other character escaped, so it shows on any device.
std::string value_text(std::span<const unsigned char> value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(buffer);
    write_packed(w, value);
    return std::string(buffer.GetString(), buffer.GetSize());
}

class diff_text final : public diff_layout {
  public:
    explicit diff_text(console_output& out) : out_(out) {}

    void begin(const diff_side& old_side, const diff_side& new_side,
               const module_matching& matching) override {
        old_ = &old_side;
        new_ = &new_side;
        added_ = matching.added.size();
        removed_ = matching.removed.size();
        if (added_ + removed_ > 0) heading();
        for (std::uint32_t i : matching.removed)
            place_line('-', old_side.modules().descriptor(i), old_side.modules().entry_start(i));
        for (std::uint32_t i : matching.added)
            place_line('+', new_side.modules().descriptor(i), new_side.modules().entry_start(i));
    }
    void changed(const changed_module& which, const module_changes& changes) override {
        heading();
        put("~ ");
        module_name_column(which.named);
        put("at byte ");
        put(int_text(which.old_start).view());
        if (which.old_start != which.new_start) {
            put(" -> ");
            put(int_text(which.new_start).view());
        }
        put("\n");
        for (const field_change& change : changes.fields) {
            auto both = [&](field_value::kind what) {
                return packed_kind(change.old_value) == what &&
                       packed_kind(change.new_value) == what;
            };
            if (both(field_value::kind::record))
                member_lines(change.field, change.old_value, change.new_value);
            else if (both(field_value::kind::list))
                item_lines(change.field, change.old_value, change.new_value);
            else
                field_line(change.field, change.old_value, change.new_value);
        }
    }
    void file_changed(const file_changes& changes) override {
        heading();
        file_differs_ = true;
        if (!changes.whole.empty()) put("~ the whole file\n");
        for (const field_change& change : changes.whole)
            field_line(change.field, change.old_value, change.new_value);
        if (!changes.behind.empty()) put("~ behind the end mark\n");
        for (const field_change& change : changes.behind)
            field_line(change.field, change.old_value, change.new_value);
    }
    void end(std::size_t changed_count) override {
        if (added_ + removed_ + changed_count > 0 || file_differs_) {
            put(int_text(static_cast<std::int64_t>(added_)).view());
            put(" added, ");
            put(int_text(static_cast<std::int64_t>(removed_)).view());
            put(" removed, ");
            put(int_text(static_cast<std::int64_t>(changed_count)).view());
            put(" changed\n");
        }
        out_.flush();
    }

  private:
    void put(std::string_view text) { out_.put(text); }
    void heading() {
        if (headed_) return;
        headed_ = true;
        put("--- ");
        put(shown_path(old_->path, out_.file_text_filter()));
        put("\n+++ ");
        put(shown_path(new_->path, out_.file_text_filter()));
        put("\n");
    }
    void name_column(std::string_view shown) {
        put(shown);
        put(" ");
        if (shown.size() + 1 < name_width) out_.blanks(name_width - shown.size() - 1);
    }
    void module_name_column(const module_descriptor& d) {
        name_column(is_sum(d.work) ? std::string("(SUM)")
                                   : shown_name(name_text(d.name), out_.file_text_filter()));
    }
    void place_line(char sign, const module_descriptor& d, std::int64_t entry_start) {
        put(std::string_view(&sign, 1));
        put(" ");
        module_name_column(d);
        put("at byte ");
        put(int_text(entry_start).view());
        put("\n");
    }
    void field_line(std::string_view field, std::span<const unsigned char> old_value,
                    std::span<const unsigned char> new_value) {
        put("      ");
        put(field);
        put(": ");
        put(value_text(old_value));
        put(" -> ");
        put(value_text(new_value));
        put("\n");
    }
    // A record of words (raw) by the words that differ, each on a line of its own.
    void member_lines(std::string_view field, std::span<const unsigned char> old_value,
                      std::span<const unsigned char> new_value) {
        // The new version's members by name, so that a long record is walked once a side.
        std::unordered_map<std::string_view, std::span<const unsigned char>> new_members;
        packed_record_members members(new_value);
        std::string_view name;
        std::span<const unsigned char> value;
        while (members.next(name, value))
            new_members.emplace(name, value);
        packed_record_members old_members(old_value);
        while (old_members.next(name, value)) {
            auto other = new_members.find(name);
            if (other == new_members.end() || std::ranges::equal(value, other->second)) continue;
            field_line(std::string(field) + "." + std::string(name), value, other->second);
        }
    }
    // A list by the places where it differs, in its order, each on a line of its own; a place
    // one of the versions lacks shows as null.
    void item_lines(std::string_view field, std::span<const unsigned char> old_value,
                    std::span<const unsigned char> new_value) {
        packed_items old_items(old_value), new_items(new_value);
        std::span<const unsigned char> a, b;
        for (std::size_t i = 0;; ++i) {
            bool more_old = old_items.next(a), more_new = new_items.next(b);
            if (!more_old && !more_new) return;
            if (!more_old) a = packed_null_value();
            if (!more_new) b = packed_null_value();
            if (std::ranges::equal(a, b)) continue;
            field_line(std::string(field) + "[" +
                           std::string(int_text(static_cast<std::int64_t>(i)).view()) + "]",
                       a, b);
        }
    }

    console_output& out_;
    const diff_side* old_ = nullptr;
    const diff_side* new_ = nullptr;
    std::size_t added_ = 0, removed_ = 0;
    bool headed_ = false;
    bool file_differs_ = false;
};
} // namespace

std::unique_ptr<diff_layout> make_diff_text(console_output& out) {
    return std::make_unique<diff_text>(out);
}
