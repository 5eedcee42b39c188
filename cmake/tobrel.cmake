# Helpers for the modules' CMakeLists.

# tobrel_engine_sources(PORTABLE a.cpp ... WIN32 b.cpp ...)
# Adds a module's sources to the engine library and its folder to the include path.
function(tobrel_engine_sources)
  cmake_parse_arguments(S "" "" "PORTABLE;WIN32" ${ARGN})
  target_sources(tobrel_engine PRIVATE ${S_PORTABLE})
  if(TOBREL_WIN32)
    target_sources(tobrel_engine PRIVATE ${S_WIN32})
  endif()
  target_include_directories(tobrel_engine PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# tobrel_test(name SOURCES ... [LIBS ...] [WIN32_ONLY] [TIMEOUT s] [LABELS ...]
#             [DISPLAY WxHxD])
# One GoogleTest program; in the win32 build CTest runs it under Wine.
# DISPLAY (win32 only) runs it on an X display and Wine server of its own at
# that desktop size (tools/run_on_display.sh), away from the windows of the
# tests running beside it.
# Tests find their fixtures through TOBREL_TEST_DATA (tests/data), a Unix path
# that testpaths::native (tests/support/test_paths.h) turns into the name a
# Windows program's file calls take, and may write into their own working
# directory.
function(tobrel_test name)
  cmake_parse_arguments(T "WIN32_ONLY;NO_MAIN" "TIMEOUT;DISPLAY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_WIN32_ONLY AND NOT TOBREL_WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE TOBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(wd ${CMAKE_CURRENT_BINARY_DIR}/${name}.wd)
  file(MAKE_DIRECTORY ${wd})
  if(T_DISPLAY AND TOBREL_WIN32)
    add_test(NAME ${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tools/run_on_display.sh ${T_DISPLAY}
                     $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${wd})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${wd})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
