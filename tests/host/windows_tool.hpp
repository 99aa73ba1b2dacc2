#pragma once
// The built tool started as a process of its own under the Windows host, with the standard
// handles a test chooses: files of the current directory, pipes, or values that are no handles.
#include <string>
#include <windows.h>

namespace windows_tool {

struct process_result {
    DWORD status = 0;
    std::string output, errors;
};

// A standard handle given as `from_file` is a file of the current directory: standard input from
// "input", output to "output", errors to "errors".
inline const HANDLE from_file = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(1));

// The whole text of a file.
std::string file_text(const char* name);

// A handle of a file that a started process inherits.
HANDLE inheritable_file(const char* name, DWORD access, DWORD disposition);

// A pipe of which only the end `inherited` passes to a started process. `size` is the room the
// system is asked to give it (0: its own choice).
enum class pipe_end : unsigned char { reader, writer };
struct pipe_ends {
    HANDLE reader = nullptr, writer = nullptr;
};
pipe_ends make_pipe(pipe_end inherited, DWORD size = 0);

// A started tool: its process, and the files opened for it, closed once it has ended.
struct started {
    PROCESS_INFORMATION process{};
    HANDLE opened[3] = {nullptr, nullptr, nullptr};
    bool running = false;
};
started start(const std::string& arguments, HANDLE input, HANDLE output, HANDLE errors);
// Waits for the tool to end, at most a minute (after that it is ended with 999), and collects
// what it wrote into its files.
process_result finish(started& tool);

// Runs the tool in the current directory with `arguments` and waits for it to end.
process_result run(const std::string& arguments, HANDLE input, HANDLE output,
                   HANDLE errors = from_file);

} // namespace windows_tool
