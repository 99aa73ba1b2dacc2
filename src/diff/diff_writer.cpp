#include "diff/diff_writer.hpp"

#include "diff/diff_formats.hpp"

namespace {
class comparing_writer final : public diff_writer {
  public:
    comparing_writer(diff_format format, console_output& out)
        : layout_(format == diff_format::json ? make_diff_json(out) : make_diff_text(out)) {}

    void file(const catalog_file& f) override {
        if (files_ < 2) sides_[files_].path = std::string(f.path);
        ++files_;
    }
    void module(const catalog_file&, const catalog_module& m) override {
        if (files_ <= 2) sides_[files_ - 1].modules.push_back(m);
    }
    void file_end(const catalog_file&, const std::optional<catalog_error>& error) override {
        if (error) trouble_ = true;
    }
    void end() override {
        if (trouble_ || files_ != 2) return;
        const diff_side &old_side = sides_[0], &new_side = sides_[1];
        module_matching matching = match_modules(old_side.modules, new_side.modules);
        layout_->begin(old_side, new_side, matching);
        std::size_t changed = 0;
        for (const module_pair& pair : matching.matched) {
            module_changes changes;
            const catalog_module& a = old_side.modules[pair.old_index];
            const catalog_module& b = new_side.modules[pair.new_index];
            if (!compare_modules(a, b, changes)) continue;
            layout_->changed(a, b, changes);
            ++changed;
        }
        layout_->end(changed);
        differs_ = changed > 0 || !matching.added.empty() || !matching.removed.empty();
    }
    bool differs() const override { return differs_; }

  private:
    std::unique_ptr<diff_layout> layout_;
    diff_side sides_[2];
    int files_ = 0;
    bool trouble_ = false;
    bool differs_ = false;
};
} // namespace

std::unique_ptr<diff_writer> make_diff_writer(diff_format format, console_output& out) {
    return std::make_unique<comparing_writer>(format, out);
}
