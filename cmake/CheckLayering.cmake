# cmake -DROOT=<source tree> -DFOLDERS=<folder>=<layer>,... -P CheckLayering.cmake
#
# Fails when a file under one of FOLDERS (its tests and benchmarks too)
# includes a header as "<name>/..." from a folder of a higher layer, where
# <name> is that folder's last component (its library's include root holds
# it: runtime/util is included as "util/..."). The layers are numbered lowest
# first; folders of one layer may include each other's headers.
string(REPLACE "," ";" entries "${FOLDERS}")
set(folders)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([^=]+)=([0-9]+)$")
    message(FATAL_ERROR "not <folder>=<layer>: ${entry}")
  endif()
  set(folder ${CMAKE_MATCH_1})
  set(layer ${CMAKE_MATCH_2})
  cmake_path(GET folder FILENAME name)
  set(layer_of_${name} ${layer})
  set(layer_of_folder_${folder} ${layer})
  list(APPEND folders ${folder})
endforeach()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\"<>/]+)/")
set(faults)
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} lines REGEX "${include_pattern}")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "${include_pattern}" found "${line}")
      set(included ${CMAKE_MATCH_1})
      math(EXPR checked "${checked} + 1")
      if(DEFINED layer_of_${included} AND layer_of_${included} GREATER layer_of_folder_${folder})
        list(APPEND faults "${file} (${folder}, layer ${layer_of_folder_${folder}}) includes ${included}/ (layer ${layer_of_${included}}): ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that point up a layer:\n  ${shown}")
endif()
message(STATUS "${checked} includes of ${FOLDERS}: none points up a layer")
