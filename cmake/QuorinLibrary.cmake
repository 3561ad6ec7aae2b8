# quorin_library(<name> [DEPENDS <targets>...])
#
# One static library per directory: every *.cpp beside the CMakeLists.txt.
# Tests live in tests/ beside the sources and become <name>_tests, run by CTest.
function(quorin_library name)
  cmake_parse_arguments(Q "" "" "DEPENDS;SOURCES;TEST_DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${Q_SOURCES})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Q_DEPENDS})
  quorin_tests(${name} ${Q_TEST_DEPENDS})
endfunction()

# quorin_tests(<library> [extra libraries...])
function(quorin_tests name)
  if(NOT QUORIN_BUILD_TESTS)
    return()
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(QUORIN_TSAN)
    # ThreadSanitizer's runtime defines the global operator new itself; a
    # test file that replaces it to watch allocations cannot link beside it,
    # so its tests stay out of that build (every other build runs them).
    foreach(src IN LISTS tsrcs)
      file(STRINGS ${src} replaces REGEX "^[ \t]*void\\*[ \t]+operator[ \t]+new[ \t]*\\(")
      if(replaces)
        list(REMOVE_ITEM tsrcs ${src})
      endif()
    endforeach()
  endif()
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE
    QUORIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Labelled by library, for runs of a few libraries' tests alone.
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C.UTF-8" LABELS ${name})
endfunction()
