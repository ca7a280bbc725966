# Install rules and packages.
#
# Windows: a .zip whose folder holds tallyweave.exe, tallyweave-check.exe,
# the README and the sample tables, ready to unpack and double-click (or to
# drop tables on the check); nothing else to install.
# Linux: a .tar.gz and a .deb with both programs in bin/ and the README and
# sample tables in share/doc/tallyweave/.
#
# Both carry the offline page, tallyweave.html, when TW_WEB_PAGE names a
# built one (the wasm preset builds it; CI sets this): beside the program in
# the .zip, in share/tallyweave/ on Linux.
#
#   cmake --install <build> --prefix <dir>
#   cd <build> && cpack              (every package of the platform)

# The sample tables, but never a report that a trial run left beside them.
set(TW_EXAMPLE_TABLES FILES_MATCHING PATTERN "*.csv" PATTERN "*.TBL.csv" EXCLUDE)

set(TW_WEB_PAGE "" CACHE FILEPATH "A built tallyweave.html for the packages to carry")
# A page removed since (a cleaned build) leaves the packages without it.
if(TW_WEB_PAGE AND NOT EXISTS "${TW_WEB_PAGE}")
  message(WARNING "TW_WEB_PAGE names no file, the packages go without the page: ${TW_WEB_PAGE}")
  set(TW_WEB_PAGE "")
endif()

if(WIN32)
  install(TARGETS tallyweave tallyweave-check RUNTIME DESTINATION .)
  if(TW_WEB_PAGE)
    install(FILES ${TW_WEB_PAGE} DESTINATION . RENAME tallyweave.html)
  endif()
  install(FILES README.md DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples ${TW_EXAMPLE_TABLES})
  set(CPACK_GENERATOR ZIP)
else()
  set(TW_DOC_DIR share/doc/tallyweave)
  install(TARGETS tallyweave tallyweave-check RUNTIME DESTINATION bin)
  if(TW_WEB_PAGE)
    install(FILES ${TW_WEB_PAGE} DESTINATION share/tallyweave RENAME tallyweave.html)
  endif()
  install(FILES README.md DESTINATION ${TW_DOC_DIR})
  install(DIRECTORY examples/ DESTINATION ${TW_DOC_DIR}/examples ${TW_EXAMPLE_TABLES})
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
before the merge, where the report will not show what a file seems to say.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "TallyWeave maintainers <maintainers@users.noreply.c-seed-474d445a.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries the program links come from the system's own packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
