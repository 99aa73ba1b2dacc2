#pragma once
#include <memory>
#include <string_view>

#include "host/host_context.hpp"

// The host of a real process: its own file system, standard output and keyboard.
class system_host {
  public:
    system_host();
    ~system_host();
    host_context& context();
    // Readies the process before anything else runs: standard descriptors that were closed are
    // filled with stand-ins that fail as closed ones would (on Windows, standard handles that are
    // not open are made absent), and an interrupt from the keyboard becomes a break request.
    static void prepare_process();

  private:
    struct parts;
    std::unique_ptr<parts> parts_;
};
