#include "catalog/dataset_writer.hpp"

namespace {
// A build without SQLite: the format is known, and says at once that this build cannot write it.
class no_sqlite final : public dataset_writer {
  public:
    std::optional<dataset_failure> open(std::string_view, bool) override {
        return dataset_failure{"this build has no SQLite; --format=tables writes the same tables"};
    }
    std::optional<std::string> commit() override { return std::string("no SQLite"); }
    void file(const catalog_file&) override {}
    void module(const catalog_file&, const catalog_module&) override {}
    void file_end(const catalog_file&, const std::optional<catalog_error>&) override {}
};
} // namespace

std::unique_ptr<dataset_writer> make_sqlite_database(std::string_view) {
    return std::make_unique<no_sqlite>();
}
