# Hardening of what the packages ship: the C library's checked variants of the string and memory
# functions where the compiler can see the buffer sizes (_FORTIFY_SOURCE, which needs optimisation),
# and every relocation resolved at start-up and then made read-only (RELRO with BIND_NOW).
#
#   rizizazi_hardening(target...)
#
# The compile options go on every target named (the program's code lives in its core library);
# the link options matter only on executables. Builds for the sanitizers and the fuzzer are left
# alone: their runtimes intercept the same functions, and they are debug builds without
# optimisation. The Windows build has neither option.
function(rizizazi_hardening)
    if(WIN32 OR RIZIZAZI_SANITIZE OR RIZIZAZI_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()
    # A toolchain that fortifies by default (Ubuntu's) would warn about the redefinition.
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE
            $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
        endif()
    endforeach()
endfunction()
