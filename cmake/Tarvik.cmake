# Helpers shared by the subsystem folders. Every folder collects its own
# sources, so adding a unit needs no edit of a CMake file.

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
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST)
    # The discovered tests get their properties from a script that CTest
    # reads after the discovery: list values (the environment, the labels)
    # passed through gtest_discover_tests lose their grouping in CMake 3.25.
    # test_Threads*.cpp also run under ThreadSanitizer (label "threads").
    set(labels ${dir})
    if(base MATCHES "^test_Threads")
      list(APPEND labels threads)
    endif()
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake)
    file(WRITE ${props}
      "foreach(t IN LISTS ${exe}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT\n"
      "    \"QT_QPA_PLATFORM=offscreen;TARVIK_TEST_DIR=${CMAKE_CURRENT_SOURCE_DIR}\"\n"
      "    LABELS \"${labels}\")\n"
      "endforeach()\n")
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
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${dir})
  endforeach()
endfunction()
