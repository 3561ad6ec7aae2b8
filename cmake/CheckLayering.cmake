# cmake -DROOT=<source tree> -DFOLDERS=<folder>=<layer>,... -DINCLUDE_ROOTS=<folder>,...
#       -P CheckLayering.cmake
#
# Checks every #include in the files under FOLDERS (their tests and
# benchmarks too). Layers are numbered lowest first; folders of one layer may
# include each other's headers. An include is found as the compiler finds it:
# a "quoted" one beside the including file first, then under each of
# INCLUDE_ROOTS (folders relative to ROOT, "." for ROOT itself). It fails the
# check where it finds a header
#  - in a folder of a higher layer, or in the tree outside every folder;
#  - by another spelling than the header's one: its path from the deepest
#    include root that holds it (runtime/util/Exceptions.h is "util/...",
#    never "runtime/util/..." nor, beside it, "Exceptions.h").
# An include found nowhere in the tree (a system header, a generated one)
# counts by its first component where that is a folder's last one:
# "schemas/..." is of the schemas layer.
foreach(variable ROOT FOLDERS INCLUDE_ROOTS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckLayering.cmake needs -D${variable}=...")
  endif()
endforeach()

string(REPLACE "," ";" entries "${FOLDERS}")
set(folders)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^([^=]+)=([0-9]+)$")
    message(FATAL_ERROR "not <folder>=<layer>: ${entry}")
  endif()
  set(folder ${CMAKE_MATCH_1})
  cmake_path(GET folder FILENAME name)
  set(layer_of_${name} ${CMAKE_MATCH_2})
  set(layer_of_folder_${folder} ${CMAKE_MATCH_2})
  list(APPEND folders ${folder})
endforeach()

string(REGEX REPLACE "/$" "" ROOT "${ROOT}")
string(REPLACE "," ";" roots "${INCLUDE_ROOTS}")
list(TRANSFORM roots PREPEND "${ROOT}/")
list(TRANSFORM roots REPLACE "/\\.$" "")

# The longest of the prefixes given after <out> that is a folder holding
# <path>, or "": a header's include root, a file's folder.
function(longest_prefix path out)
  set(found "")
  foreach(prefix IN LISTS ARGN)
    string(FIND "${path}" "${prefix}/" at)
    string(LENGTH "${prefix}" length)
    string(LENGTH "${found}" found_length)
    if(at EQUAL 0 AND length GREATER found_length)
      set(found ${prefix})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
set(faults)
set(checked 0)
foreach(folder IN LISTS folders)
  set(layer ${layer_of_folder_${folder}})
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    # A file of a folder nested in this one is that folder's.
    longest_prefix(${file} owner ${folders})
    if(NOT owner STREQUAL folder)
      continue()
    endif()
    get_filename_component(beside ${ROOT}/${file} DIRECTORY)
    file(STRINGS ${ROOT}/${file} lines REGEX "${include_pattern}")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "${include_pattern}" found "${line}")
      set(spelling ${CMAKE_MATCH_2})
      set(places ${roots})
      if(CMAKE_MATCH_1 STREQUAL "\"")
        list(PREPEND places ${beside})
      endif()
      set(header "")
      foreach(place IN LISTS places)
        if(EXISTS ${place}/${spelling} AND NOT IS_DIRECTORY ${place}/${spelling})
          cmake_path(ABSOLUTE_PATH spelling BASE_DIRECTORY ${place} NORMALIZE OUTPUT_VARIABLE header)
          break()
        endif()
      endforeach()
      math(EXPR checked "${checked} + 1")
      set(where "${file} (layer ${layer}): ${line}")

      string(FIND "${header}" "${ROOT}/" in_tree)
      if(NOT in_tree EQUAL 0)
        # Not in the tree: its first component may still name a folder.
        if(spelling MATCHES "^([^/]+)/")
          set(included ${CMAKE_MATCH_1})
          if(DEFINED layer_of_${included} AND layer_of_${included} GREATER layer)
            list(APPEND faults "${where}\n    includes ${included}/ of layer ${layer_of_${included}}")
          endif()
        endif()
        continue()
      endif()

      longest_prefix(${header} root ${roots})
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${root} OUTPUT_VARIABLE one_spelling)
      if(NOT spelling STREQUAL one_spelling)
        list(APPEND faults "${where}\n    spells \"${one_spelling}\" otherwise")
      endif()
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${ROOT} OUTPUT_VARIABLE relative)
      longest_prefix(${relative} target ${folders})
      if(target STREQUAL "")
        list(APPEND faults "${where}\n    includes ${relative}, which is in no library's folder")
      elseif(layer_of_folder_${target} GREATER layer)
        list(APPEND faults "${where}\n    includes ${relative} of layer ${layer_of_folder_${target}}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "includes that point up a layer or spell a header otherwise:\n  ${shown}")
endif()
message(STATUS "${checked} includes in ${FOLDERS}: each spelt one way, none pointing up a layer")
