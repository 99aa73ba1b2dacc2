// The names of an output's temporaries: the long form while it fits, the short one beyond, and
// which names a run takes for a temporary that a process left.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/temporary_names.hpp"

namespace {
// Tables of cases check both directions of one naming scheme: a name is built from the output's
// name, a process id and a number of at most two digits, and the process id is read back from a
// directory entry. The two must agree on each form, because an entry that does not match yields no
// owner.
TEST(temporary_names, the_short_form_where_the_long_one_would_not_fit) {
    // ".NAME.tmp-4321-NN": the name and 13 bytes more.
    struct {
        // The limit passed below is 255, so with a four-digit id 242 + 13 = 255 still fits and 243
        // does not. A seven-digit id adds 16, which moves the last fitting length to 239.
        std::size_t name_units;
        std::uint64_t pid;
        bool short_form;
    } cases[] = {{242, 4321, false},    {243, 4321, true},   {250, 4321, true},
                 {255, 4321, true},     {3, 4321, false},    {1, 4194304, false},
                 {239, 4194304, false}, {240, 4194304, true}};
    for (auto c : cases)
        EXPECT_EQ(needs_short_form(c.name_units, c.pid, 255), c.short_form) << c.name_units;
    // The number is written without padding, although the length check allows for two digits.
    EXPECT_EQ(temporary_name("cat.db", false, 4321, 7), ".cat.db.tmp-4321-7");
    EXPECT_EQ(temporary_name("cat.db", true, 4321, 99), ".rizizazi-4321-99.tmp");
}

TEST(temporary_names, only_our_own_forms_are_taken_for_a_temporary) {
    struct {
        std::string entry;
        bool short_form;
        // Empty when the entry must not be taken for a temporary; an id of 0 counts as no owner
        // too.
        std::optional<std::uint64_t> owner;
    } cases[] = {
        {".cat.db.tmp-4321-0", false, 4321},
        {".cat.db.tmp-4321-99", false, 4321},
        {".cat.db.tmp-18446744073709551615-0", false, std::nullopt}, // 20 digits
        {".cat.db.tmp-4321-100", false, std::nullopt},
        {".cat.db.tmp-4321-", false, std::nullopt},
        {".cat.db.tmp--0", false, std::nullopt},
        {".cat.db.tmp-0-0", false, std::nullopt},
        {".cat.db.tmp-+1-0", false, std::nullopt},
        {".cat.db.tmp-12-3-4", false, std::nullopt},
        {".cat.db.tmp-4321-0.old", false, std::nullopt},
        {"cat.db.tmp-4321-0", false, std::nullopt},
        {".cat.dbx.tmp-4321-0", false, std::nullopt},
        {".cat.db.tmp-4321-0", true, std::nullopt},
        {".rizizazi-4321-0.tmp", true, 4321},
        {".rizizazi-4321-0.tmp", false, std::nullopt},
        {".rizizazi-4321-0.tmpx", true, std::nullopt},
        {".rizizazi-4321.tmp", true, std::nullopt},
        {".rizizazi-.tmp", true, std::nullopt},
        {".rizizazi-4321-0-1.tmp", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temporary_owner(c.entry, "cat.db", c.short_form), c.owner) << c.entry;
}
} // namespace
