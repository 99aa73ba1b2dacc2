#include "xref/xref_why.hpp"

#include <algorithm>

namespace {
// The modules a module's calls resolve to, each once, in search order.
void callees_of(const xref_links& links, std::uint32_t module, std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::uint32_t call : links.table().calls_of(module))
        if (std::uint32_t target = links.target_of(call); target != xref_links::none)
            out.push_back(target);
    std::sort(out.begin(), out.end(),
              [&](std::uint32_t a, std::uint32_t b) { return links.before(a, b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
} // namespace

why_chain why_needed(const xref_links& links, const std::vector<std::uint32_t>& roots,
                     std::string_view name) {
    why_chain chain;
    std::uint32_t run = defined_run_named(links.table(), name);
    if (run == xref_table::none) return chain;
    chain.defined = true;
    std::uint32_t target = links.winner(run);
    if (target == xref_links::none) return chain;

    // Breadth first from every root at once, the roots in search order and each module's callees
    // in search order: the first module to reach another is on the chain the order prefers.
    constexpr std::uint32_t unseen = 0xFFFFFFFF, start = 0xFFFFFFFE;
    std::vector<std::uint32_t> came_from(links.table().modules().size(), unseen);
    std::vector<std::uint32_t> queue, callees;
    for (std::uint32_t root : roots) {
        if (came_from[root] != unseen) continue;
        came_from[root] = start;
        queue.push_back(root);
    }
    for (std::size_t at = 0; at < queue.size() && came_from[target] == unseen; ++at) {
        callees_of(links, queue[at], callees);
        for (std::uint32_t next : callees) {
            if (came_from[next] != unseen) continue;
            came_from[next] = queue[at];
            queue.push_back(next);
        }
    }
    if (came_from[target] == unseen) return chain;
    for (std::uint32_t m = target; m != start; m = came_from[m])
        chain.modules.push_back(m);
    std::reverse(chain.modules.begin(), chain.modules.end());
    return chain;
}
