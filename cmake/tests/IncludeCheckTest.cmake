# cmake -DWORK=<scratch folder> -P IncludeCheckTest.cmake
#
# The include check (CheckLayering.cmake) on a small tree: platform, then
# the runtime's folders util/ and threads/ (one layer, whose headers are
# included from runtime/), then psutil; tests/ lies outside them. Each row
# adds one include to the tree and says whether the check passes or which
# words its report holds.
set(check ${CMAKE_CURRENT_LIST_DIR}/../CheckLayering.cmake)
set(headers platform/Event.h runtime/util/Exceptions.h runtime/threads/Mutex.h psutil/Atom.h
            psutil/tests/Support.h tests/Fixture.h)
# <including file>|<include line>|pass, or pieces of the report joined by " & "
set(cases
  # Down a layer, within one, and from a test, each by the header's one spelling.
  "psutil/Atom.cpp|#include \"util/Exceptions.h\"|pass"
  "runtime/threads/Mutex.cpp|#include \"util/Exceptions.h\"|pass"
  "psutil/tests/AtomTest.cpp|#include \"psutil/tests/Support.h\"|pass"
  "platform/Event.cpp|#include <platform/Event.h>|pass"
  "runtime/util/Exceptions.cpp|#include <vector>|pass"
  # Up a layer, however spelt.
  "platform/Event.cpp|#include \"runtime/threads/Mutex.h\"|includes runtime/threads/Mutex.h of layer 1 & spells \"threads/Mutex.h\" otherwise"
  "platform/Event.cpp|#include \"threads/Mutex.h\"|includes runtime/threads/Mutex.h of layer 1"
  "runtime/util/Exceptions.cpp|#include <psutil/Atom.h>|includes psutil/Atom.h of layer 2"
  "platform/Event.cpp|#include \"../psutil/Atom.h\"|includes psutil/Atom.h of layer 2 & spells \"psutil/Atom.h\" otherwise"
  # Not in the tree (generated, say): by its first component.
  "runtime/util/Exceptions.cpp|#include \"psutil/Generated.h\"|includes psutil/ of layer 2"
  # A second spelling within a layer.
  "runtime/util/Exceptions.cpp|#include \"runtime/threads/Mutex.h\"|spells \"threads/Mutex.h\" otherwise"
  "runtime/util/Exceptions.cpp|#include \"Exceptions.h\"|spells \"util/Exceptions.h\" otherwise"
  "psutil/tests/AtomTest.cpp|#include \"Support.h\"|spells \"psutil/tests/Support.h\" otherwise"
  # Outside every library.
  "psutil/Atom.cpp|#include \"tests/Fixture.h\"|includes tests/Fixture.h, which is in no library's folder"
)

include(${CMAKE_CURRENT_LIST_DIR}/CheckCases.cmake)
set(failed)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  file(REMOVE_RECURSE ${WORK})
  foreach(header IN LISTS headers)
    file(WRITE ${WORK}/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${WORK}/${file} "${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DFOLDERS=platform=0,runtime/util=1,runtime/threads=1,psutil=2
            -DINCLUDE_ROOTS=.,runtime -P ${check}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  check_case_fault("${expected}" "${status}" "${output}" fault)
  if(fault)
    list(APPEND failed "${file}: ${line}: ${fault}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

list(LENGTH cases rows)
check_cases_report(${rows} "includes" ${failed})
