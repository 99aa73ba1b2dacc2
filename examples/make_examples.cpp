// Writes the example library demo.p22, its crosslinked image demo.b22 and the library's next
// version demo2.p22 into the directory named by the first argument. demo.p22 and demo.b22 hold the
// same seven modules; the image has no externals sections and no end mark, so it ends directly
// behind its last code area.
#include "library_builder.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {

using fixture::pack_date;
using fixture::pack_time;

// Code bytes that look like something and are the same on every run.
std::vector<std::uint8_t> code_pattern(std::size_t count, unsigned first, unsigned step) {
    std::vector<std::uint8_t> code;
    for (std::size_t i = 0; i < count; ++i) {
        code.push_back(static_cast<std::uint8_t>(first + step * i));
    }
    return code;
}

std::vector<fixture::module_entry> demo_modules() {
    std::vector<fixture::module_entry> modules;

    // The main program: a 100-byte code area on 64-byte pages (2 pages, 40 bytes in the last).
    fixture::module_entry ledger;
    ledger.work = 1;
    ledger.name = "LEDGER";
    ledger.entry = 0x0010;
    ledger.except_aux = 1;
    ledger.except = 0x0064;
    ledger.appetit = 256;
    ledger.source_date = pack_date(1991, 3, 14);
    ledger.source_time = pack_time(10, 22);
    ledger.version_major = 2;
    ledger.version_minor = 1;
    ledger.compiler_id = 1;
    ledger.release_major = 3;
    ledger.release_minor = 2;
    ledger.params = {{5, 4}, {34, 2}};
    ledger.object_date = pack_date(1991, 3, 15);
    ledger.object_time = pack_time(8, 5);
    ledger.code = code_pattern(100, 0x03, 7);
    ledger.pagesize = 64;
    ledger.externals = {{.name = "POSTITEM", .nparams = 3, .uses = 4},
                        {.name = "ROUNDCT", .nparams = 2, .uses = 2}};
    ledger.tail_count = 2;
    modules.push_back(ledger);

    fixture::module_entry postitem;
    postitem.work = 2;
    postitem.name = "POSTITEM";
    postitem.entry_aux = 2;
    postitem.entry = 0x0008;
    postitem.appetit = 48;
    postitem.offset = 100;
    postitem.source_date = pack_date(1990, 11, 2);
    postitem.source_time = pack_time(15, 47);
    postitem.version_major = 1;
    postitem.version_minor = 12;
    postitem.compiler_id = 2;
    postitem.release_major = 4;
    postitem.release_minor = 0;
    postitem.params = {{106, 12}, {5, 4}, {34, 2}};
    postitem.object_date = pack_date(1991, 3, 15);
    postitem.object_time = pack_time(8, 3);
    postitem.code = code_pattern(24, 0x40, 5);
    postitem.externals = {{.name = "ROUNDCT", .nparams = 2, .uses = 1},
                          {.name = "WRITEREC", .nparams = 3, .uses = 3}};
    postitem.tail_count = 2;
    modules.push_back(postitem);

    fixture::module_entry roundct;
    roundct.work = 3;
    roundct.name = "ROUNDCT";
    roundct.entry = 0x0004;
    roundct.appetit = 16;
    roundct.source_date = pack_date(1989, 8, 30);
    roundct.source_time = pack_time(11, 0);
    roundct.version_major = 1;
    roundct.version_minor = 0;
    roundct.compiler_id = 3;
    roundct.release_major = 2;
    roundct.release_minor = 15;
    roundct.params = {{34, 2}, {47, 8}};
    roundct.object_date = pack_date(1989, 9, 1);
    roundct.object_time = pack_time(9, 12);
    roundct.code = code_pattern(16, 0xA0, 3);
    modules.push_back(roundct);

    // Descriptor longer than its parameter list: 8 bytes of room behind the three pairs.
    fixture::module_entry writerec;
    writerec.work = 4;
    writerec.name = "WRITEREC";
    writerec.entry = 0x000C;
    writerec.except_aux = 2;
    writerec.except = 0x0020;
    writerec.appetit = 64;
    writerec.source_date = pack_date(1992, 1, 20);
    writerec.source_time = pack_time(13, 30);
    writerec.version_major = 3;
    writerec.version_minor = 0;
    writerec.compiler_id = 6;
    writerec.release_major = 1;
    writerec.release_minor = 3;
    writerec.params = {{5, 4}, {105, 2}, {113, 6}};
    writerec.des_length = 64;
    writerec.object_date = pack_date(1992, 1, 21);
    writerec.object_time = pack_time(17, 55);
    writerec.code = code_pattern(40, 0x11, 11);
    writerec.externals = {{.name = "SYSIO", .nparams = 3, .uses = 5}};
    writerec.tail_count = 1;
    modules.push_back(writerec);

    // Object time with time mark 7: the module line flags it.
    fixture::module_entry chkdigit;
    chkdigit.work = 5;
    chkdigit.name = "CHKDIGIT";
    chkdigit.entry = 0x0002;
    chkdigit.appetit = 8;
    chkdigit.source_date = pack_date(1992, 6, 5);
    chkdigit.source_time = pack_time(9, 41);
    chkdigit.version_major = 1;
    chkdigit.version_minor = 4;
    chkdigit.compiler_id = 4;
    chkdigit.release_major = 1;
    chkdigit.release_minor = 1;
    chkdigit.params = {{34, 2}, {47, 2}};
    chkdigit.object_date = pack_date(1992, 6, 5);
    chkdigit.object_time = pack_time(10, 2, 7);
    chkdigit.code = code_pattern(12, 0xF0, 1);
    modules.push_back(chkdigit);

    // A DATA module carries its object date and time in entry_aux and entry; the two words at
    // the start of its code area hold an older stamp that the listing does not show.
    fixture::module_entry ratetab;
    ratetab.work = 6;
    ratetab.name = "RATETAB";
    ratetab.entry_aux = pack_date(1993, 2, 11);
    ratetab.entry = pack_time(16, 40);
    ratetab.source_date = pack_date(1993, 2, 10);
    ratetab.source_time = pack_time(12, 15);
    ratetab.version_major = 1;
    ratetab.version_minor = 3;
    ratetab.object_date = pack_date(1989, 6, 1);
    ratetab.object_time = pack_time(7, 7);
    ratetab.code = code_pattern(32, 0x00, 0x10);
    modules.push_back(ratetab);

    // The summary entry: a 10-byte descriptor, no name; in the library it still has an
    // externals section.
    fixture::module_entry summary;
    summary.work = 0;
    summary.object_date = pack_date(1993, 2, 12);
    summary.object_time = pack_time(9, 0);
    summary.code = code_pattern(8, 0x07, 0x21);
    summary.externals = {{.name = "LEDGER", .uses = 1}};
    modules.push_back(summary);

    return modules;
}

// The next version of the library, for comparing the two: CHKDIGIT is gone, TAXCALC is new, and
// POSTITEM is 1.13, with new code that calls TAXCALC twice and WRITEREC once more. The other
// modules are as they were, though all behind POSTITEM now start elsewhere in the file.
std::vector<fixture::module_entry> demo2_modules() {
    std::vector<fixture::module_entry> modules;
    for (const fixture::module_entry& e : demo_modules()) {
        if (e.name == "CHKDIGIT") continue;
        modules.push_back(e);
        if (e.name != "POSTITEM") continue;
        fixture::module_entry& postitem = modules.back();
        postitem.version_minor = 13;
        postitem.object_date = pack_date(1993, 4, 2);
        postitem.object_time = pack_time(11, 30);
        postitem.code = code_pattern(30, 0x41, 5);
        postitem.externals = {{.name = "ROUNDCT", .nparams = 2, .uses = 1},
                              {.name = "TAXCALC", .nparams = 2, .uses = 2},
                              {.name = "WRITEREC", .nparams = 3, .uses = 4}};

        fixture::module_entry taxcalc;
        taxcalc.work = 3;
        taxcalc.name = "TAXCALC";
        taxcalc.entry = 0x0004;
        taxcalc.appetit = 16;
        taxcalc.source_date = pack_date(1993, 3, 30);
        taxcalc.source_time = pack_time(14, 5);
        taxcalc.version_major = 1;
        taxcalc.version_minor = 0;
        taxcalc.compiler_id = 3;
        taxcalc.release_major = 2;
        taxcalc.release_minor = 15;
        taxcalc.params = {{34, 2}, {47, 8}};
        taxcalc.object_date = pack_date(1993, 4, 2);
        taxcalc.object_time = pack_time(11, 28);
        taxcalc.code = code_pattern(40, 0x11, 3);
        taxcalc.externals = {{.name = "ROUNDCT", .nparams = 2, .uses = 1}};
        taxcalc.tail_count = 1;
        modules.push_back(taxcalc);
    }
    return modules;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_examples <directory>\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        const std::vector<fixture::module_entry> modules = demo_modules();
        fixture::write_library(dir / "demo.p22", {.entries = modules, .end_mark = 0});
        fixture::write_library(dir / "demo.b22", {.entries = modules, .image = true});
        fixture::write_library(dir / "demo2.p22", {.entries = demo2_modules(), .end_mark = 0});
    } catch (const std::exception& e) {
        std::cerr << "make_examples: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
