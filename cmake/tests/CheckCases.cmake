# What the tests of the layering checks share: each row runs a check and
# expects it to pass, or to refuse with a report holding certain words.

# check_case_fault(<expected> <status> <output> <out>): sets <out> to "" where
# the run came out as expected ("pass", or the pieces of the report joined
# by " & "), else to what went otherwise. The report's lines are joined, so
# that words wrapped onto two lines are found.
function(check_case_fault expected status output out)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  set(fault "")
  if(expected STREQUAL "pass")
    if(NOT status EQUAL 0)
      set(fault "refused:\n${output}")
    endif()
  elseif(status EQUAL 0)
    set(fault "passed")
  else()
    string(REPLACE " & " ";" pieces "${expected}")
    foreach(piece IN LISTS pieces)
      string(FIND "${output}" "${piece}" at)
      if(at EQUAL -1)
        set(fault "refused without \"${piece}\":\n${output}")
      endif()
    endforeach()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# check_cases_report(<rows> <what> [faults...]): fails with the faults, or
# says how many rows of <what> came out as expected.
function(check_cases_report rows what)
  if(ARGN)
    list(JOIN ARGN "\n" faults)
    message(FATAL_ERROR "${faults}")
  endif()
  message(STATUS "${rows} ${what} checked as expected")
endfunction()
