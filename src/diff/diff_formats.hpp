#pragma once
#include <string>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "diff/diff_entries.hpp"
#include "diff/diff_fields.hpp"
#include "diff/diff_match.hpp"
#include "diff/diff_trailing.hpp"
#include "diff/saved_modules.hpp"
#include "host/console.hpp"

// One side of a comparison: a file's name as given and its modules in file order, those of a
// library as its walk read them or those of a saved catalog as its document gave them, and what
// it knows of the file itself.
struct diff_side {
    std::string path;
    diff_entries walked;
    saved_modules saved;
    bool is_saved = false;
    file_facts file;
    const diff_modules& modules() const {
        if (is_saved) return saved;
        return walked;
    }
};

// A module that differs: its name (the new version's) and its two places.
struct changed_module {
    module_descriptor named;
    std::int64_t old_start = 0, new_start = 0;
};

// The layouts of a comparison. `begin` comes first, then every change in the new file's order,
// then `file_changed` where the files themselves differ, then `end`.
class diff_layout {
  public:
    virtual ~diff_layout() = default;
    virtual void begin(const diff_side& old_side, const diff_side& new_side,
                       const module_matching& matching) = 0;
    virtual void changed(const changed_module& which, const module_changes& changes) = 0;
    virtual void file_changed(const file_changes& changes) = 0;
    virtual void end(std::size_t changed_count) = 0;
};

std::unique_ptr<diff_layout> make_diff_json(console_output& out);
std::unique_ptr<diff_layout> make_diff_text(console_output& out);
