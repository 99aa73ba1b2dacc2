#include "xref/xref_links.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "library/module_kind.hpp"

xref_links::xref_links(const xref_table& table, const std::vector<bool>& removed)
    : table_(table), removed_(removed) {
    winner_.assign(table.defined().size(), none);
    for (std::uint32_t r = 0; r < table.defined().size(); ++r) {
        const name_run& run = table.defined()[r];
        for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
            if (this->removed(i)) continue;
            if (winner_[r] == none || before(i, winner_[r])) winner_[r] = i;
        }
    }
}

bool xref_links::wins(std::uint32_t module) const {
    return winner_[table_.run_of_module(module)] == module;
}

bool xref_links::before(std::uint32_t a, std::uint32_t b) const {
    const xref_module& x = table_.modules()[a];
    const xref_module& y = table_.modules()[b];
    if (x.file != y.file) return x.file < y.file;
    return x.entry_start < y.entry_start;
}

std::uint32_t xref_links::target_of(std::uint32_t call) const {
    std::uint32_t run = table_.definition_of(table_.called_run_of(call));
    return run == none ? none : winner_[run];
}

std::uint32_t defined_run_named(const xref_table& table, std::string_view name) {
    if (name.empty() || name.size() > 12 || name.find('#') != std::string_view::npos)
        return xref_table::none;
    char field[12];
    std::memset(field, '#', sizeof field);
    std::memcpy(field, name.data(), name.size());
    module_name wanted = name_of(field);
    const auto& runs = table.defined();
    auto at = std::lower_bound(runs.begin(), runs.end(), wanted,
                               [&](const name_run& run, const module_name& n) {
                                   return compare_names(table.modules()[run.first].name, n) < 0;
                               });
    if (at == runs.end() || !same_name(table.modules()[at->first].name, wanted))
        return xref_table::none;
    return static_cast<std::uint32_t>(at - runs.begin());
}

std::uint32_t called_run_for(const xref_table& table, std::uint32_t defined_run) {
    const module_name& name = table.modules()[table.defined()[defined_run].first].name;
    const auto& runs = table.called();
    auto at = std::lower_bound(runs.begin(), runs.end(), name,
                               [&](const name_run& run, const module_name& n) {
                                   return compare_names(table.calls()[run.first].callee, n) < 0;
                               });
    if (at == runs.end() || !same_name(table.calls()[at->first].callee, name))
        return xref_table::none;
    return static_cast<std::uint32_t>(at - runs.begin());
}

root_choice roots_of(const xref_links& links, const std::vector<std::string>& names) {
    const xref_table& table = links.table();
    root_choice choice;
    if (names.empty()) {
        for (std::uint32_t r = 0; r < table.defined().size(); ++r) {
            std::uint32_t w = links.winner(r);
            if (w != xref_links::none && table.modules()[w].work == work_program)
                choice.roots.push_back(w);
        }
    } else {
        for (const std::string& name : names) {
            std::uint32_t run = defined_run_named(table, name);
            if (run == xref_table::none) {
                choice.unknown = name;
                return choice;
            }
            // A name whose every copy is removed roots nothing.
            if (links.winner(run) != xref_links::none) choice.roots.push_back(links.winner(run));
        }
        std::sort(choice.roots.begin(), choice.roots.end());
        choice.roots.erase(std::unique(choice.roots.begin(), choice.roots.end()),
                           choice.roots.end());
    }
    std::sort(choice.roots.begin(), choice.roots.end(),
              [&](std::uint32_t a, std::uint32_t b) { return links.before(a, b); });
    return choice;
}

namespace {
// The module every call resolves to, in the order of calls(): worked out in one pass over the
// calls, whose runs and their definitions come in order, so that a walk of the graph looks up
// one number for each call instead of three from anywhere in the table.
std::vector<std::uint32_t> call_targets(const xref_links& links) {
    const xref_table& table = links.table();
    std::vector<std::uint32_t> targets(table.calls().size(), xref_links::none);
    for (std::uint32_t r = 0; r < table.called().size(); ++r) {
        std::uint32_t run = table.definition_of(r);
        if (run == xref_table::none) continue;
        const name_run& calls = table.called()[r];
        std::fill_n(targets.begin() + calls.first, calls.count, links.winner(run));
    }
    return targets;
}
} // namespace

std::vector<bool> reached_from(const xref_links& links, const std::vector<std::uint32_t>& roots) {
    const xref_table& table = links.table();
    // Each module's targets side by side, in the order of calls_of(): gathered in one pass whose
    // loads do not wait on each other, so that the walk below, where each step waits on the one
    // before, reads one run of numbers per module instead of a number from anywhere per call.
    std::span<const std::uint32_t> by_caller = table.calls_by_caller();
    std::vector<std::uint32_t> edges(by_caller.size());
    {
        std::vector<std::uint32_t> targets = call_targets(links);
        for (std::size_t i = 0; i < by_caller.size(); ++i)
            edges[i] = targets[by_caller[i]];
    }
    // Breadth first, so that a module is taken long after it is found: its calls are asked for
    // ahead, where a module taken as soon as it is found waits for them every time.
    std::vector<bool> reached(table.modules().size(), false);
    std::vector<std::uint32_t> queue;
    for (std::uint32_t root : roots) {
        if (reached[root]) continue;
        reached[root] = true;
        queue.push_back(root);
    }
    constexpr std::size_t ahead = 8;
    for (std::size_t at = 0; at < queue.size(); ++at) {
        if (at + 2 * ahead < queue.size()) table.prefetch_calls_of(queue[at + 2 * ahead]);
        if (at + ahead < queue.size())
            __builtin_prefetch(edges.data() + table.first_call_of(queue[at + ahead]));
        std::uint32_t module = queue[at];
        std::size_t first = table.first_call_of(module), end = table.first_call_of(module + 1);
        for (std::size_t i = first; i < end; ++i) {
            std::uint32_t target = edges[i];
            if (target == xref_links::none || reached[target]) continue;
            reached[target] = true;
            queue.push_back(target);
        }
    }
    return reached;
}

std::vector<std::uint32_t> dead_modules(const xref_links& links, const std::vector<bool>& reached) {
    std::vector<std::uint32_t> dead;
    for (std::uint32_t r = 0; r < links.table().defined().size(); ++r) {
        std::uint32_t w = links.winner(r);
        if (w != xref_links::none && !reached[w]) dead.push_back(w);
    }
    return dead;
}
