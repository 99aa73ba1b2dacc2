#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace fixture {

// TZ set to `zone` for the life of the object, and the C library's local time with it. The Windows
// host takes its local time from the system, not from TZ: there the tests run with the system's
// zone and TZ both UTC, so a zone other than UTC only means something on POSIX.
class time_zone {
  public:
    explicit time_zone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        set(zone);
    }
    ~time_zone() { set(saved_ ? saved_->c_str() : nullptr); }
    time_zone(const time_zone&) = delete;
    time_zone& operator=(const time_zone&) = delete;

  private:
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }
    std::optional<std::string> saved_;
};

} // namespace fixture
