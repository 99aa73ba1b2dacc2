/*
 * Links the same table twice, once whole and once with the chosen winners masked out, and compares
 * the two. The table never changes, so module and run indices mean the same in both links. An
 * unknown root or name returns early, with the three lists still empty.
 */
#include "xref/xref_impact.hpp"

#include <algorithm>

removal_impact impact_of_removing(const xref_table& table, const std::vector<std::string>& names,
                                  const std::vector<std::string>& root_names) {
    removal_impact impact;
    xref_links today(table);
    root_choice roots_today = roots_of(today, root_names);
    if (roots_today.unknown) {
        impact.unknown = roots_today.unknown;
        impact.unknown_is_root = true;
        return impact;
    }
    std::vector<bool> removed(table.modules().size(), false);
    std::vector<std::uint32_t> runs;
    for (const std::string& name : names) {
        std::uint32_t run = defined_run_named(table, name);
        if (run == xref_table::none) {
            impact.unknown = name;
            return impact;
        }
        // Looked up in today's link, so a name given twice marks the same copy again, not its next
        // one.
        removed[today.winner(run)] = true;
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    for (std::uint32_t run : runs)
        impact.removed.push_back(today.winner(run));

    xref_links then(table, removed);
    for (std::uint32_t run : runs) {
        if (then.winner(run) != xref_links::none) continue;
        std::uint32_t called = called_run_for(table, run);
        if (called == xref_table::none) continue;
        removal_impact::unresolved_name lost{called, {}};
        const name_run& calls = table.called()[called];
        // Callers that are themselves removed don't count, so a name that only they call is not
        // reported, and a reported name has at least one caller.
        for (std::uint32_t i = calls.first; i < calls.first + calls.count; ++i)
            if (!removed[table.calls()[i].caller]) lost.calls.push_back(i);
        if (!lost.calls.empty()) impact.unresolved.push_back(std::move(lost));
    }

    std::vector<bool> reached_today = reached_from(today, roots_today.roots);
    // The roots are chosen again from the second link, where another copy of a root's name may
    // win.
    std::vector<bool> reached_then = reached_from(then, roots_of(then, root_names).roots);
    for (std::uint32_t m = 0; m < table.modules().size(); ++m)
        if (reached_today[m] && !reached_then[m] && !removed[m]) impact.dead.push_back(m);
    return impact;
}
