# One ctest test per GoogleTest suite instead of one per test: each suite's tests run
# in one process. A test process starts its own Qt application, font set-up and
# home folder, and a sanitizer build's takes half a second to start and to check for
# leaks at its end, more than most of its tests take: the 1,800 tests run in about
# 500 processes, in a sixth less processor time in the ordinary build and in two
# fifths of it under the sanitizers. A suite's tests share a process as in a plain
# GoogleTest run; testmain.cpp gives each a fresh settings store.
#
# Used two ways:
#   - from tests/CMakeLists.txt, kanvel_add_suite_tests(<executable> <folder> <label>
#     <properties>...) adds a file that ctest reads before it runs: the suites are
#     listed from the built executable then, as gtest_discover_tests does for tests;
#   - by that file (this script included in ctest), kanvel_write_suite_tests(...)
#     lists the executable's suites of the folder and writes their add_test lines.
# A suite's ctest name is "<suite>.*", so the name patterns of scripts/test.sh
# ("Program\.", "^HostileInputsProgram\.") select suites as they select tests.

function(kanvel_add_suite_tests tests folder label)
  # A folder that adds its sources in several calls lists its suites once.
  get_property(added GLOBAL PROPERTY KANVEL_SUITE_FOLDERS)
  if("${tests}:${folder}" IN_LIST added)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KANVEL_SUITE_FOLDERS "${tests}:${folder}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${tests}_${label}_suites_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${tests}_${label}_suites.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/KanvelSuiteTests.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${tests}>\")
  if(NOT EXISTS \"${tests_file}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${tests}>\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"${script}\")
    kanvel_write_suite_tests([==[$<TARGET_FILE:${tests}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                             [==[${folder}]==] [==[${tests_file}]==] [==[${ARGN}]==])
  endif()
  include(\"${tests_file}\")
else()
  add_test(${tests}_NOT_BUILT ${tests}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Lists the tests of <folder> in <executable> (the test main's "folder=" filter) and
# writes one add_test per suite, with <properties> (a list of name-value pairs), into
# <tests_file>. A listing that fails is a failing test, not a silently empty folder.
function(kanvel_write_suite_tests executable working_dir folder tests_file properties)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${executable}" --gtest_list_tests "--gtest_filter=folder=${folder}"
                  WORKING_DIRECTORY "${working_dir}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "${executable} could not list the tests of ${folder}: ${errors}")
    file(WRITE "${tests_file}" "add_test([==[${folder}_LISTING_FAILED]==] \"${CMAKE_COMMAND}\" -E false)\n")
    return()
  endif()
  # The listing: a suite's name at the line start ("Suite." or "Prefix/Suite.", perhaps
  # followed by "  # TypeParam = ..."), then its tests indented by two blanks.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(filter_${suite} "")
    elseif(suite AND line MATCHES "^  ([^ ]+)$")
      if(filter_${suite})
        string(APPEND filter_${suite} ":")
      endif()
      string(APPEND filter_${suite} "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(content "")
  foreach(suite IN LISTS suites)
    if(NOT filter_${suite})
      continue()
    endif()
    string(APPEND content
           "add_test([==[${suite}.*]==] [==[${executable}]==] [==[--gtest_filter=${filter_${suite}}]==])\n"
           "set_tests_properties([==[${suite}.*]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] ${properties})\n")
  endforeach()
  file(WRITE "${tests_file}" "${content}")
endfunction()
