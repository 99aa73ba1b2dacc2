#pragma once
#include <string>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "diff/diff_entries.hpp"
#include "diff/diff_fields.hpp"
#include "diff/diff_match.hpp"
#include "host/console.hpp"

// One side of a comparison: a file's name as given and its modules in file order.
struct diff_side {
    std::string path;
    diff_entries modules;
};

// The layouts of a comparison. `begin` comes first, then every change in the new file's order,
// then `end`.
class diff_layout {
  public:
    virtual ~diff_layout() = default;
    virtual void begin(const diff_side& old_side, const diff_side& new_side,
                       const module_matching& matching) = 0;
    virtual void changed(const catalog_module& old_module, const catalog_module& new_module,
                         const module_changes& changes) = 0;
    virtual void end(std::size_t changed_count) = 0;
};

std::unique_ptr<diff_layout> make_diff_json(console_output& out);
std::unique_ptr<diff_layout> make_diff_text(console_output& out);
