#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "catalog/module_names.hpp"

// The cross-reference of a set of files, flat: one small record per named module and one per
// (module, called name), sorted once when the set is complete. Every list it gives is in the order
// of the name bytes, then the path bytes (then the order the files were named), then entry_start.

// What a list of callers fetches of a module from anywhere in the table, in half a cache line;
// its code digest, which only the copies need, is kept apart (code_digest()).
struct xref_module {
    module_name name;
    std::int64_t entry_start = 0;
    std::uint32_t file = 0; // index into paths()
    std::uint16_t work = 0;
};

struct xref_call {
    module_name callee;
    std::uint32_t caller = 0; // index into modules()
    std::uint32_t uses = 0;   // the uses of every record of the caller that names the callee
};

struct code_digest_bytes {
    unsigned char bytes[16] = {};
};

// A run of modules of one name (its places) or of calls of one name (its callers).
struct name_run {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

class xref_table {
  public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // Files are added in the order they are named; their modules follow them.
    std::uint32_t add_file(std::string_view path);
    // A file that could not be opened: named, but not read.
    void mark_unopened(std::uint32_t file) { unopened_.push_back(file); }
    // A SUM entry has no name and takes no part.
    void add_module(std::uint32_t file, const catalog_module& m);
    // Sorts and groups; nothing is added after it.
    void finish();

    const std::vector<std::string>& paths() const { return paths_; }
    // The files that could not be opened, in the order they were named (indices into paths()).
    const std::vector<std::uint32_t>& unopened() const { return unopened_; }
    const std::vector<xref_module>& modules() const { return modules_; }
    const std::vector<xref_call>& calls() const { return calls_; }
    const unsigned char (&code_digest(std::uint32_t module) const)[16] {
        return code_digests_[module].bytes;
    }
    // The places of each defined name, in name order (runs of modules()).
    const std::vector<name_run>& defined() const { return defined_; }
    // The callers of each called name, in name order (runs of calls()).
    const std::vector<name_run>& called() const { return called_; }
    // For each run of called(): the run of defined() that defines the name, or none (unresolved).
    std::uint32_t definition_of(std::uint32_t called_run) const { return definition_[called_run]; }
    // For each run of defined(): whether anything in the set calls the name.
    bool is_called(std::uint32_t defined_run) const { return name_called_[defined_run]; }
    // Asks for the caller of a call some way ahead of the one being written: the callers of a
    // name lie anywhere in modules(), and a large set's list of callers goes at the speed of
    // memory otherwise.
    void prefetch_caller(std::uint32_t call) const {
        if (call < calls_.size()) __builtin_prefetch(&modules_[calls_[call].caller]);
    }
    static constexpr std::uint32_t prefetch_distance = 16;
    // The run of called() a call belongs to.
    std::uint32_t called_run_of(std::uint32_t call) const { return call_run_[call]; }
    // The run of defined() a module's name belongs to.
    std::uint32_t run_of_module(std::uint32_t module) const { return module_run_[module]; }
    // The calls each module makes, in the order of the called names: indices into calls().
    std::span<const std::uint32_t> calls_of(std::uint32_t module) const;
    // Every module's calls_of(), one after the other in the order of modules(), and where a
    // module's begin there (for the module behind the last, the end).
    std::span<const std::uint32_t> calls_by_caller() const { return by_caller_; }
    std::uint32_t first_call_of(std::uint32_t module) const { return caller_first_[module]; }
    void prefetch_calls_of(std::uint32_t module) const {
        __builtin_prefetch(caller_first_.data() + module);
    }
    std::size_t unresolved_count() const;

  private:
    // Groups calls_ by name, then caller; `added_as` gives the order each module was added in.
    void group_calls(const std::vector<std::uint32_t>& added_as);

    std::vector<std::string> paths_;
    std::vector<std::uint32_t> unopened_;
    // A module as it is added, with the order it was added in, until finish() sorts them.
    struct added_module {
        xref_module module;
        std::uint32_t order = 0;
    };
    std::vector<added_module> added_;
    std::vector<xref_module> modules_;
    std::vector<code_digest_bytes> code_digests_; // per module; in the order added until finish()
    std::vector<xref_call> calls_;                // in the order added until finish()
    std::vector<std::uint32_t> call_start_; // per module added, its first call, until finish()
    std::vector<name_run> defined_, called_;
    std::vector<std::uint32_t> definition_;
    std::vector<bool> name_called_;
    std::vector<std::uint32_t> module_run_, call_run_;
    std::vector<std::uint32_t> by_caller_;    // indices into calls_, by caller then name
    std::vector<std::uint32_t> caller_first_; // per module, its first entry in by_caller_; + end
};
