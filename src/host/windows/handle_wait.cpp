#include "host/windows/handle_wait.hpp"

namespace {
// How long a wait sleeps between two looks at the break flag.
constexpr DWORD break_poll_ms = 50;
// How long a read that Ctrl-C ended waits for the handler to set the flag.
constexpr int break_grace_polls = 10;

stream_look look_at_console(HANDLE console) {
    DWORD ready = WaitForSingleObject(console, break_poll_ms);
    if (ready == WAIT_OBJECT_0) return stream_look::read_now;
    return ready == WAIT_TIMEOUT ? stream_look::nothing_yet : stream_look::ended;
}

stream_look look_into_pipe(HANDLE pipe) {
    DWORD available = 0;
    if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
        return available > 0 ? stream_look::read_now : stream_look::nothing_yet;
    return GetLastError() == ERROR_BROKEN_PIPE ? stream_look::ended : stream_look::read_now;
}
} // namespace

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

wait_outcome wait_until_readable(HANDLE handle) {
    if (is_console(handle))
        // The wait for the console's handle is itself the pause between two looks.
        return wait_for_input([handle] { return look_at_console(handle); }, [] {});
    if (GetFileType(handle) == FILE_TYPE_PIPE)
        return wait_for_input([handle] { return look_into_pipe(handle); },
                              [] { Sleep(break_poll_ms); });
    return wait_for_input([] { return stream_look::read_now; }, [] {});
}

bool break_follows() {
    for (int poll = 0; poll < break_grace_polls; ++poll) {
        if (break_requested.load()) return true;
        Sleep(break_poll_ms);
    }
    return break_requested.load();
}
