// Every count of a module entry at 0, 1, its limit, its limit + 1 and 65535, as honest counts
// (the records are there) and as claims the file cannot back; code geometries of zero and of
// 65535 x 65535; end marks with bytes behind them. Each case in every mode that reads the count.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>

#include "hostile_support.hpp"

namespace {

// Turns a mode number into a mask with one bit set. The modes run from lookup, 0, to detail, 5, so
// params, 3, gives 8. The test applies the same function to its loop variable to see whether an
// expectation holds for the current mode.
constexpr unsigned bit(unsigned m) {
    return 1u << m;
}
// The low six bits, one for each mode from lookup to detail. A seventh mode would need a wider
// mask here and a seventh place in each status array.
constexpr unsigned every_mode = 0x3F;
// The modes that walk the externals section: all but IMAGE.
constexpr unsigned walking = every_mode & ~bit(hostile::image);
// Negative, so that it cannot be taken for one of the statuses the cases expect, which are 0, 2
// and 100.
constexpr int not_run = -1;

// The sound entry from which most cases start, changing a field or two. Expected texts rest on its
// values: the name COUNTED stands in the messages, and the two uses of SUB give "external called
// 2 time(s)". Changing a value here means going through those texts again.
fixture::module_entry counted() {
    return {.work = 1,
            .name = "COUNTED",
            .params = {{5, 4}, {34, 2}},
            .object_time = fixture::pack_time(8, 5),
            .code = {1, 2, 3, 4},
            .externals = {{.name = "SUB", .nparams = 1, .uses = 2}},
            .tail_count = 1};
}

// The entry behind the one under test: listed only when the walk found its start.
fixture::module_entry after() {
    // The test searches for this name behind the number 2, so the entry has to stay second in the
    // library and keep a name that no other entry has.
    return {.work = 1, .name = "AFTER", .object_time = fixture::pack_time(9, 0)};
}

// A piece of output tied to the modes it is checked in. The list it stands in decides its sense:
// in `shows` the text must occur, in `hides` it must not.
struct expectation {
    unsigned modes;
    std::string text;
};

// One row of the table. The test builds the file from `entry`, AFTER if `followed`, and
// `end_mark`, then cuts `drop` bytes and appends `behind`. The defaults describe an undamaged file
// in which AFTER must be found, so a row names just what differs.
struct count_case {
    std::string label;
    fixture::module_entry entry{};
    // Per mode, lookup to detail; not_run where the mode never reads what the case changes.
    std::array<int, 6> status{};
    // A mode whose status is not_run is skipped before these lists are looked at, so a mask may
    // include it without effect.
    std::vector<expectation> shows{}, hides{};
    bool followed = true; // the entry AFTER follows; without it the file ends with the entry
    // Must not exceed the size of the built library: the test subtracts it from an unsigned size,
    // which would wrap round to a huge one.
    std::size_t drop = 0; // bytes cut from the end of the file, to take records a count claims
    // Optional because 0 is itself one of the marks under test and so cannot stand for "none
    // given".
    std::optional<std::uint16_t> end_mark{};
    std::vector<std::uint8_t> behind{}; // bytes behind the end mark
    // Such a run still ends with status 0, but AFTER must then be absent from the listing.
    bool ends_library = false;          // the entry's des_length is an end mark
    int key_waits = -1;                 // -1: not checked
};

// For a field that every mode treats alike, such as des_length.
std::array<int, 6> all(int status) {
    return {status, status, status, status, status, status};
}
// For what lies in the externals section. The third place is IMAGE, the mode that `walking` leaves
// out too; the two have to agree.
std::array<int, 6> walked(int status) {
    return {status, status, not_run, status, status, status};
}

// The change is made to a fresh copy of counted(), so no case sees what another one did.
template <class F> fixture::module_entry with(F change) {
    fixture::module_entry e = counted();
    change(e);
    return e;
}

// Honest records for a large ext_count: the entry really holds `count` externals, all alike, so
// the walk can pass them and reach AFTER.
std::vector<fixture::external> externals(std::size_t count) {
    return std::vector<fixture::external>(count, fixture::external{.name = "X"});
}

// The places of a status list follow the mode enumeration: lookup, all, image, params, compiler,
// detail. So {0, 0, 0, 2, 0, 0} expects status 2 in PARAMS mode and success in the other five.
std::vector<count_case> cases() {
    using E = fixture::module_entry&;
    const std::string too_many = "too many parameters (";
    // The offset is 0 because the entry under test is the first in the file.
    const std::string damaged = "*** damaged module entry at offset 0\r\n";
    const unsigned in_params = bit(hostile::params), in_all = bit(hostile::all);
    return {
        // nparams: 30 at most, looked at in PARAMS mode only.
        {.label = "nparams 0",
         .entry = with([](E e) { e.params.clear(); }),
         .status = all(0),
         .hides = {{in_params, "  1: "}}},
        {.label = "nparams 1",
         .entry = with([](E e) {
             e.params = {{5, 4}};
         }),
         .status = all(0),
         .shows = {{in_params, "              1: var     pointer       4 bytes\r\n"}}},
        {.label = "nparams 30",
         .entry = with([](E e) {
             // The highest count accepted. The row numbered 30 is the last one, so finding it
             // shows that the list was not cut short.
             e.params.assign(30, {5, 4});
         }),
         .status = all(0),
         .shows = {{in_params, "             30: var     pointer       4 bytes\r\n"}}},
        {.label = "nparams 31",
         .entry = with([](E e) {
             // One above the limit. PARAMS mode stops with 2 before AFTER, while the other modes
             // must still list AFTER, since `followed` keeps its default.
             e.params.assign(31, {5, 4});
         }),
         .status = {0, 0, 0, 2, 0, 0},
         .shows = {{in_params, too_many + "31 in COUNTED\r\n"}},
         .hides = {{in_params, "AFTER"}}},
        {.label = "nparams 65535 claimed",
         .entry = with([](E e) {
             // The records are taken away and the count is set by itself. Status 2 rather than 100
             // is expected: the limit has to be applied before the absent records are looked for.
             e.params.clear();
             e.nparams = 65535;
         }),
         .status = {0, 0, 0, 2, 0, 0},
         .shows = {{in_params, too_many + "65535 in COUNTED\r\n"}}},
        {.label = "nparams 30 in a 44-byte descriptor",
         .entry = with([](E e) {
             // 30 passes the limit, so here the descriptor without room for the records decides:
             // status 100 and the damaged entry message.
             e.params.clear();
             e.nparams = 30;
         }),
         .status = {0, 0, 0, 100, 0, 0},
         .shows = {{in_params, damaged}}},

        // ext_count: a warning above 12000, never a stop.
        {.label = "ext_count 0",
         .entry = with([](E e) { e.externals.clear(); }),
         .status = walked(0),
         .hides = {{in_all, "external called"}}},
        {.label = "ext_count 1",
         .entry = counted(),
         .status = walked(0),
         .shows = {{in_all, "               SUB  external called   2 time(s)\r\n"}}},
        {.label = "ext_count 12000",
         .entry = with([](E e) { e.externals = externals(12000); }),
         .status = walked(0),
         .hides = {{walking, "*** externals : "}}},
        {.label = "ext_count 12001",
         .entry = with([](E e) { e.externals = externals(12001); }),
         .status = walked(0),
         .shows = {{walking, "*** externals : 12001\r\n"}}},
        {.label = "ext_count 65535",
         .entry = with([](E e) { e.externals = externals(65535); }),
         .status = walked(0),
         .shows = {{walking, "*** externals : 65535\r\n"}}},
        {.label = "ext_count 65535 claimed",
         .entry = with([](E e) {
             // The warning must still come out before the walk runs out of file and stops with
             // 100.
             e.externals.clear();
             e.ext_count = 65535;
         }),
         .status = walked(100),
         .shows = {{walking, "*** externals : 65535\r\n"}},
         .followed = false},

        // ext_nparams: no limit; its records are passed over.
        {.label = "ext_nparams 0",
         .entry = with([](E e) { e.externals[0].nparams = 0; }),
         .status = walked(0)},
        {.label = "ext_nparams 1",
         .entry = with([](E e) { e.externals[0].nparams = 1; }),
         .status = walked(0)},
        {.label = "ext_nparams 65535",
         .entry = with([](E e) { e.externals[0].nparams = 65535; }),
         .status = walked(0)},
        {.label = "ext_nparams 65535 claimed",
         .entry = with([](E e) {
             // The count written to the file is set apart from the records really there. The walk
             // must fail while passing over the parameters, before the line for this external is
             // written.
             e.externals[0].nparams = 0;
             e.externals[0].nparams_written = 65535;
         }),
         .status = walked(100),
         .hides = {{walking, "external called"}},
         .followed = false},

        // ext_uses: a warning and a key wait above 4000.
        {.label = "ext_uses 0",
         .entry = with([](E e) { e.externals[0].uses = 0; }),
         .status = walked(0),
         .shows = {{in_all, "SUB  external called   0 time(s)\r\n"}}},
        {.label = "ext_uses 1",
         .entry = with([](E e) { e.externals[0].uses = 1; }),
         .status = walked(0),
         .shows = {{in_all, "SUB  external called   1 time(s)\r\n"}}},
        {.label = "ext_uses 4000",
         .entry = with([](E e) { e.externals[0].uses = 4000; }),
         .status = walked(0),
         .shows = {{in_all, "SUB  external called 4000 time(s)\r\n"}},
         .hides = {{walking, " no of params , no uf uses "}},
         .key_waits = 0},
        {.label = "ext_uses 4001",
         .entry = with([](E e) { e.externals[0].uses = 4001; }),
         .status = walked(0),
         .shows = {{walking, " no of params , no uf uses 1  4001\r\npress any to continue "}},
         .key_waits = 1},
        {.label = "ext_uses 65535",
         .entry = with([](E e) { e.externals[0].uses = 65535; }),
         .status = walked(0),
         .shows = {{walking, " no of params , no uf uses 1  65535\r\npress any to continue "}},
         .key_waits = 1},
        {.label = "ext_uses 65535 claimed",
         .entry = with([](E e) {
             // Unlike the claimed parameters above, the line for SUB is already out when the
             // records run short. The warning for more than 4000 uses must not appear, because the
             // run stops first.
             e.externals[0].uses = 0;
             e.externals[0].uses_written = 65535;
         }),
         .status = walked(100),
         .shows = {{in_all, "SUB  external called 65535 time(s)\r\n"}},
         .hides = {{walking, " no of params , no uf uses "}},
         .followed = false},

        // tail_count: a warning above 12000.
        {.label = "tail_count 0",
         .entry = with([](E e) { e.tail_count = 0; }),
         .status = walked(0)},
        {.label = "tail_count 1", .entry = counted(), .status = walked(0)},
        {.label = "tail_count 12000",
         .entry = with([](E e) { e.tail_count = 12000; }),
         .status = walked(0),
         .hides = {{walking, "*** externals : "}}},
        {.label = "tail_count 12001",
         .entry = with([](E e) { e.tail_count = 12001; }),
         .status = walked(0),
         .shows = {{walking, "*** externals : 12001\r\n"}}},
        {.label = "tail_count 65535",
         .entry = with([](E e) { e.tail_count = 65535; }),
         .status = walked(0),
         .shows = {{walking, "*** externals : 65535\r\n"}}},
        {.label = "tail_count 65535 claimed",
         .entry = with([](E e) { e.tail_count = 65535; }),
         .status = walked(100),
         .shows = {{walking, "*** externals : 65535\r\n"}},
         .followed = false,
         .drop = 8 * 65535},

        // des_length: 0 and the top bit end the library, 32001 to 32767 warn and wait.
        {.label = "des_length 0",
         .entry = with([](E e) { e.des_length = 0; }),
         .status = all(0),
         .hides = {{every_mode, "  1  "}},
         .ends_library = true},
        {.label = "des_length 1",
         .entry = with([](E e) { e.des_length = 1; }),
         .status = all(100),
         .shows = {{every_mode, damaged}}},
        {.label = "des_length 32000",
         .entry = with([](E e) { e.des_length = 32000; }),
         .status = all(0),
         .hides = {{every_mode, "!  descriptor length"}},
         .key_waits = 0},
        {.label = "des_length 32001",
         .entry = with([](E e) { e.des_length = 32001; }),
         .status = all(0),
         .shows = {{every_mode,
                    "!  descriptor length : 32001   COUNTED\r\npress any to continue \r\n"}},
         .key_waits = 1},
        {.label = "des_length 32767",
         .entry = with([](E e) { e.des_length = 32767; }),
         .status = all(0),
         .shows = {{every_mode,
                    "!  descriptor length : 32767   COUNTED\r\npress any to continue \r\n"}},
         .key_waits = 1},
        {.label = "des_length 32768",
         .entry = with([](E e) { e.des_length = 32768; }),
         .status = all(0),
         .hides = {{every_mode, "  1  "}},
         .ends_library = true},
        {.label = "des_length 65535",
         .entry = with([](E e) { e.des_length = 65535; }),
         .status = all(0),
         .hides = {{every_mode, "  1  "}},
         .ends_library = true},
        {.label = "SUM des_length 1",
         .entry = {.work = 0, .des_length = 1, .object_time = fixture::pack_time(8, 5)},
         .status = {0, 0, 0, 0, 0, 100},
         .shows = {{bit(hostile::detail), damaged}}},

        // Code geometry: pages or pagesize 0, and the largest code area the words can describe.
        {.label = "pages 0",
         .entry = with([](E e) {
             // The sizes expected in the next cases equal (pages - 1) x pagesize + last + 52. The
             // same sum gives -1 x 512 + 12 = -500 for the code here, an impossible length, so
             // every mode must report damage.
             e.pages = 0;
             e.pagesize = 512;
             e.last = 12;
         }),
         .status = all(100),
         .shows = {{every_mode, damaged}}},
        {.label = "pagesize 0",
         .entry = with([](E e) {
             // 4 x 0 + 8 leaves 8 bytes of code, and 8 + 52 is the 60 expected.
             e.pages = 5;
             e.pagesize = 0;
             e.last = 8;
         }),
         .status = all(0),
         .shows = {{bit(hostile::lookup), "   1.0       60\r\n"}}},
        {.label = "pages 0 and pagesize 0",
         .entry = with([](E e) {
             // With pagesize 0 the page count no longer matters: -1 x 0 + 8 is again 8, so zero
             // pages are accepted here though not above.
             e.pages = 0;
             e.pagesize = 0;
             e.last = 8;
         }),
         .status = all(0),
         .shows = {{bit(hostile::lookup), "   1.0       60\r\n"}}},
        {.label = "pages 65535 x pagesize 65535",
         .entry = with([](E e) {
             // 65534 x 65535 + 8 + 52 = 4294770750, which still fits 32 unsigned bits but not
             // signed ones. The size is written before the walk finds that the file does not reach
             // so far.
             e.pages = 65535;
             e.pagesize = 65535;
             e.last = 8;
         }),
         .status = all(100),
         .shows = {{every_mode & ~bit(hostile::detail), " 4294770750\r\n"}},
         .followed = false},
        {.label = "ext_count 65535 with uses 65535 claimed",
         .entry = with([](E e) {
             // Two claims at once, with a single external really present. The run must write the
             // line for SUB and then stop among its uses, before the claimed count of externals
             // comes into play.
             e.ext_count = 65535;
             e.externals = {{.name = "SUB", .uses_written = 65535}};
         }),
         .status = walked(100),
         .shows = {{in_all, "SUB  external called 65535 time(s)\r\n"}},
         .followed = false},

        // End marks: nothing behind them is read.
        {.label = "end mark 8000 hex",
         .entry = counted(),
         .status = all(0),
         .end_mark = 0x8000,
         .behind = {0x00, 0x2C, 0xFF, 0xFF}},
        {.label = "end mark FFFF hex",
         .entry = counted(),
         .status = all(0),
         .end_mark = 0xFFFF,
         .behind = {0x00, 0x2C, 1, 2, 3}},
        {.label = "end mark 0",
         .entry = counted(),
         .status = all(0),
         .end_mark = 0x0000,
         .behind = {0x80}},
    };
}

// Runs each case in each mode as a separate program run on its own file. The checks are EXPECT, so
// one failing combination does not keep the rest from being tried.
TEST(hostile_counts, each_count_is_reported_or_stops_as_its_rule_says) {
    for (const count_case& c : cases()) {
        for (unsigned m = hostile::lookup; m <= hostile::detail; ++m) {
            if (c.status[m] == not_run) continue;
            SCOPED_TRACE(c.label + " in " + std::string(hostile::mode_names[m]));
            // The library is built anew for each mode because its image flag has to match the mode
            // that reads it.
            fixture::library lib{.image = m == hostile::image, .end_mark = c.end_mark};
            // The order fixes the numbers in the listing: the entry under test is 1 and AFTER is
            // 2.
            lib.entries.push_back(c.entry);
            if (c.followed) lib.entries.push_back(after());
            std::vector<std::uint8_t> bytes = fixture::library_bytes(lib);
            // Cut first, append second; the other way round the cut would take the bytes of
            // `behind`. For the claimed tail_count, 8 x 65535 = 524280 bytes go.
            bytes.resize(bytes.size() - c.drop);
            bytes.insert(bytes.end(), c.behind.begin(), c.behind.end());

            const hostile::listing run = hostile::list_bytes(bytes, m);
            // Checked for every run, whatever its status: success and the end of job line must go
            // together, and the file must be read forward. The output is cut to 2000 characters
            // because some listings are very long.
            EXPECT_TRUE(hostile::sound(run)) << run.output.substr(0, 2000);
            EXPECT_EQ(run.status, c.status[m]) << run.output.substr(0, 2000);
            for (const expectation& e : c.shows) {
                if (e.modes & bit(m)) {
                    EXPECT_TRUE(hostile::contains(run.output, e.text)) << e.text;
                }
            }
            for (const expectation& e : c.hides) {
                if (e.modes & bit(m)) {
                    EXPECT_FALSE(hostile::contains(run.output, e.text)) << e.text;
                }
            }
            // A walk that kept its place finds the entry behind.
            bool listed_after = hostile::contains(run.output, "  2  PROGRAM   AFTER  ") ||
                                hostile::contains(run.output, "  2  AFTER ");
            // A run that stopped says nothing certain about AFTER, so the check is kept to status
            // 0. With des_length 0 the listing succeeds and AFTER must be absent; with 12001
            // externals it must be there.
            if (run.status == 0 && c.followed) {
                EXPECT_EQ(listed_after, !c.ends_library) << run.output.substr(0, 2000);
            }
            // Zero is a real expectation, as for 4000 uses, so the test for "not checked" is on
            // the sign.
            if (c.key_waits >= 0) {
                EXPECT_EQ(run.key_waits, c.key_waits);
            }
        }
    }
}

} // namespace
