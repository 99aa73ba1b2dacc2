#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog_writer.hpp"

// Why a dataset cannot be written; `usage` when the target is in the way, not the system failing.
struct dataset_failure {
    std::string text;
    bool usage = false;
};

// A catalog written whole or not at all to a file or a folder: built under a temporary name beside
// the target from `open` on, and put in its place by `commit` once every file has been tried.
// Dropped without a commit, it leaves the target as it was and no temporary behind. With `sync`,
// the dataset reaches the disk before and after it is put in place.
class dataset_writer : public catalog_writer {
  public:
    virtual std::optional<dataset_failure> open(std::string_view target, bool sync) = 0;
    // None when the dataset is in place; else why not (the first failure of a write, if any).
    virtual std::optional<std::string> commit() = 0;
};

// One SQLite database of STRICT tables; where the build has no SQLite, `open` says so.
std::unique_ptr<dataset_writer> make_sqlite_database(std::string_view tool_version);
// A folder of CSV files, one per table, with the schema and the load scripts.
std::unique_ptr<dataset_writer> make_table_files(std::string_view tool_version);
