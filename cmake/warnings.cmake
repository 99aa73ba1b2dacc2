# Warnings are set per target, never for the whole directory tree: third-party code and the
# compiler's own probes stay out of them, and every target of ours gets the same set.
#
#   rizizazi_warnings(target...)
#
# With RIZIZAZI_WERROR (CI turns it on for g++ and clang) every warning of these targets is an
# error. It is off by default, so a newer compiler with new warnings still builds a release.
option(RIZIZAZI_WERROR "Treat compiler warnings as errors in the project's own targets" OFF)

set(rizizazi_warning_flags
    -Wall -Wextra -Wpedantic -Wcast-qual -Wformat=2 -Wundef
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast -Wextra-semi>
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wmissing-declarations -Wduplicated-cond -Wlogical-op>
    $<$<COMPILE_LANG_AND_ID:C,GNU>:-Wduplicated-cond -Wlogical-op>
    $<$<COMPILE_LANG_AND_ID:CXX,Clang>:-Wimplicit-fallthrough>
    # GCC 12 at -O3 takes the inlined copies of std::string's operator+ for overlapping ones.
    $<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
    $<$<COMPILE_LANG_AND_ID:C,Clang>:-Wimplicit-fallthrough>)

function(rizizazi_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE ${rizizazi_warning_flags})
        set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${RIZIZAZI_WERROR})
    endforeach()
endfunction()
