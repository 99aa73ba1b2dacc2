#pragma once
#include <cstdlib>

namespace fixture {

// Whether the tests run on the Windows host, for the few that depend on a POSIX rule.
#ifdef _WIN32
inline constexpr bool windows_host = true;
#else
inline constexpr bool windows_host = false;
#endif

// Sets the environment variable `name` to `value`, or removes it where `value` is null.
inline void set_environment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

} // namespace fixture
