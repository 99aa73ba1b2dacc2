#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xref/xref_table.hpp"

// The link a set of files makes, in its search order: the files in the order they were named,
// then the entries in file order. The first copy of a name wins and the others are shadowed;
// every call resolves to the winning copy of the name it calls. Some copies may be taken out
// (`removed`), as if their entries were gone: the next copy of the name then wins.
class xref_links {
  public:
    static constexpr std::uint32_t none = xref_table::none;

    explicit xref_links(const xref_table& table, const std::vector<bool>& removed = {});

    // The winning copy of a run of defined(), or none when every copy of it is removed.
    std::uint32_t winner(std::uint32_t defined_run) const { return winner_[defined_run]; }
    bool wins(std::uint32_t module) const;
    bool removed(std::uint32_t module) const {
        return module < removed_.size() && removed_[module];
    }
    // Whether module a comes before module b in search order.
    bool before(std::uint32_t a, std::uint32_t b) const;
    // The module a call resolves to, or none when its name is defined by no remaining copy.
    std::uint32_t target_of(std::uint32_t call) const;

    const xref_table& table() const { return table_; }

  private:
    const xref_table& table_;
    std::vector<bool> removed_;
    std::vector<std::uint32_t> winner_; // per run of defined()
};

// The run of defined() of a name given as text, or none when no module has that name.
std::uint32_t defined_run_named(const xref_table& table, std::string_view name);

// The run of called() for the name of a run of defined(), or none when nothing calls the name.
std::uint32_t called_run_for(const xref_table& table, std::uint32_t defined_run);

// The roots of the link: the winning copies of `names` when some are given, otherwise every
// PROGRAM module that wins its name; each once, in search order. A name given whose copies are
// all removed roots nothing.
struct root_choice {
    std::vector<std::uint32_t> roots;
    std::optional<std::string> unknown; // a name given that no module has
};
root_choice roots_of(const xref_links& links, const std::vector<std::string>& names);

// Every module that the roots reach through any number of calls, themselves included.
std::vector<bool> reached_from(const xref_links& links, const std::vector<std::uint32_t>& roots);

// The winning copies that no root reaches, in the table's order.
std::vector<std::uint32_t> dead_modules(const xref_links& links, const std::vector<bool>& reached);
