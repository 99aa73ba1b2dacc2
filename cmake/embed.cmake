# Files whose bytes are built into a target, each as a header made in the build tree:
#
#   rizizazi_embed(target file...)
#
# A file `dir/some_page.css` (relative to the calling directory) becomes the header
# `dir/some_page_css.hpp`, included as "dir/some_page_css.hpp", that defines
# `embedded::some_page_css`. Each header depends on its file and on the script that writes it, so
# an edit of either rebuilds what includes it.
set(rizizazi_embed_script ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(rizizazi_embed target)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    foreach(file IN LISTS ARGN)
        get_filename_component(folder ${file} DIRECTORY)
        get_filename_component(file_name ${file} NAME)
        string(MAKE_C_IDENTIFIER ${file_name} name)
        string(TOLOWER ${name} name)
        set(header ${root}/${folder}/${name}.hpp)
        add_custom_command(
            OUTPUT ${header}
            COMMAND ${CMAKE_COMMAND} -Dinput=${CMAKE_CURRENT_SOURCE_DIR}/${file} -Doutput=${header}
                    -Dname=${name} -P ${rizizazi_embed_script}
            DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${rizizazi_embed_script}
            COMMENT "Embedding ${file}"
            VERBATIM)
        target_sources(${target} PRIVATE ${header})
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
endfunction()
