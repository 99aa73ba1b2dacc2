#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_writer.hpp"

// The cross-reference as a writer of the catalog walk: it keeps what it needs of every module of
// every file, and writes the whole report at the end, when every name is known. The same table
// answers the link's questions: why a module is needed, and what removing some would break.
enum class xref_format : std::uint8_t { text, json, dot, html };
enum class xref_question : std::uint8_t { xref, why, if_removed };

struct xref_request {
    xref_question question = xref_question::xref;
    xref_format format = xref_format::text;
    std::vector<std::string> roots;   // the names whose winners are the roots; none: the PROGRAMs
    std::string why_name;             // why
    std::vector<std::string> removed; // if_removed
    std::optional<std::string> focus; // the graph around this module only
    std::uint32_t depth = 2;          // how many calls out from it
};

// What the run found, once end() has written it.
struct xref_outcome {
    bool finished = false;
    bool any_unresolved = false;        // some name called in the set is defined nowhere in it
    std::optional<std::string> unknown; // a name the options give that no module has, as said
    std::optional<std::string> remark;  // a line for standard error that ends nothing
    bool answer_fails = false; // why: no chain (or no such name); if_removed: something breaks
};

class xref_writer : public catalog_writer {
  public:
    virtual const xref_outcome& outcome() const = 0;
    // After end(): whether some name called in the set is defined nowhere in it.
    bool any_unresolved() const { return outcome().any_unresolved; }
};

std::unique_ptr<xref_writer> make_xref_writer(const xref_request& request, console_output& out);
