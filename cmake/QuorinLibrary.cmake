include(${CMAKE_CURRENT_LIST_DIR}/CheckLinks.cmake)

# quorin_library(<name> [FOLDERS <dirs>...] [DEPENDS <targets>...])
#
# One static library per layer: every *.cpp beside the CMakeLists.txt, or in
# each of FOLDERS (relative to it) when the layer spans several folders.
# Tests live in tests/ beside the sources and become <name>_tests, run by CTest.
function(quorin_library name)
  cmake_parse_arguments(Q "" "" "FOLDERS;DEPENDS;SOURCES;TEST_DEPENDS" ${ARGN})
  set(folders)
  foreach(folder IN LISTS Q_FOLDERS)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND folders ${folder})
  endforeach()
  if(NOT folders)
    set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(folder IN LISTS folders)
    file(GLOB folder_srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  list(APPEND srcs ${Q_SOURCES})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${Q_DEPENDS})
  set_property(TARGET ${name} PROPERTY QUORIN_FOLDERS ${folders})
  quorin_tests(${name} ${Q_TEST_DEPENDS})
endfunction()

# quorin_tests(<library> [extra libraries...])
#
# The tests of each of the library's folders (see quorin_library), or of the
# current source folder, make one program.
function(quorin_tests name)
  if(NOT QUORIN_BUILD_TESTS)
    return()
  endif()
  get_target_property(folders ${name} QUORIN_FOLDERS)
  if(NOT folders)
    set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(tsrcs)
  foreach(folder IN LISTS folders)
    file(GLOB folder_tsrcs CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
    # Each file finds the data beside it, whichever folder's tests it is.
    foreach(src IN LISTS folder_tsrcs)
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS
        QUORIN_TEST_DATA_DIR="${folder}/tests/data")
    endforeach()
    list(APPEND tsrcs ${folder_tsrcs})
  endforeach()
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
  # Labelled by library, for runs of a few libraries' tests alone.
  quorin_discover_tests(${name}_tests ${name})
endfunction()

# quorin_discover_tests(<test program> <label>)
#
# Each GoogleTest test of the program becomes a CTest test when CTest runs
# (the program lists them), labelled <label> and run in UTC under C.UTF-8.
# The properties are set on the list of discovered tests by a file of our
# own that CTest reads after the discovery: handed to gtest_discover_tests,
# CMake 3.25 spreads a property's list value over several arguments, so the
# environment kept TZ alone and LABELS was lost (`ctest -L` selected nothing).
function(quorin_discover_tests program label)
  gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST TEST_LIST ${program}_TESTS)
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${program}_properties.cmake)
  file(WRITE ${properties}
    "if(${program}_TESTS)\n"
    "  set_tests_properties(\${${program}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"TZ=UTC;LC_ALL=C.UTF-8\" LABELS [==[${label}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# quorin_check_layers(<library>...): the libraries named lowest layer first.
# Configuring fails where one links a library that is not below it (see
# CheckLinks.cmake), and the test `layering` fails where a file in a
# library's folders includes a header from the folders of a library above it
# or spells a header otherwise than by its one path (see CheckLayering.cmake):
# CMake's graph and the sources' both follow the one order, so neither can
# close a cycle. The tests `layering_checks_*` run both checks on fixtures.
function(quorin_check_layers)
  quorin_check_links(${ARGN})
  set(folder_layers)
  set(include_roots)
  set(layer 0)
  foreach(library IN LISTS ARGN)
    # A library that quorin_library did not make is its own folder.
    get_target_property(folders ${library} QUORIN_FOLDERS)
    if(NOT folders)
      get_target_property(folders ${library} SOURCE_DIR)
    endif()
    foreach(folder IN LISTS folders)
      cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      list(APPEND folder_layers "${folder}=${layer}")
    endforeach()
    # The include roots in the source tree; generated headers have theirs in
    # the build tree, which may lie inside the source tree.
    get_target_property(directories ${library} INCLUDE_DIRECTORIES)
    foreach(directory IN LISTS directories)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${directory}" NORMALIZE in_source)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${directory}" NORMALIZE in_build)
      if(in_source AND NOT in_build)
        cmake_path(RELATIVE_PATH directory BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        if(directory STREQUAL "")
          set(directory .)
        endif()
        list(APPEND include_roots ${directory})
      endif()
    endforeach()
    math(EXPR layer "${layer} + 1")
  endforeach()
  list(REMOVE_DUPLICATES include_roots)
  if(QUORIN_BUILD_TESTS)
    list(JOIN folder_layers "," folder_layers)
    list(JOIN include_roots "," include_roots)
    add_test(NAME layering
             COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=${folder_layers}
                     -DINCLUDE_ROOTS=${include_roots} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
    add_test(NAME layering_checks_includes
             COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layering_checks/includes
                     -P ${PROJECT_SOURCE_DIR}/cmake/tests/IncludeCheckTest.cmake)
    add_test(NAME layering_checks_links
             COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layering_checks/links
                     -DGENERATOR=${CMAKE_GENERATOR} -DCOMPILER=${CMAKE_C_COMPILER}
                     -P ${PROJECT_SOURCE_DIR}/cmake/tests/LinkCheckTest.cmake)
  endif()
endfunction()
