# Install rules and packages.
#
# Windows: a .zip whose folder holds tallyweave.exe, tallyweave-check.exe,
# the README, the licence and the sample tables, ready to unpack and
# double-click (or to drop tables on the check); nothing else to install.
# Linux: a .tar.gz and a .deb with both programs in bin/, their manual pages
# in share/man/man1/, and the README and sample tables in
# share/doc/tallyweave/.
# The .tar.gz has the licence beside the README; the .deb has it as the
# Debian copyright file, with a Debian changelog and lintian's overrides.
#
# Every package carries the offline page, tallyweave.html, which
# TW_WEB_PAGE names (the wasm preset builds it): beside the program in the
# .zip, in share/tallyweave/ on Linux, so that the .deb always installs it
# at /usr/share/tallyweave/tallyweave.html. cpack refuses to pack without
# it; tools/dist.sh builds the page and every package.
#
#   cmake --install <build> --prefix <dir>   (the page only when named)
#   cd <build> && cpack              (every package of the platform)
#
# Each package takes the component "program" and one of its own: "licence"
# (the archives) or "debian" (the .deb, left out of a plain cmake --install);
# cmake/cpack_per_generator.cmake.in picks them.

# The sample tables, but never a report that a trial run left beside them.
set(TW_EXAMPLE_TABLES FILES_MATCHING PATTERN "*.csv" PATTERN "*.TBL.csv" EXCLUDE)
# Packages get the usual modes whatever the umask of the machine that builds
# them: rwxr-xr-x for folders and the program, rw-r--r-- for the rest.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TW_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(TW_WEB_PAGE "" CACHE FILEPATH "A built tallyweave.html for the packages to carry")
# A page removed since (a cleaned build) leaves the packages without it.
if(TW_WEB_PAGE AND NOT EXISTS "${TW_WEB_PAGE}")
  message(WARNING "TW_WEB_PAGE names no file, the packages go without the page: ${TW_WEB_PAGE}")
  set(TW_WEB_PAGE "")
endif()

if(WIN32)
  install(TARGETS tallyweave tallyweave-check RUNTIME DESTINATION . COMPONENT program)
  if(TW_WEB_PAGE)
    install(FILES ${TW_WEB_PAGE} DESTINATION . RENAME tallyweave.html
            PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT program)
  endif()
  install(FILES README.md DESTINATION . PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT program)
  install(DIRECTORY examples/ DESTINATION examples FILE_PERMISSIONS ${TW_FILE_PERMISSIONS}
          COMPONENT program ${TW_EXAMPLE_TABLES})
  # A name Windows opens with a double-click.
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt PERMISSIONS ${TW_FILE_PERMISSIONS}
          COMPONENT licence)
  set(CPACK_GENERATOR ZIP)
else()
  set(TW_DOC_DIR share/doc/tallyweave)
  install(TARGETS tallyweave tallyweave-check RUNTIME DESTINATION bin COMPONENT program)
  if(TW_WEB_PAGE)
    install(FILES ${TW_WEB_PAGE} DESTINATION share/tallyweave RENAME tallyweave.html
            PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT program)
  endif()
  install(FILES README.md DESTINATION ${TW_DOC_DIR} PERMISSIONS ${TW_FILE_PERMISSIONS}
          COMPONENT program)
  install(DIRECTORY examples/ DESTINATION ${TW_DOC_DIR}/examples
          FILE_PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT program ${TW_EXAMPLE_TABLES})
  install(FILES LICENSE DESTINATION ${TW_DOC_DIR} PERMISSIONS ${TW_FILE_PERMISSIONS}
          COMPONENT licence)

  # The manual page and the changelog are installed compressed, as Debian
  # has them; -n leaves the name and time out, so the bytes do not change
  # from build to build.
  set(TW_GZIPPED)
  foreach(source_and_name IN ITEMS "packaging/tallyweave.1|tallyweave.1"
                                   "packaging/tallyweave-check.1|tallyweave-check.1"
                                   "packaging/changelog|changelog")
    string(REPLACE "|" ";" source_and_name "${source_and_name}")
    list(GET source_and_name 0 source)
    list(GET source_and_name 1 name)
    set(copy ${PROJECT_BINARY_DIR}/packaging/${name})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
      COMMAND gzip -9nf ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND TW_GZIPPED ${copy}.gz)
  endforeach()
  add_custom_target(tallyweave_docs ALL DEPENDS ${TW_GZIPPED})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/tallyweave.1.gz
                ${PROJECT_BINARY_DIR}/packaging/tallyweave-check.1.gz DESTINATION share/man/man1
          PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT program)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${TW_DOC_DIR} PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT debian
          EXCLUDE_FROM_ALL)
  # lintian's overrides, each with its reason.
  install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides
          RENAME tallyweave PERMISSIONS ${TW_FILE_PERMISSIONS} COMPONENT debian
          EXCLUDE_FROM_ALL)
  set(CPACK_GENERATOR TGZ DEB)
endif()

set(CPACK_PACKAGE_NAME tallyweave)
set(CPACK_PACKAGE_VENDOR "TallyWeave maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Merges the score lists of up to four examinations into one report")
# The .deb shows the summary as its synopsis and this as its long text.
set(CPACK_PACKAGE_DESCRIPTION
    "TallyWeave is a console program for staff who collate examination results.
It asks for the score tables of up to four examinations (comma-separated files
of exam number, name, individual code and score), matches examinees by name
and individual code, and writes one comma-separated report with a row per
examinee. Its texts and reports are Shift_JIS (code page 932). A second
program, tallyweave-check, reads the same tables by the same rules and says,
before the merge, where the report will not show what a file seems to say.
The manual pages quote the programs' Japanese texts, which only a UTF-8 locale
shows: on a minimal system, read them with LC_ALL=C.UTF-8 man tallyweave.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_per_generator.cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_per_generator.cmake.in
               ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "TallyWeave maintainers <maintainers@users.noreply.c-seed-474d445a.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# A Release build links both programs statically (CMakeLists.txt), so its
# package needs no shared library and declares no dependency. Any other
# build links the system's C and C++ libraries, which its package then
# names.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# The control files (md5sums) with the modes dpkg expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
