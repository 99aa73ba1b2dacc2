# What the install tree and the packages carry beside the program and its manual page, and the
# packages themselves: a .deb that lintian passes, and a .tar.gz.
#
# The install tree keeps the manual page and the changelog as they are; the packages carry them
# compressed (gzip -9n, no name or time in the header, so a rebuild gives the same bytes), as
# Debian's own packages do.

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The JSON Schemas of the catalog, the cross-reference and the comparison (each at its current
# version and version 1), and of the answers of --why and --if-removed, for the programs that read
# them.
install(FILES docs/catalog.schema.json docs/catalog-v1.schema.json docs/xref.schema.json
              docs/xref-v1.schema.json docs/diff.schema.json docs/diff-v1.schema.json
              docs/why.schema.json docs/impact.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/rizizazi.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME rizizazi)

# The changelog's latest entry names the version the package is built as.
file(STRINGS packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^rizizazi \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with \"${changelog_top}\", not with an entry "
                        "for version ${PROJECT_VERSION}: add one")
endif()

set(CPACK_PACKAGE_NAME rizizazi)
set(CPACK_PACKAGE_VENDOR "rizizazi developers")
set(CPACK_PACKAGE_CONTACT "rizizazi developers <maintainers@rizizazi.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalog listings of MQ7410 object libraries and image files")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the machine that builds them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress_package_docs.cmake)
include(CPack)
