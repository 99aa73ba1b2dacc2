#include "diff/diff_fields.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

#include "catalog/catalog_fields.hpp"

namespace {
struct keyed_external {
    external_value value;
    std::uint32_t occurrence = 0;
};

int compare_keyed(const keyed_external& a, const keyed_external& b) {
    if (int by_name = compare_names(a.value.name, b.value.name); by_name != 0) return by_name;
    return a.occurrence == b.occurrence ? 0 : a.occurrence < b.occurrence ? -1 : 1;
}

std::vector<keyed_external> keyed(const std::vector<external_record>& records) {
    std::vector<keyed_external> list;
    list.reserve(records.size());
    for (const external_record& r : records)
        list.push_back({{name_of(r.ext_name), r.ext_uses, r.ext_nparams}, 0});
    std::stable_sort(list.begin(), list.end(),
                     [](const keyed_external& a, const keyed_external& b) {
                         return compare_names(a.value.name, b.value.name) < 0;
                     });
    for (std::size_t i = 1; i < list.size(); ++i)
        if (compare_names(list[i - 1].value.name, list[i].value.name) == 0)
            list[i].occurrence = list[i - 1].occurrence + 1;
    return list;
}

externals_change compare_externals(const std::vector<external_record>& old_records,
                                   const std::vector<external_record>& new_records) {
    std::vector<keyed_external> old_list = keyed(old_records), new_list = keyed(new_records);
    externals_change change;
    std::size_t o = 0, n = 0;
    while (o < old_list.size() || n < new_list.size()) {
        int order = o == old_list.size()   ? 1
                    : n == new_list.size() ? -1
                                           : compare_keyed(old_list[o], new_list[n]);
        if (order < 0) {
            change.removed.push_back(old_list[o++].value);
        } else if (order > 0) {
            change.added.push_back(new_list[n++].value);
        } else {
            const external_value &a = old_list[o++].value, &b = new_list[n++].value;
            change.uses.push_back({a.name, a.uses, b.uses});
            if (a.nparams != b.nparams) change.nparams.push_back({a.name, a.nparams, b.nparams});
        }
    }
    // A name is one member of the uses: the matched records of one name count together, as one
    // caller of it; of the parameter counts, the first record of a name whose count differs.
    std::vector<external_count_change> uses;
    for (const external_count_change& c : change.uses) {
        if (!uses.empty() && same_name(uses.back().name, c.name)) {
            uses.back().old_value += c.old_value;
            uses.back().new_value += c.new_value;
        } else {
            uses.push_back(c);
        }
    }
    std::erase_if(uses, [](const external_count_change& c) { return c.old_value == c.new_value; });
    change.uses = std::move(uses);
    auto repeated = std::unique(change.nparams.begin(), change.nparams.end(),
                                [](const external_count_change& a, const external_count_change& b) {
                                    return same_name(a.name, b.name);
                                });
    change.nparams.erase(repeated, change.nparams.end());
    return change;
}
// Whether two modules are alike in everything the module object is made of but nr and
// entry_start: then their objects are alike too, and are not made. Anything else is left to the
// objects themselves.
static_assert(sizeof(module_descriptor) == 46, "a new descriptor field is to be compared here");
bool alike(const catalog_module& a, const catalog_module& b) {
    const module_descriptor &x = a.entry.d, &y = b.entry.d;
    auto words = [](const module_descriptor& d) {
        return std::tie(d.des_length, d.pages, d.pagesize, d.last, d.work, d.entry_aux, d.entry,
                        d.except_aux, d.except, d.appetit, d.offset, d.source_date, d.source_time,
                        d.version_major, d.version_minor, d.compiler_id, d.release_major,
                        d.release_minor, d.nparams);
    };
    if (words(x) != words(y) || std::memcmp(x.name, y.name, sizeof x.name) != 0) return false;
    if (a.stamp.object_date != b.stamp.object_date || a.stamp.object_time != b.stamp.object_time)
        return false;
    if (a.params_read != b.params_read || a.params.count != b.params.count) return false;
    for (std::uint16_t i = 0; i < a.params.count && i < max_params; ++i)
        if (a.params.pairs[i].param_code != b.params.pairs[i].param_code ||
            a.params.pairs[i].param_size != b.params.pairs[i].param_size)
            return false;
    if (a.library != b.library || a.tail_count != b.tail_count || a.warnings != b.warnings)
        return false;
    if (std::memcmp(a.code_digest, b.code_digest, sizeof a.code_digest) != 0) return false;
    if (a.externals.size() != b.externals.size()) return false;
    for (std::size_t i = 0; i < a.externals.size(); ++i) {
        const external_record &e = a.externals[i], &f = b.externals[i];
        if (std::memcmp(e.ext_name, f.ext_name, sizeof e.ext_name) != 0 ||
            e.ext_nparams != f.ext_nparams || e.ext_uses != f.ext_uses)
            return false;
    }
    return true;
}

// Fields the comparison leaves out. The decoded parts of the stamps, the version and the release
// show again what source, object, version, compiler, release and raw compare already.
// entry_digest covers the externals in their stored order, which this comparison does not count
// as a change.
bool left_out(std::string_view name) {
    constexpr std::string_view names[] = {
        "nr",          "entry_start",   "source_date",   "source_time",
        "object_date", "object_time",   "version_major", "version_minor",
        "compiler_id", "release_major", "release_minor", "entry_digest"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}
} // namespace

bool compare_modules(const catalog_module& old_module, const catalog_module& new_module,
                     module_changes& into) {
    if (alike(old_module, new_module)) return false;
    into = {};
    for (const catalog_field* field : json_members<field_record::module>()) {
        if (left_out(field->name)) continue;
        field_value old_value = field->of_module(old_module);
        field_value new_value = field->of_module(new_module);
        if (field->name == "externals" && !old_value.is_null() && !new_value.is_null()) {
            into.externals = compare_externals(old_module.externals, new_module.externals);
            if (into.externals.empty()) continue;
            into.externals_changed = true;
        } else if (old_value == new_value) {
            continue;
        }
        into.fields.push_back({field->name, std::move(old_value), std::move(new_value)});
    }
    return !into.empty();
}
