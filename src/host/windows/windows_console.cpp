/*
 * Writes the program's output bytes and turns console or stream input into single key values for
 * the caller of next_key. That call first hands out a code left by the previous key, then picks a
 * handle and reads it as console events or plain bytes. Both readers wait through
 * wait_until_readable before they read, so a break request ends the wait as key_break. The control
 * handler at the end raises that request in the shared break flag.
 */
#include "host/windows/windows_console.hpp"

#include <windows.h>

#include "host/break_flag.hpp"
#include "host/dos_error.hpp"
#include "host/windows/handle_wait.hpp"
#include "host/windows/windows_files.hpp"

std::uint16_t windows_output::write_all(const char* bytes, std::size_t count) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return 6;
    while (count > 0) {
        // A DWORD holds 32 bits: a count of 0x100000000 would be cast to 0, so larger counts go
        // out in pieces of at most 0x40000000 bytes.
        DWORD piece = count < 0x40000000 ? static_cast<DWORD>(count) : 0x40000000;
        DWORD done = 0;
        if (!WriteFile(out, bytes, piece, &done, nullptr))
            return dos_error_of(static_cast<int>(GetLastError()));
        // A write that succeeds but takes nothing would otherwise repeat forever.
        if (done == 0) return 101;
        bytes += done;
        count -= done;
    }
    return 0;
}

windows_keys::~windows_keys() {
    if (console_ != nullptr) CloseHandle(console_);
}

// The standard handle is only borrowed; console_ holds nothing but a handle opened here, which the
// destructor closes.
void* windows_keys::key_handle() {
    if (!files_.standard_input_taken()) return GetStdHandle(STD_INPUT_HANDLE);
    if (!console_tried_) {
        // Set before the attempt, so a failed open is not repeated and later calls return null.
        console_tried_ = true;
        HANDLE console =
            CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        if (console != INVALID_HANDLE_VALUE && !GetConsoleMode(console, &mode)) {
            CloseHandle(console);
            console = INVALID_HANDLE_VALUE;
        }
        if (console != INVALID_HANDLE_VALUE) console_ = console;
    }
    return console_;
}

namespace {
bool is_modifier(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

// The second character of a two-character key, as the PC keyboard BIOS gives it: the scan code,
// except that the function keys with Shift, Ctrl or Alt have codes of their own.
int key_code_of(const KEY_EVENT_RECORD& key) {
    int scan = key.wVirtualScanCode & 0xFF;
    DWORD state = key.dwControlKeyState;
    int shift = 0;
    // Alt outranks Ctrl, and Ctrl outranks Shift, when several are held.
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED))
        shift = 3;
    else if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))
        shift = 2;
    else if (state & SHIFT_PRESSED)
        shift = 1;
    if (scan >= 59 && scan <= 68) { // F1 to F10
        constexpr int offsets[] = {0, 25, 35, 45};
        // F1 (59) gives 84 with Shift, 94 with Ctrl and 104 with Alt.
        return scan + offsets[shift];
    }
    if (scan == 87 || scan == 88) return 133 + (scan - 87) + 2 * shift; // F11, F12
    return scan;
}
} // namespace

int windows_keys::read_console_key(void* console) {
    for (;;) {
        wait_outcome waited = wait_until_readable(console);
        if (waited == wait_outcome::break_requested) return key_break;
        if (waited == wait_outcome::end_of_input) return key_end_of_input;
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputA(console, &record, 1, &got)) return key_end_of_input;
        if (got != 1 || record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) continue;
        // The cast keeps characters from 0x80 up at 128 to 255 instead of negative.
        int character = static_cast<unsigned char>(key.uChar.AsciiChar);
        // A key that gives a character gives it, with AltGr too (it is Ctrl and right Alt).
        if (character != 0) return character;
        // Kept for the next call of next_key: F1 gives 0 now and 59 then.
        pending_code_ = key_code_of(key);
        return 0;
    }
}

int windows_keys::read_byte(void* stream) {
    wait_outcome waited = wait_until_readable(stream);
    if (waited == wait_outcome::break_requested) return key_break;
    if (waited == wait_outcome::end_of_input) return key_end_of_input;
    unsigned char byte = 0;
    DWORD got = 0;
    if (ReadFile(stream, &byte, 1, &got, nullptr) && got == 1) return byte;
    return key_end_of_input;
}

int windows_keys::next_key() {
    if (pending_code_ >= 0) {
        int code = pending_code_;
        pending_code_ = -1;
        return code;
    }
    HANDLE input = key_handle();
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return key_end_of_input;
    if (is_console(input)) return read_console_key(input);
    return read_byte(input);
}

namespace {
BOOL WINAPI on_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    int none = 0;
    // Only a flag still at 0 is changed; a request already there stays.
    break_requested.compare_exchange_strong(none, break_asked);
    // TRUE stops the system's default handler, which would end the process.
    return TRUE;
}
} // namespace

void install_break_handler() {
    SetConsoleCtrlHandler(on_control, TRUE);
}
