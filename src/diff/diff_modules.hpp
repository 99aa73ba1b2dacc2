#pragma once
#include <cstddef>
#include <cstdint>

#include "library/module_descriptor.hpp"

// The modules of one side of a comparison as the matching and the module lists see them: how
// many, and each one's name (its descriptor, of which a saved catalog's side fills only the name
// and whether it is a SUM entry) and entry start.
class diff_modules {
  public:
    virtual ~diff_modules() = default;
    virtual std::size_t size() const = 0;
    virtual module_descriptor descriptor(std::size_t index) const = 0;
    virtual std::int64_t entry_start(std::size_t index) const = 0;
};
