# cmake -DWORK=<scratch folder> -DGENERATOR=<generator> -DCOMPILER=<C compiler>
#       -P LinkCheckTest.cmake
#
# The link check (CheckLinks.cmake) on the project in links/: each row adds
# links and says whether configuring passes or which words its report holds.
# One build folder serves every row, so the compiler is looked for once.
set(cases
  # Down a layer, and names that are only conditions or only look alike.
  "# only the fixture's own links|pass"
  "target_link_libraries(psutil PRIVATE $<$<TARGET_EXISTS:xml>:other>)|pass"
  "target_link_libraries(psutil PRIVATE $<IF:$<TARGET_EXISTS:xml>,other,platform>)|pass"
  "add_library(platform_alias ALIAS platform)\ntarget_link_libraries(xml PRIVATE platform_alias)|pass"
  "target_link_options(psutil PRIVATE LINKER:--exclude-libs,libxml2.a,xml_tests)|pass"
  # Up a layer, however written and wherever added.
  "target_link_libraries(platform PUBLIC psutil)|library platform links psutil"
  "target_link_libraries(psutil PRIVATE xml)|library psutil links xml"
  "target_link_libraries(psutil INTERFACE xml)|library psutil links xml"
  "target_link_libraries(psutil PRIVATE $<$<CONFIG:Debug>:xml>)|library psutil links xml"
  "target_link_libraries(psutil PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,xml>)|library psutil links xml"
  "target_link_libraries(psutil PRIVATE $<IF:$<BOOL:1>,xml,other>)|library psutil links xml"
  "add_library(xml_alias ALIAS xml)\ntarget_link_libraries(psutil PRIVATE xml_alias)|library psutil links xml"
  "target_link_libraries(other INTERFACE xml)\ntarget_link_libraries(psutil PRIVATE other)|library psutil links xml through other"
  "set_property(TARGET psutil APPEND PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT xml)|library psutil links xml"
  "target_link_options(psutil INTERFACE $<TARGET_FILE:xml>)|library psutil links xml"
  "set_property(TARGET psutil PROPERTY LINK_FLAGS \"-Wl,--whole-archive \${CMAKE_BINARY_DIR}/libxml.a\")|library psutil links xml"
  "target_link_libraries(psutil PRIVATE \${CMAKE_BINARY_DIR}/libxml.a)|library psutil links xml"
  "target_link_libraries(psutil PRIVATE -lxml)|library psutil links xml"
  "target_sources(psutil PRIVATE $<TARGET_OBJECTS:xml>)|library psutil links xml"
  "cmake_language(DEFER CALL target_link_libraries psutil PRIVATE xml)|library psutil links xml"
)

include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)
set(failed)
foreach(case IN LISTS cases)
  string(REGEX MATCH "^(.*)\\|([^|]*)$" matched "${case}")
  set(code "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  file(WRITE ${WORK}/case.cmake "${code}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/links -B ${WORK}/build -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${COMPILER} -DCASE_FILE=${WORK}/case.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # The comma ends the name: "links xml" is not "links xml through other".
  if(NOT expected STREQUAL "pass")
    string(APPEND expected ",")
  endif()
  check_case_fault("${expected}" "${status}" "${output}" fault)
  if(fault)
    list(APPEND failed "${code}: ${fault}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

list(LENGTH cases rows)
check_cases_report(${rows} "ways of linking" ${failed})
