// The end of the program: the exit procedures in the reverse order of their installation, each
// handing the chain on, and the "Runtime error" line of a fault that no procedure reported.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct_host.hpp"
#include "failure/end_of_program.hpp"
#include "failure/key_unit.hpp"
#include "failure/stop.hpp"
#include "params/support_unit.hpp"

namespace {

// An exit procedure that notes its name and the pending code it found, then hands the chain on.
struct recorder {
    fixture::direct_host& d;
    std::string name;
    std::vector<std::string>& log;
    // A code to leave behind for the next procedure; 0 leaves the pending code alone.
    std::uint16_t leave_pending = 0;
    // The procedure that was current before this one was installed, which run() puts back.
    exit_procedure saved{};

    // The chain keeps the address of this recorder, so it must stay in place until the program's
    // end has run.
    void install() { install_exit_procedure(d.failure.chain, saved, {run, this}); }
    static void run(void* self) {
        auto& r = *static_cast<recorder*>(self);
        // The code is noted before this procedure sets its own, so the log shows what the sequence
        // handed over.
        r.log.push_back(r.name + ":" + std::to_string(r.d.host->pending.code));
        if (r.leave_pending) r.d.host->pending.set(r.leave_pending);
        r.d.failure.chain.current = r.saved;
    }
};

// The two units write nothing to the log, so recorders installed around them show that the chain
// passes through each. The support unit's turn is also seen by its parameter file, opened here and
// closed afterwards.
TEST(exit_chain, runs_main_then_support_then_key_each_with_nothing_pending) {
    fixture::direct_host d;
    std::vector<std::string> log;
    recorder below_key{d, "below key", log}, between{d, "between support and key", log},
        above_support{d, "above support", log}, main_stand_in{d, "main", log, 9};
    key_unit keys{d.failure.chain, {}};
    support_unit support{*d.host, d.failure, {}, {}};
    d.files.add_file("params.txt", {'x'});
    support.store.param_file.open(*d.host, "params.txt");
    support.store.param_file_open = true;

    // Installed from the bottom up: the last one installed runs first.
    below_key.install();
    start_key_service(keys);
    between.install();
    install_support_exit(support);
    above_support.install();
    main_stand_in.install();

    // The 9 that "main" leaves pending must not become the status; the stop's own 0 is returned.
    EXPECT_EQ(end_of_program(*d.host, d.failure, {0, {}}), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"main:0", "above support:0",
                                             "between support and key:0", "below key:0"}))
        << "main left code 9 pending; the sequence resets it before each procedure";
    EXPECT_FALSE(support.store.param_file.is_open()) << "the support unit closes its file";
    EXPECT_FALSE(support.store.param_file_open);
    EXPECT_EQ(d.output(), "") << "a normal stop reports nothing";
}

// The second installation overwrites the saved reference to `below` with the unit's own procedure.
// So `below` can no longer be reached and the log stays empty, but the run still ends with its
// code 3.
TEST(exit_chain, ends_after_the_support_unit_when_it_was_installed_twice) {
    fixture::direct_host d;
    std::vector<std::string> log;
    recorder below{d, "below", log};
    support_unit support{*d.host, d.failure, {}, {}};
    below.install();
    install_support_exit(support);
    install_support_exit(support); // its saved reference is now its own procedure
    EXPECT_EQ(end_of_program(*d.host, d.failure, {3, {}}), 3);
    EXPECT_TRUE(log.empty()) << "the chain ended at the support unit instead of looping";
}

// Hands the chain on first, then stops the program again.
struct stopping_procedure {
    fixture::direct_host& d;
    exit_procedure saved{};
    static void run(void* self) {
        auto& p = *static_cast<stopping_procedure*>(self);
        // The chain is handed on before the fault, because nothing behind raise_fault is run; in
        // the other order `below` would not get its turn.
        p.d.failure.chain.current = p.saved;
        raise_fault(7, fault_place::main_heap);
    }
};

// The run starts as a normal stop with 0 and ends with the fault's 7, which also brings the error
// line. `below` still runs and finds no code pending.
TEST(exit_chain, a_stop_inside_a_procedure_replaces_the_outcome_and_the_chain_goes_on) {
    fixture::direct_host d;
    std::vector<std::string> log;
    recorder below{d, "below", log};
    stopping_procedure stopping{d};
    below.install();
    install_exit_procedure(d.failure.chain, stopping.saved, {stopping_procedure::run, &stopping});
    EXPECT_EQ(end_of_program(*d.host, d.failure, {0, {}}), 7);
    EXPECT_EQ(log, std::vector<std::string>{"below:0"});
    EXPECT_TRUE(d.sink.text.starts_with("Runtime error 007 at ")) << d.sink.text;
}

// The line shows the code with three digits and the address as two groups of four hex digits. Of
// 1000 only the low 8 bits count: 1000 - 3 * 256 = 232, in the line and in the status. Without an
// address there is no line, even if the code is not 0.
TEST(end_of_program, a_fault_no_procedure_reported_gets_the_runtime_error_line) {
    struct {
        std::int16_t code;
        error_address address;
        std::string line;
        int status;
    } cases[] = {
        {5, {0x0012, 0x00AB}, "Runtime error 005 at 0012:00AB.\r\n", 5},
        {215, {0xBEEF, 0x0001}, "Runtime error 215 at BEEF:0001.\r\n", 215},
        {1000, {0x0003, 0x0100}, "Runtime error 232 at 0003:0100.\r\n", 232}, // low 8 bits
        {100, {}, "", 100},                                                   // a normal stop
    };
    for (const auto& c : cases) {
        fixture::direct_host d;
        d.host->out.put("listing so far\r\n");
        EXPECT_EQ(end_of_program(*d.host, d.failure, {c.code, c.address}), c.status) << c.code;
        // The sink is read directly, without the flush in output(), so the end of the program must
        // itself have written the buffered listing, and ahead of the error line.
        EXPECT_EQ(d.sink.text, "listing so far\r\n" + c.line) << c.code;
    }
}

} // namespace
