#include <array>
#include <optional>
#include <sqlite3.h>
#include <string>

#include "catalog/dataset_sql.hpp"
#include "catalog/dataset_tables.hpp"
#include "catalog/dataset_writer.hpp"
#include "catalog/sqlite_temp_beside.hpp"
#include "host/staged_output.hpp"
#include "text/format.hpp"

namespace {
// The database is built in one transaction with no journal: a failed build is thrown away whole,
// so nothing needs rolling back on disk. The indexes are made once the rows are in. The lock is
// held from the first write until the database is closed, after it is in place, so that nobody
// opens the new file while the old one's journal or WAL is still beside it.
constexpr const char* build_settings = "PRAGMA journal_mode = OFF;"
                                       "PRAGMA locking_mode = EXCLUSIVE;"
                                       "PRAGMA synchronous = OFF;"
                                       "PRAGMA cache_size = -8192;"
                                       "PRAGMA foreign_keys = OFF;";
// How long a writer of the old database is waited for.
constexpr int old_writer_wait_ms = 10000;

class sqlite_database final : public dataset_writer, private table_sink {
  public:
    explicit sqlite_database(std::string_view tool_version)
        : tool_version_(tool_version), layout_(make_dataset_layout()), rows_(layout_, *this) {}
    ~sqlite_database() override { close(); }

    std::optional<dataset_failure> open(std::string_view target, bool sync) override {
        target_ = target;
        stage_.set_sync(sync);
        if (auto why = stage_.reserve_file(target)) return dataset_failure{*why};
        // The index builds' sorts spill beside the database, on the disk it fills.
        beside_.emplace(stage_.scratch_prefix());
        if (sqlite3_open_v2(stage_.temporary().c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                            beside_->vfs_name()) != SQLITE_OK)
            return dataset_failure{database_error()};
        std::string schema = create_tables(layout_, sql_dialect::sqlite_strict);
        if (!run(build_settings) || !run(schema.c_str()) || !run("BEGIN;"))
            return dataset_failure{*failure_};
        for (const dataset_table& t : layout_.tables) {
            std::string sql = "INSERT INTO \"" + std::string(t.name) + "\" VALUES (";
            for (std::size_t i = 0; i < t.columns.size(); ++i)
                sql += i ? ",?" : "?";
            sql += ")";
            sqlite3_stmt*& insert = inserts_[static_cast<std::size_t>(t.id)];
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &insert,
                                   nullptr) != SQLITE_OK)
                return dataset_failure{database_error()};
        }
        rows_.meta_rows(tool_version_);
        if (failure_) return dataset_failure{*failure_};
        return std::nullopt;
    }
    // The old database's journal, WAL and WAL index belong to it: once the new file is in place
    // they are removed, or the next open would apply them to the new file. A reader that still
    // holds the old file keeps its open WAL and reads the old data until it closes.
    std::optional<std::string> commit() override {
        if (!failure_) {
            std::string tail = create_indexes() + create_views() + "COMMIT;";
            run(tail.c_str());
        }
        if (!failure_) settle_old_journal();
        if (failure_ || !renames_open_files()) close();
        if (failure_) {
            stage_.discard();
            return failure_;
        }
        std::optional<std::string> failure = stage_.commit({"-journal", "-wal", "-shm"});
        close();
        return failure;
    }

    void file(const catalog_file& f) override { rows_.file(f); }
    void module(const catalog_file& f, const catalog_module& m) override {
        if (!failure_) rows_.module(f, m);
    }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        if (!failure_) rows_.file_end(f, error);
    }

  private:
    // A journal beside the old database is rolled back into it, as its next reader would do, so
    // that whoever still holds the old file reads it whole. A writer in the middle of a
    // transaction is waited for a while; one that goes on longer keeps its database, and the run
    // fails. An old file that is not a database, or cannot be opened, has nothing to roll back.
    void settle_old_journal() {
        if (!companion_present(target_, "-journal")) return;
        sqlite3* old = nullptr;
        if (sqlite3_open_v2(target_.c_str(), &old,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(old, old_writer_wait_ms);
            if (sqlite3_exec(old, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) ==
                SQLITE_BUSY)
                failure_ = "the old database is being written: " + std::string(sqlite3_errmsg(old));
        }
        sqlite3_close(old);
    }
    std::string database_error() {
        return failure_.emplace(db_ ? sqlite3_errmsg(db_) : "out of memory");
    }
    bool run(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        failure_ = message ? std::string(message) : std::string(sqlite3_errmsg(db_));
        sqlite3_free(message);
        return false;
    }
    void close() {
        for (sqlite3_stmt*& insert : inserts_) {
            sqlite3_finalize(insert);
            insert = nullptr;
        }
        if (db_ && sqlite3_close(db_) != SQLITE_OK && !failure_) database_error();
        db_ = nullptr;
    }

    // A cell in its column's type: a number in a text column (a kind without a name) as its
    // decimal digits. The texts live until the row is stepped.
    void bind(sqlite3_stmt* insert, int at, const table_row& row, const table_cell& cell,
              column_type type) {
        bool text_column = type != column_type::integer && type != column_type::bigint;
        switch (cell.what) {
        case table_cell::kind::integer:
            if (text_column) {
                // The digits are gone before the row is stepped, so SQLITE_TRANSIENT makes SQLite
                // take its own copy; 42 is bound as the text "42".
                short_text digits = int_text(cell.number);
                sqlite3_bind_text(insert, at, digits.view().data(),
                                  static_cast<int>(digits.view().size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(insert, at, cell.number);
            }
            return;
        case table_cell::kind::text: {
            std::string_view text = row.text_of(cell);
            sqlite3_bind_text(insert, at, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
            return;
        }
        case table_cell::kind::null:
            break;
        }
        // Bound explicitly because sqlite3_reset keeps old bindings: the previous row's value
        // would otherwise be inserted again.
        sqlite3_bind_null(insert, at);
    }
    void row(table_id table, const table_row& cells) override {
        if (failure_) return;
        sqlite3_stmt* insert = inserts_[static_cast<std::size_t>(table)];
        const dataset_table& t = layout_[table];
        std::span<const table_cell> all = cells.cells();
        // Cells count from 0 but SQLite's parameters from 1, so cell 0 fills parameter 1.
        for (std::size_t i = 0; i < all.size(); ++i)
            bind(insert, static_cast<int>(i + 1), cells, all[i], t.columns[i].type);
        // The error text is read before the reset, which readies the statement for the table's
        // next row.
        if (sqlite3_step(insert) != SQLITE_DONE) database_error();
        sqlite3_reset(insert);
    }

    // Declared first, so that it is dropped last: the database closes before its file goes.
    staged_output stage_;
    std::string target_;
    std::optional<sqlite_temp_beside> beside_;
    sqlite3* db_ = nullptr;
    // Indexed by table_id; null until open() prepares the statement.
    std::array<sqlite3_stmt*, table_count> inserts_{};
    std::optional<std::string> failure_;
    std::string tool_version_;
    // Must stay above rows_, whose constructor is given the finished layout.
    dataset_layout layout_;
    dataset_rows rows_;
};
} // namespace

std::unique_ptr<dataset_writer> make_sqlite_database(std::string_view tool_version) {
    return std::make_unique<sqlite_database>(tool_version);
}
