/*
 * Writes a comparison as one JSON document, sent out piece by piece. begin writes the two lists of
 * places and leaves the "changed" array open, each call of changed appends one object to it, and
 * whichever of file_changed and end comes first closes it. The calls must therefore come in the
 * order diff_layout gives, as a later key cannot be written until the array is closed.
 */
#include "catalog/field_texts.hpp"
#include "catalog/json_records.hpp"
#include "diff/diff_formats.hpp"
#include "diff/packed_values.hpp"
#include "library/module_kind.hpp"
#include "text/format.hpp"

namespace {
constexpr int diff_version = 2;

// {"format", "version", "added", "removed", "changed"}, and "file" where the files themselves
// differ (as wholes, or behind their end marks): added and removed are known before the first
// change is compared, so the document goes out as the changes are found.
class diff_json final : public diff_layout {
  public:
    explicit diff_json(console_output& out) : stream_(out), w_(stream_.buffer()) {}

    void begin(const diff_side& old_side, const diff_side& new_side,
               const module_matching& matching) override {
        // Converted once here and kept, since changed writes both paths again for each module.
        old_path_ = json_path_of(old_side.path);
        new_path_ = json_path_of(new_side.path);
        open_document(w_, "rizizazi-diff", diff_version);
        w_.Key("added");
        places(new_side, new_path_, matching.added);
        w_.Key("removed");
        places(old_side, old_path_, matching.removed);
        w_.Key("changed");
        w_.StartArray();
    }
    void changed(const changed_module& which, const module_changes& changes) override {
        w_.StartObject();
        w_.Key("name");
        module_name_value(which.named);
        w_.Key("old");
        place(old_path_, which.old_start);
        w_.Key("new");
        place(new_path_, which.new_start);
        w_.Key("fields");
        fields(changes.fields);
        w_.EndObject();
        stream_.flush();
    }
    void file_changed(const file_changes& changes) override {
        // "file" stands beside "changed", not in it, so the array ends first. The flag keeps end
        // from closing it a second time; a second call of file_changed would close one bracket too
        // many.
        w_.EndArray();
        changes_closed_ = true;
        w_.Key("file");
        // Both groups go into one object, so a name found in both would appear as a key twice.
        std::vector<field_change> all = changes.whole;
        all.insert(all.end(), changes.behind.begin(), changes.behind.end());
        fields(all);
    }
    void end(std::size_t) override {
        if (!changes_closed_) w_.EndArray();
        close_document(w_, stream_);
    }

  private:
    // An object from each field that differs to its old and new values.
    void fields(const std::vector<field_change>& changes) {
        w_.StartObject();
        for (const field_change& change : changes) {
            // The length is passed because a string_view need not end in a zero byte.
            w_.Key(change.field.data(), static_cast<rapidjson::SizeType>(change.field.size()));
            w_.StartObject();
            w_.Key("old");
            write_packed(w_, change.old_value);
            w_.Key("new");
            write_packed(w_, change.new_value);
            w_.EndObject();
        }
        w_.EndObject();
    }
    void string(std::string_view text) { w_.text(text); }
    // A SUM entry has no name and is written as null, which keeps it apart from a module whose
    // name is text.
    void module_name_value(const module_descriptor& d) {
        if (is_sum(d.work))
            w_.Null();
        else
            string(byte_text(name_text(d.name)));
    }
    // Writes members without their braces, so that places can put them in the same object as the
    // name while place wraps them alone.
    void place_members(const json_path& path, std::int64_t entry_start) {
        write_path_members(w_, path);
        w_.Key("entry_start");
        w_.Int64(entry_start);
    }
    void place(const json_path& path, std::int64_t entry_start) {
        w_.StartObject();
        place_members(path, entry_start);
        w_.EndObject();
    }
    void places(const diff_side& side, const json_path& path,
                const std::vector<std::uint32_t>& indices) {
        w_.StartArray();
        // The count rises before the object is written, so the flush falls between whole objects.
        // With 600 places it runs before the 256th and the 512th, and the last 89 go out with the
        // flush after the array.
        std::size_t written = 0;
        for (std::uint32_t i : indices) {
            // Out as it goes: a list of a million places is not held whole.
            if (++written % 256 == 0) stream_.flush();
            w_.StartObject();
            w_.Key("name");
            module_name_value(side.modules().descriptor(i));
            place_members(path, side.modules().entry_start(i));
            w_.EndObject();
        }
        w_.EndArray();
        stream_.flush();
    }

    // Must stay declared before w_, which is built on this buffer: members are initialised in the
    // order of declaration.
    record_buffer stream_;
    json_writer w_;
    json_path old_path_, new_path_;
    bool changes_closed_ = false;
};
} // namespace

std::unique_ptr<diff_layout> make_diff_json(console_output& out) {
    return std::make_unique<diff_json>(out);
}
