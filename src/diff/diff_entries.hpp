#pragma once
#include "diff/block_arena.hpp"
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "catalog/catalog_walk.hpp"
#include "diff/diff_modules.hpp"
#include "diff/warning_lists.hpp"

// The modules of one side of a comparison, each packed into the bytes that decode back to it:
// the descriptor (only its first five words where the rest is as the reader leaves a SUM
// entry), the object stamp, the code digest (none where the code area is empty), the entry
// digest, the parameter list, the externals records in file order, the tail count and the
// warnings (or the number of its list in a shared table). A 12-byte name padded with '#' is packed
// as its bytes before the padding; the length of a record and its entry start lead it as
// variable-length numbers. Records lie in blocks that never move, so a side grows without a second
// copy of what it holds and is indexed by one pointer a record, and two records are the same module
// but for its place exactly when their bytes behind the entry start are equal.
class diff_entries final : public diff_modules {
  public:
    // The table of warning lists this side shares with the other side of its comparison; without
    // one, each record holds its own list.
    void share_warnings(warning_lists& lists) { lists_ = &lists; }
    void add(const catalog_module& m);
    std::size_t size() const override { return records_.size(); }
    // The module as the walk read it (nr: its place in the file, from 1).
    void load(std::size_t index, catalog_module& into) const;
    // The bytes that stand for everything but the module's place.
    std::span<const unsigned char> body(std::size_t index) const;
    std::int64_t entry_start(std::size_t index) const override;
    // The descriptor alone, which the matching and the module lists need.
    module_descriptor descriptor(std::size_t index) const override;

  private:
    block_arena arena_;
    std::deque<const unsigned char*> records_;
    warning_lists* lists_ = nullptr;
    std::vector<unsigned char> scratch_, head_scratch_, list_scratch_;
};
