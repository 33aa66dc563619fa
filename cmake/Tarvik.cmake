# Helpers shared by the subsystem folders. Every folder collects its own
# sources, so adding a unit needs no edit of a CMake file.

# The exit code by which a test program says it skipped (tests/SkipExit.h).
set(TARVIK_SKIP_EXIT_CODE 77)

# tarvik_library(name DIR dir... LIBS ...): a static library of every .cpp in
# the folders (not recursive).
function(tarvik_library name)
  cmake_parse_arguments(ARG "" "" "DIR;LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  list(TRANSFORM ARG_DIR APPEND /*.cpp OUTPUT_VARIABLE cpp_globs)
  list(TRANSFORM ARG_DIR APPEND /*.h OUTPUT_VARIABLE hdr_globs)
  file(GLOB cpps CONFIGURE_DEPENDS ${cpp_globs})
  file(GLOB hdrs CONFIGURE_DEPENDS ${hdr_globs})
  if(cpps)
    add_library(${name} STATIC ${cpps} ${hdrs})
    # Every function and object in its own section: the batch program's link
    # drops what it never reaches, so it needs none of the window's libraries.
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
    set(scope PUBLIC)
  else()
    # Nothing to compile yet: an interface target keeps the dependents linking.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${ARG_LIBS})
endfunction()

# tarvik_gtest_registration(exe labels file): writes the CTest script `file`
# that registers each test of the GoogleTest program exe as a test of its own
# when CTest starts (cmake/GTestDiscover.cmake). A skip is the program's exit
# code alone (tests/SkipExit.h).
function(tarvik_gtest_registration exe labels file)
  set(env "QT_QPA_PLATFORM=offscreen;TARVIK_TEST_DIR=${CMAKE_CURRENT_SOURCE_DIR}")
  string(CONCAT script
    "set(GTEST_EXE [==[$<TARGET_FILE:${exe}>]==])\n"
    "set(GTEST_TESTS_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_tests.cmake]==])\n"
    "set(GTEST_ENVIRONMENT [==[${env}]==])\n"
    "set(GTEST_LABELS [==[${labels}]==])\n"
    "set(GTEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(GTEST_SKIP_EXIT_CODE ${TARVIK_SKIP_EXIT_CODE})\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/GTestDiscover.cmake]==])\n")
  file(GENERATE OUTPUT ${file} CONTENT "${script}")
endfunction()

# tarvik_gtests(dir LIBS ...): one GoogleTest executable per test_*.cpp in dir.
function(tarvik_gtests dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/test_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/support_*.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${dir}_${base})
    add_executable(${exe} ${src} ${support})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} tarvik_gtest_main)
    # test_Threads*.cpp also run under ThreadSanitizer (label "threads").
    set(labels ${dir})
    if(base MATCHES "^test_Threads")
      list(APPEND labels threads)
    endif()
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
    tarvik_gtest_registration(${exe} "${labels}" ${props})
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  endforeach()
endfunction()

# tarvik_qtests(dir LIBS ...): one Qt Test executable per tst_*.cpp in dir, run offscreen.
function(tarvik_qtests dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(exe ${dir}_${base})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} Qt6::Test)
    # QTEST_MAIN stands for the main of tests/QtTestMain.h: a skipped function
    # is reported by the exit code, and a question left unanswered fails.
    target_compile_options(${exe} PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/QtTestMain.h)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${dir}
                         SKIP_RETURN_CODE ${TARVIK_SKIP_EXIT_CODE})
  endforeach()
endfunction()
