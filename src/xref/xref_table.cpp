#include "xref/xref_table.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "library/module_kind.hpp"
#include "text/format.hpp"
#include "xref/call_groups.hpp"
#include "xref/name_numbers.hpp"

std::uint32_t xref_table::add_file(std::string_view path) {
    paths_.emplace_back(path);
    return static_cast<std::uint32_t>(paths_.size() - 1);
}

void xref_table::add_module(std::uint32_t file, const catalog_module& m) {
    if (is_sum(m.entry.d.work)) return;
    auto caller = static_cast<std::uint32_t>(added_.size());
    added_.push_back(
        {{name_of(m.entry.d.name), m.entry.entry_start, file, m.entry.d.work}, caller});
    std::memcpy(code_digests_.emplace_back().bytes, m.code_digest, sizeof m.code_digest);
    call_start_.push_back(static_cast<std::uint32_t>(calls_.size()));
    for (const external_record& record : m.externals)
        calls_.push_back({name_of(record.ext_name), caller, record.ext_uses});
}

namespace {
// Runs of equal names in a list sorted by name.
template <class item, class name_getter>
std::vector<name_run> runs_of(const std::vector<item>& items, name_getter name) {
    std::vector<name_run> runs;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (runs.empty() || !same_name(name(items[runs.back().first]), name(items[i])))
            runs.push_back({i, 0});
        ++runs.back().count;
    }
    return runs;
}
} // namespace

void xref_table::finish() {
    // The files by their path bytes; files of one path keep the order they were named in.
    std::vector<std::uint32_t> by_path(paths_.size());
    std::iota(by_path.begin(), by_path.end(), 0u);
    std::stable_sort(by_path.begin(), by_path.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return paths_[a] < paths_[b]; });
    std::vector<std::uint32_t> path_rank(paths_.size());
    for (std::uint32_t i = 0; i < by_path.size(); ++i)
        path_rank[by_path[i]] = i;

    std::sort(added_.begin(), added_.end(), [&](const added_module& a, const added_module& b) {
        const xref_module &x = a.module, &y = b.module;
        if (int by_name = compare_names(x.name, y.name); by_name != 0) return by_name < 0;
        if (x.file != y.file) return path_rank[x.file] < path_rank[y.file];
        return x.entry_start < y.entry_start;
    });
    std::vector<std::uint32_t> added_as(added_.size());
    modules_.resize(added_.size());
    {
        std::vector<code_digest_bytes> digests(added_.size());
        for (std::uint32_t i = 0; i < added_.size(); ++i) {
            modules_[i] = added_[i].module;
            digests[i] = code_digests_[added_[i].order];
            added_as[i] = added_[i].order;
        }
        code_digests_ = std::move(digests);
        std::vector<added_module>().swap(added_);
    }
    defined_ = runs_of(modules_, [](const xref_module& m) -> const module_name& { return m.name; });
    group_calls(added_as);
    called_ = runs_of(calls_, [](const xref_call& c) -> const module_name& { return c.callee; });

    definition_.assign(called_.size(), none);
    name_called_.assign(defined_.size(), false);
    for (std::size_t d = 0, c = 0; d < defined_.size() && c < called_.size();) {
        int order_of =
            compare_names(modules_[defined_[d].first].name, calls_[called_[c].first].callee);
        if (order_of == 0) {
            definition_[c] = static_cast<std::uint32_t>(d);
            name_called_[d] = true;
        }
        if (order_of <= 0) ++d;
        if (order_of >= 0) ++c;
    }

    module_run_.resize(modules_.size());
    for (std::uint32_t r = 0; r < defined_.size(); ++r)
        for (std::uint32_t i = 0; i < defined_[r].count; ++i)
            module_run_[defined_[r].first + i] = r;

    call_run_.resize(calls_.size());
    for (std::uint32_t r = 0; r < called_.size(); ++r)
        for (std::uint32_t i = 0; i < called_[r].count; ++i)
            call_run_[called_[r].first + i] = r;

    // Each module's calls: counted, then placed; within a module they stay in name order.
    caller_first_.assign(modules_.size() + 1, 0);
    for (const xref_call& call : calls_)
        ++caller_first_[call.caller + 1];
    for (std::size_t i = 1; i < caller_first_.size(); ++i)
        caller_first_[i] += caller_first_[i - 1];
    by_caller_.resize(calls_.size());
    std::vector<std::uint32_t> next(caller_first_.begin(), caller_first_.end() - 1);
    for (std::uint32_t i = 0; i < calls_.size(); ++i)
        by_caller_[next[calls_[i].caller]++] = i;
}

// Calls by name, then by caller; a caller that names one routine in several records is one
// caller, with the uses of all of them. The calls are taken in the order of their callers and
// sorted by the place of their names in name order, which keeps that order within a name: each
// name is given a number (the defined names theirs in name order, already known), and only the
// names nothing defines are sorted, by their bytes, to place them among the others.
void xref_table::group_calls(const std::vector<std::uint32_t>& added_as) {
    call_start_.push_back(static_cast<std::uint32_t>(calls_.size()));
    std::vector<ranked_call> ranked;
    ranked.reserve(calls_.size());
    std::vector<module_name> names;
    {
        name_numbers numbers(defined_.size());
        numbers.number_each(
            defined_.size(), [&](std::size_t r) { return modules_[defined_[r].first].name; },
            [](std::size_t, std::uint32_t) {});
        // Numbered in the order added, where the names to come are known ahead.
        std::vector<std::uint32_t> number(calls_.size());
        numbers.number_each(
            calls_.size(), [&](std::size_t c) { return calls_[c].callee; },
            [&](std::size_t c, std::uint32_t n) { number[c] = n; });
        names = numbers.take_names();
        for (std::uint32_t caller = 0; caller < added_as.size(); ++caller) {
            std::uint32_t added = added_as[caller];
            for (std::uint32_t c = call_start_[added]; c < call_start_[added + 1]; ++c)
                ranked.push_back({number[c], caller, calls_[c].uses});
        }
    }
    std::vector<xref_call>().swap(calls_);
    std::vector<std::uint32_t>().swap(call_start_);

    std::vector<module_name> by_rank(names.size());
    {
        std::vector<std::uint32_t> rank =
            name_ranks(names, static_cast<std::uint32_t>(defined_.size()));
        for (ranked_call& call : ranked)
            call.rank = rank[call.rank];
        for (std::uint32_t n = 0; n < names.size(); ++n)
            by_rank[rank[n]] = names[n];
        std::vector<module_name>().swap(names);
    }
    sort_by_rank(ranked, static_cast<std::uint32_t>(by_rank.size()));

    calls_.reserve(ranked.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const ranked_call& call = ranked[i];
        if (i > 0 && ranked[i - 1].rank == call.rank && ranked[i - 1].caller == call.caller) {
            calls_.back().uses += call.uses;
            continue;
        }
        calls_.push_back({by_rank[call.rank], call.caller, call.uses});
    }
}

std::span<const std::uint32_t> xref_table::calls_of(std::uint32_t module) const {
    return std::span<const std::uint32_t>(by_caller_)
        .subspan(caller_first_[module], caller_first_[module + 1] - caller_first_[module]);
}

std::size_t xref_table::unresolved_count() const {
    return static_cast<std::size_t>(std::count(definition_.begin(), definition_.end(), none));
}
