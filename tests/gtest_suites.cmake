# Lists a test program's GoogleTest suites (run once under Wine, after each
# build of the program) and writes the CTest tests that run them: one test per
# suite, named FOLDER.SUITE, running that suite's cases in one process. A
# suite of more than MAX_CASES cases runs as several tests, FOLDER.SUITE.1of3
# and so on, each a share of its cases (GoogleTest's sharding), so that a long
# matrix spreads over the cores. Suites whose names end in "Alone" change what
# every Wine process shares: their tests run alone; every other test is told
# through BEVELKIT_SHARES_THE_DESKTOP that it runs beside others.
#
#   cmake -D EXE=... -D FOLDER=... -D OUT=... -D WINE_PREFIX=... -D MAX_CASES=... -D SUITE_RUN=...
#         [-D TRAP_FOLDER=... -D TRAP_RUN=...] -P gtest_suites.cmake
set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND wine "${EXE}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} lists no tests:\n${listing}")
endif()

set(script "")
# With TRAP_FOLDER (the trap build's folder) and TRAP_RUN (tests/trap/run_trapped.sh)
# every suite runs once more against the trap build, as trap.FOLDER.SUITE.
set(builds product)
if(DEFINED TRAP_FOLDER)
  list(APPEND builds trap)
  string(REPLACE "/" "\\" trapFolder "Z:${TRAP_FOLDER}")
endif()
foreach(suite IN LISTS suites)
  set(properties "TIMEOUT 300 FIXTURES_REQUIRED wine")
  # The prefix is named here, so that a bare ctest runs in it too.
  set(environment "WINEPREFIX=${WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  if(suite MATCHES "Alone$")
    string(APPEND properties " RUN_SERIAL TRUE")
  else()
    string(APPEND environment ";BEVELKIT_SHARES_THE_DESKTOP=1")
  endif()
  # Through run_suite.sh, which also fails a program that ends before
  # GoogleTest's summary, whatever its status.
  string(CONCAT run "[==[bash]==] [==[${SUITE_RUN}]==] [==[wine]==] [==[${EXE}]==] "
                    "[==[--gtest_filter=${suite}.*]==] [==[--gtest_brief=1]==]")
  math(EXPR shares "(${cases_${suite}} + ${MAX_CASES} - 1) / ${MAX_CASES}")
  foreach(build IN LISTS builds)
    if(build STREQUAL "trap")
      set(prefix "trap.")
      set(command "[==[bash]==] [==[${TRAP_RUN}]==] [==[${TRAP_FOLDER}]==] ${run}")
      set(extra ";BEVELKIT_PLUGIN_FOLDER=${trapFolder}")
    else()
      set(prefix "")
      set(command "${run}")
      set(extra "")
    endif()
    if(shares LESS_EQUAL 1)
      string(APPEND script "add_test([==[${prefix}${FOLDER}.${suite}]==] ${command})\n"
                           "set_tests_properties([==[${prefix}${FOLDER}.${suite}]==] PROPERTIES ${properties} "
                           "ENVIRONMENT [==[${environment}${extra}]==])\n")
    else()
      math(EXPR last "${shares} - 1")
      foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(name "${prefix}${FOLDER}.${suite}.${number}of${shares}")
        string(APPEND script "add_test([==[${name}]==] ${command})\n"
                             "set_tests_properties([==[${name}]==] PROPERTIES ${properties} "
                             "ENVIRONMENT [==[${environment}${extra};GTEST_TOTAL_SHARDS=${shares};"
                             "GTEST_SHARD_INDEX=${index}]==])\n")
      endforeach()
    endif()
  endforeach()
endforeach()
file(WRITE "${OUT}" "${script}")
