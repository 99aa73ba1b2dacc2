# Run at build time (cmake -P): writes a C++ header that holds one file's bytes, so a text that
# ships inside the program (the cross-reference page's HTML, CSS and script) is kept as a file of
# its own and edited as one.
#
#   cmake -Dinput=<file> -Doutput=<header> -Dname=<identifier> -P embed_file.cmake
#
# The header defines `embedded::<name>`, a std::string_view of the file's bytes, exactly as they
# are: the bytes are written as character literals, so no content (a quote, a backslash, a byte
# above 127, a NUL) needs escaping.
foreach(argument input output name)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "embed_file.cmake: -D${argument}=... is needed")
    endif()
endforeach()
if(NOT name MATCHES "^[a-z_][a-z0-9_]*$")
    message(FATAL_ERROR "embed_file.cmake: '${name}' is not a lower-case identifier")
endif()

file(READ "${input}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes to a line (CMake's expressions have no counted repeat).
string(REPEAT "'\\\\x[0-9a-f][0-9a-f]'," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${input}" NAME)

set(text "// Made at build time from ${source_name} by cmake/embed_file.cmake: edit that file.
#pragma once

#include <string_view>

namespace embedded {
inline constexpr char ${name}_bytes[] = {
    ${bytes}'\\0'};
inline constexpr std::string_view ${name}{${name}_bytes, sizeof ${name}_bytes - 1};
} // namespace embedded
")
file(WRITE "${output}" "${text}")
