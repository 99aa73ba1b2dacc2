/*
 * Joins a stage, which holds the target's reservation, to a buffered file that takes the bytes. A
 * successful open comes first, then writes, then one commit.
 */
#include "host/output_file.hpp"

#include "host/staged_output.hpp"

namespace {
class staged_output_file final : public output_file {
  public:
    std::optional<std::string> open(std::string_view target, bool sync) {
        stage_.set_sync(sync);
        return stage_.reserve_file(target, &file_);
    }
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        file_.write({bytes, count});
        // A piece under 65536 bytes may still sit in the buffer, so 0 doesn't prove it was
        // written; its failure can surface later.
        return file_.failure_code();
    }
    std::optional<std::string> commit() override {
        if (std::optional<std::string> failure = file_.close()) {
            stage_.discard();
            return failure;
        }
        return stage_.commit();
    }
    std::optional<std::string> write_failure() const override {
        if (file_.failure_code() == 0) return std::nullopt;
        return file_.failure_text();
    }

  private:
    // The file is closed before the stage removes its temporary.
    staged_output stage_;
    // Declared after stage_ because members are destroyed in reverse order.
    new_file file_;
};
} // namespace

std::unique_ptr<output_file> staged_output_files::open(std::string_view target, std::string& why) {
    auto file = std::make_unique<staged_output_file>();
    if (std::optional<std::string> failure = file->open(target, sync_)) {
        why = *failure;
        return nullptr;
    }
    return file;
}
