#include "diff/diff_writer.hpp"

#include <algorithm>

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
        if (files_ <= 2) sides_[files_ - 1].modules.add(m);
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
        catalog_module a, b;
        module_changes changes;
        for (const module_pair& pair : matching.matched) {
            // The packed records are equal exactly when the modules are, but for their places.
            std::span<const unsigned char> x = old_side.modules.body(pair.old_index),
                                           y = new_side.modules.body(pair.new_index);
            if (x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin())) continue;
            old_side.modules.load(pair.old_index, a);
            new_side.modules.load(pair.new_index, b);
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
