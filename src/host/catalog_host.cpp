/*
 * Keeps the native parts behind a pointer; the references are bound through it, so parts_ must be
 * declared before them.
 */
#include "host/catalog_host.hpp"

#include "host/native_parts.hpp"

struct catalog_host::parts : native_parts {
    host_path_files files{dos_files};
};

catalog_host::catalog_host()
    : parts_(std::make_unique_for_overwrite<parts>()), files_(parts_->files),
      output_(parts_->output), keys_(parts_->keys), errors_(parts_->errors) {}
catalog_host::~catalog_host() = default;
