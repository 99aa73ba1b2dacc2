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
    // One line on standard error, outside the report.
    void report_on_standard_error(std::string_view line);
    // Turns an interrupt from the keyboard into a break request.
    static void install_break_handler();

  private:
    struct parts;
    std::unique_ptr<parts> parts_;
};
