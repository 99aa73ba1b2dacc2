# Run by CPack on its staging tree, before the package is made from it: compresses the manual
# pages and the changelog with gzip -9n (no name, no time stamp: the same bytes on every build).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$|/doc/rizizazi/changelog$")
foreach(file IN LISTS staged)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
    endif()
endforeach()
