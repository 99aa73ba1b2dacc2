// The comparison's packed modules: every module the catalog walk reads comes back from its
// record field for field, so a member of the module record that the packing leaves out shows
// here as the field that reads it.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../library/reader_harness.hpp"
#include "catalog/catalog_fields.hpp"
#include "catalog/catalog_walk.hpp"
#include "diff/diff_entries.hpp"
#include "library/descriptor_words.hpp"
#include "library_builder.hpp"

namespace {

class module_list final : public catalog_module_sink {
  public:
    bool module(const catalog_module& m) override {
        modules.push_back(m);
        return true;
    }
    std::vector<catalog_module> modules;
};

std::vector<catalog_module> walked(const fixture::library& lib) {
    fixture::reader_harness h;
    h.open(fixture::library_bytes(lib));
    module_list list;
    catalog_trailing trailing;
    EXPECT_FALSE(walk_catalog(h.cursor, lib.image, list, true, trailing));
    return list.modules;
}

// Modules that between them set every member of the record to something other than its
// default, and take each of the packing's shapes: a whole descriptor and a short one, a padded
// name and one with bytes behind a '#', warnings, parameters, externals.
fixture::library varied(bool image) {
    fixture::module_entry every_word{
        .work = 4,
        .name = "LEDGER",
        .entry_aux = 1,
        .entry = 2,
        .except_aux = 3,
        .except = 4,
        .appetit = 5,
        .offset = 6,
        .source_date = fixture::pack_date(1991, 3, 14),
        .source_time = fixture::pack_time(10, 22),
        .version_major = 7,
        .version_minor = 8,
        .compiler_id = 3,
        .release_major = 9,
        .release_minor = 10,
        .params = {{5, 4}, {0x8003, 2}},
        .object_date = fixture::pack_date(1991, 3, 15),
        .object_time = fixture::pack_time(8, 5),
        .code = {1, 2, 3, 4},
        .externals = {{.name = "AB#CD", .nparams = 2, .uses = 3}, {.name = "ROUNDCT", .uses = 1}},
        .tail_count = 2};
    fixture::module_entry warned{.work = 2,
                                 .name = "BADDAY",
                                 .source_date = fixture::pack_date(1991, 14, 31),
                                 .object_time = fixture::pack_time(26, 32, 3)};
    fixture::module_entry zero_words{.work = 1, .version_major = 0};
    fixture::module_entry data{.work = 6, .name = "RATETAB", .entry_aux = 0x5D4B};
    fixture::module_entry sum{.work = 0, .object_date = 1, .externals = {{.name = "LEDGER"}}};
    return {.entries = {every_word, warned, zero_words, data, sum, warned}, .image = image};
}

void expect_same_module(const catalog_module& loaded, const catalog_module& m) {
    for (const catalog_field& f : catalog_fields) {
        if (f.record != field_record::module) continue;
        EXPECT_TRUE(f.of_module(loaded) == f.of_module(m)) << f.name << " of module " << m.nr;
    }
    EXPECT_EQ(std::string(loaded.entry.d.name, 12), std::string(m.entry.d.name, 12));
}

TEST(diff_entries, every_module_walked_comes_back_field_for_field) {
    for (bool image : {false, true}) {
        for (bool shared : {false, true}) {
            std::vector<catalog_module> modules = walked(varied(image));
            ASSERT_EQ(modules.size(), 6u);
            ASSERT_FALSE(modules[1].warnings.empty()) << "the fixture's warnings";
            warning_lists lists;
            diff_entries entries;
            if (shared) entries.share_warnings(lists);
            for (const catalog_module& m : modules)
                entries.add(m);
            ASSERT_EQ(entries.size(), modules.size());
            for (std::size_t i = 0; i < modules.size(); ++i) {
                SCOPED_TRACE(std::string(image ? "image" : "library") +
                             (shared ? ", shared warnings" : "") + ", module " +
                             std::to_string(i + 1));
                catalog_module loaded;
                entries.load(i, loaded);
                expect_same_module(loaded, modules[i]);
                EXPECT_EQ(entries.entry_start(i), modules[i].entry.entry_start);
                module_descriptor d = entries.descriptor(i);
                each_word_row(descriptor_words, [&](const auto& row) {
                    EXPECT_EQ(row.of(d), row.of(modules[i].entry.d)) << row.name;
                });
            }
            // The same module at another place packs to the same bytes behind its entry start.
            std::span<const unsigned char> second = entries.body(1), last = entries.body(5);
            EXPECT_TRUE(second.size() == last.size() &&
                        std::memcmp(second.data(), last.data(), second.size()) == 0);
        }
    }
}

} // namespace
