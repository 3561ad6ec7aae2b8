# cmake -DFILE=<binary> -DPATHS=<dir;dir...> -P CheckNoPaths.cmake
#
# Fails when the text of any of PATHS occurs in FILE: what is installed must
# not name the directories of the machine that built it.
foreach(path IN LISTS PATHS)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
  file(STRINGS "${FILE}" found REGEX "${pattern}" LIMIT_COUNT 5)
  if(found)
    list(JOIN found "\n  " shown)
    message(FATAL_ERROR "${FILE} names ${path}:\n  ${shown}")
  endif()
endforeach()
message(STATUS "${FILE} names none of: ${PATHS}")
