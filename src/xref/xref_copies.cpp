#include "xref/xref_copies.hpp"

#include <algorithm>
#include <cstring>
#include <span>

namespace {
int compare_digests(const xref_table& table, std::uint32_t a, std::uint32_t b) {
    return std::memcmp(table.code_digest(a), table.code_digest(b), 16);
}

// A module's index beside the first eight bytes of its code digest.
struct keyed {
    std::uint64_t key = 0;
    std::uint32_t module = 0;
};

// The groups of equal digests in a run of modules whose digests begin alike: sorted by the whole
// digest, then by index.
void add_groups_of_run(std::span<keyed> run, const xref_table& table,
                       std::vector<same_code_group>& groups) {
    std::sort(run.begin(), run.end(), [&](const keyed& a, const keyed& b) {
        if (int order = compare_digests(table, a.module, b.module); order != 0) return order < 0;
        return a.module < b.module;
    });
    for (auto at = run.begin(); at != run.end();) {
        auto end = at + 1;
        while (end != run.end() && compare_digests(table, at->module, end->module) == 0)
            ++end;
        if (end - at > 1) {
            same_code_group& group = groups.emplace_back();
            for (auto k = at; k != end; ++k)
                group.modules.push_back(k->module);
        }
        at = end;
    }
}
} // namespace

std::vector<same_code_group> same_code_groups(const xref_table& table) {
    // The modules are sorted by the first eight bytes of their digests, copied out beside their
    // indices: sorting the indices alone would fetch two digests from anywhere in their table for
    // every comparison, and a large set's sort would then go at the speed of memory. Only equal
    // digests matter here, not their order, so the bytes are taken in the machine's byte order;
    // a run of equal first bytes is then sorted by the whole digest, which is seldom needed.
    const auto& modules = table.modules();
    std::vector<keyed> by_key(modules.size());
    for (std::uint32_t i = 0; i < modules.size(); ++i) {
        std::memcpy(&by_key[i].key, table.code_digest(i), sizeof by_key[i].key);
        by_key[i].module = i;
    }
    std::sort(by_key.begin(), by_key.end(), [](const keyed& a, const keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.module < b.module;
    });
    std::vector<same_code_group> groups;
    for (std::size_t i = 0; i < by_key.size();) {
        std::size_t end = i + 1;
        while (end < by_key.size() && by_key[end].key == by_key[i].key)
            ++end;
        if (end - i > 1)
            add_groups_of_run(
                {by_key.begin() + static_cast<long>(i), by_key.begin() + static_cast<long>(end)},
                table, groups);
        i = end;
    }
    std::sort(groups.begin(), groups.end(), [](const same_code_group& a, const same_code_group& b) {
        return a.modules.front() < b.modules.front();
    });
    return groups;
}

std::vector<same_name_group> same_name_groups(const xref_links& links) {
    const xref_table& table = links.table();
    std::vector<same_name_group> groups;
    for (std::uint32_t r = 0; r < table.defined().size(); ++r) {
        const name_run& run = table.defined()[r];
        if (run.count < 2) continue;
        same_name_group& group = groups.emplace_back();
        group.run = r;
        for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
            group.copies.push_back(i);
            group.differ = group.differ || compare_digests(table, run.first, i) != 0;
        }
        std::sort(group.copies.begin(), group.copies.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return links.before(a, b); });
    }
    return groups;
}
