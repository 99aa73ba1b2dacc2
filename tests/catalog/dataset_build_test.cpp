// The dataset formats in-process, on every build: the folder of tables everywhere, the SQLite
// database where the build has SQLite and, where it has not, a refusal that leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalog_harness.hpp"
#include "run_in_process.hpp"

namespace {
namespace fs = std::filesystem;

TEST(dataset_build, the_tables_are_a_whole_folder) {
    fixture::temp_dir dir;
    dir.write("empty.p22", std::string());
    catalog_fixture::cli_run done = catalog_fixture::run_cli(
        {"--format=tables", "--output=tables", "empty.p22", "missing.p22"});
    EXPECT_EQ(done.status, 2); // a file that cannot be opened, and a row of its own
    EXPECT_EQ(done.out, "");
    for (const char* name :
         {"files.csv", "modules.csv", "params.csv", "externals.csv", "warnings.csv", "meta.csv",
          "schema.sql", "load_sqlite.sql", "load_duckdb.sql"})
        EXPECT_TRUE(fs::exists(dir.path() / "tables" / name)) << name;
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        entries += entry.is_directory() || entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2u); // the library and the folder: no temporary left
}

TEST(dataset_build, the_database_or_a_refusal_that_leaves_nothing) {
    fixture::temp_dir dir;
    dir.write("empty.p22", std::string());
    catalog_fixture::cli_run done =
        catalog_fixture::run_cli({"--format=sqlite", "-o", "catalog.db", "empty.p22"});
    EXPECT_EQ(done.out, "");
    if (RIZIZAZI_HAS_SQLITE) {
        EXPECT_EQ(done.status, 0);
        EXPECT_TRUE(fs::exists(dir.path() / "catalog.db"));
    } else {
        EXPECT_EQ(done.status, 2);
        EXPECT_EQ(done.err, "rizizazi: catalog.db: this build has no SQLite; --format=tables "
                            "writes the same tables\n");
        EXPECT_FALSE(fs::exists(dir.path() / "catalog.db"));
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, RIZIZAZI_HAS_SQLITE ? 2u : 1u);
}
} // namespace
