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
    // Ends the process with `status` once everything it had to say is written and the host is
    // gone. On POSIX the C library's exit handlers are not run: the program registers none, uses
    // no stdio stream and holds no static object whose destructor matters, and their run (the
    // stdio cleanup, the C++ runtime's destructors, the code pages they fault in) is a noticeable
    // part of a short run. A build with a leak checker ends through exit(), which runs the check.
    [[noreturn]] static void end_process(int status);

  private:
    struct parts;
    std::unique_ptr<parts> parts_;
};
