#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/json_records.hpp"
#include "xref/xref_table.hpp"

// What every JSON document of the cross-reference writes of a module: its name, its file's path
// (as UTF-8 and, where it is not valid UTF-8, its bytes in hex; made once per file) and its entry's
// start, and its kind where it is asked for.
class xref_json_parts {
  public:
    explicit xref_json_parts(const xref_table& table);

    const std::string& path(std::uint32_t file) const { return paths_[file].utf8; }
    void name(json_writer& w, const module_name& n) const { w.name(n.view()); }
    void place_members(json_writer& w, const xref_module& m) const;
    void kind(json_writer& w, std::uint16_t work) const;
    // {"name", "path", "entry_start"}, and "kind" with `with_kind`.
    void module(json_writer& w, std::uint32_t module, bool with_kind = false) const;
    // The caller of a call: {"name", "path", "entry_start", "uses"}.
    void caller(json_writer& w, std::uint32_t call) const;
    // The module's code digest, as the catalog writes it.
    void digest(json_writer& w, std::uint32_t module) const;

  private:
    const xref_table& table_;
    std::vector<json_path> paths_;
};
