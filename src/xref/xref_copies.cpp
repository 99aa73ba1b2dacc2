#include "xref/xref_copies.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
int compare_digests(const xref_module& a, const xref_module& b) {
    return std::memcmp(a.code_digest, b.code_digest, sizeof a.code_digest);
}
} // namespace

std::vector<same_code_group> same_code_groups(const xref_table& table) {
    const auto& modules = table.modules();
    std::vector<std::uint32_t> by_digest(modules.size());
    std::iota(by_digest.begin(), by_digest.end(), 0u);
    std::sort(by_digest.begin(), by_digest.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (int order = compare_digests(modules[a], modules[b]); order != 0) return order < 0;
        return a < b;
    });
    std::vector<same_code_group> groups;
    for (std::size_t i = 0; i < by_digest.size();) {
        std::size_t end = i + 1;
        while (end < by_digest.size() &&
               compare_digests(modules[by_digest[i]], modules[by_digest[end]]) == 0)
            ++end;
        if (end - i > 1)
            groups.push_back(
                {std::vector<std::uint32_t>(by_digest.begin() + static_cast<long>(i),
                                            by_digest.begin() + static_cast<long>(end))});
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
            group.differ = group.differ ||
                           compare_digests(table.modules()[run.first], table.modules()[i]) != 0;
        }
        std::sort(group.copies.begin(), group.copies.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return links.before(a, b); });
    }
    return groups;
}
