/*
 * Gives the arguments after the program's name as UTF-8, taken from the wide command line, with
 * argv as the fallback.
 */
#include "host/cli_system_host.hpp"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> cli_system_host::arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) {
        // Without the wide command line the narrow one is all there is.
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The length -1 makes the count include the final null: "abc" gives 4 bytes and a text of
        // 3. A failed conversion gives 0 and leaves an empty argument, so later ones keep their
        // places.
        std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
        if (bytes > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    // One block holds the pointers and their strings, so a single free ends both.
    LocalFree(wide);
    return arguments;
}
