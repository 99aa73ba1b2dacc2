/*
 * Runs the built tool as a child process with chosen standard handles and collects its exit status
 * and what it wrote. Starting fills a record with the process and the files opened for it;
 * finishing waits, closes them and reads the texts back, so each started record must be finished
 * once. The files input, output and errors are looked up in the current directory, and input must
 * exist before a start that asks for it.
 */
#include "windows_tool.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace windows_tool {
namespace {
// Builds on the directory of the running test program, so a test may change the current directory
// freely.
std::string tool_path() {
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    std::filesystem::path here = std::filesystem::path(std::string(module, length)).parent_path();
    return (here / RIZIZAZI_TOOL_FROM_TESTS).string();
}
} // namespace

// Binary mode keeps CR LF pairs and Ctrl-Z as written. A file that does not open gives an empty
// string.
std::string file_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The TRUE marks the handle as inheritable; without it the child could not use it.
HANDLE inheritable_file(const char* name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, 0,
                       nullptr);
}

pipe_ends make_pipe(pipe_end inherited, DWORD size) {
    pipe_ends ends;
    if (!CreatePipe(&ends.reader, &ends.writer, nullptr, size)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return ends;
    }
    // Only the child's end is inherited. If the child also held a copy of the other end, closing
    // it here would not end the pipe.
    SetHandleInformation(inherited == pipe_end::reader ? ends.reader : ends.writer,
                         HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return ends;
}

started start(const std::string& arguments, HANDLE input, HANDLE output, HANDLE errors) {
    started tool;
    // Only from_file is replaced by a new file; other values, even null or closed handles, go to
    // the child unchanged.
    if (input == from_file)
        input = tool.opened[0] = inheritable_file("input", GENERIC_READ, OPEN_EXISTING);
    if (output == from_file)
        output = tool.opened[1] = inheritable_file("output", GENERIC_WRITE, CREATE_ALWAYS);
    if (errors == from_file)
        errors = tool.opened[2] = inheritable_file("errors", GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOA start_info{};
    start_info.cb = sizeof start_info;
    start_info.dwFlags = STARTF_USESTDHANDLES;
    start_info.hStdInput = input;
    start_info.hStdOutput = output;
    start_info.hStdError = errors;
    std::string path = tool_path();
    // The quotes keep a path with spaces together as the first argument.
    std::string command = "\"" + path + "\" " + arguments;
    tool.running = CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &start_info, &tool.process) != 0;
    if (!tool.running) ADD_FAILURE() << "cannot start " << path << ": " << GetLastError();
    return tool;
}

process_result finish(started& tool) {
    process_result result;
    if (tool.running) {
        // A tool that hangs is ended after 60 seconds, so it cannot hold up the tests.
        if (WaitForSingleObject(tool.process.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(tool.process.hProcess, 999);
        GetExitCodeProcess(tool.process.hProcess, &result.status);
        CloseHandle(tool.process.hProcess);
        CloseHandle(tool.process.hThread);
        tool.running = false;
    }
    // The closed handles keep their values, since the lines below use them to tell which files
    // were made for this run.
    for (HANDLE& handle : tool.opened)
        if (handle != nullptr) CloseHandle(handle);
    if (tool.opened[1] != nullptr) result.output = file_text("output");
    if (tool.opened[2] != nullptr) result.errors = file_text("errors");
    return result;
}

process_result run(const std::string& arguments, HANDLE input, HANDLE output, HANDLE errors) {
    started tool = start(arguments, input, output, errors);
    return finish(tool);
}

} // namespace windows_tool
