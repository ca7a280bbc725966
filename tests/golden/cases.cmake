# Golden end-to-end cases: the real program in an empty directory, answers
# on standard input, every byte it leaves compared. Included by the tests of
# every build; a cross build runs the program through its emulator (wine for
# Windows, node for WebAssembly).
file(GLOB TW_GOLDEN_CASES LIST_DIRECTORIES true ${CMAKE_CURRENT_LIST_DIR}/cases/*)
foreach(case_dir IN LISTS TW_GOLDEN_CASES)
  if(IS_DIRECTORY ${case_dir})
    get_filename_component(case_name ${case_dir} NAME)
    add_test(NAME golden.${case_name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tallyweave> -DCASE_DIR=${case_dir}
                     -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/golden/${case_name}
                     "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -P ${CMAKE_CURRENT_LIST_DIR}/run_case.cmake)
  endif()
endforeach()
