# quorin_check_links(<library>...): the libraries named lowest layer first.
#
# Configuring fails where one of them links a library that is not in a layer
# below it. A link may still be added after this call (a later
# add_subdirectory, the end of the top-level file, a call deferred to it), so
# the links are read once every other call deferred to the end of the
# top-level directory has run. A deferred call reads its arguments only when
# it runs, hence the list is written into it now.
function(quorin_check_links)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quorin_check_links_now ${ARGN})")
endfunction()

# What counts as a link of a target: every target named in its properties
#   LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES_DIRECT
#     (a PRIVATE link of a static library shows in both of the first two,
#     in the second as $<LINK_ONLY:...>),
#   LINK_OPTIONS, INTERFACE_LINK_OPTIONS, LINK_FLAGS ($<TARGET_FILE:...>),
#   SOURCES, INTERFACE_SOURCES ($<TARGET_OBJECTS:...>),
# inside generator expressions whatever configuration or condition the name
# hangs on (a link that only a Debug build makes still closes a cycle
# there), but not a name in a condition itself: that of $<cond:...> and the
# first argument of $<IF:...>. A layer's archive also counts where it is
# named by its file (any folder) or by -l<library>. A target that is not a
# layer (an ALIAS, an INTERFACE library, an imported one) is followed to
# what it links, so no layer hides behind it. Not seen: links made outside
# target properties, such as linker flags in variables (CMAKE_*_LINKER_FLAGS,
# CMAKE_*_STANDARD_LIBRARIES), a linker script or response file, or an
# archive under another file name.
function(quorin_check_links_now)
  # Wait behind the calls deferred after this one: they may still link.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} GET_CALL_IDS pending)
  foreach(id IN LISTS pending)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} GET_CALL ${id} call)
    list(GET call 0 command)
    string(TOLOWER "${command}" command)
    if(NOT command STREQUAL "quorin_check_links_now")
      cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quorin_check_links_now ${ARGN})")
      return()
    endif()
  endforeach()

  foreach(library IN LISTS ARGN)
    get_target_property(archive ${library} ARCHIVE_OUTPUT_NAME)
    if(NOT archive)
      get_target_property(archive ${library} OUTPUT_NAME)
    endif()
    if(NOT archive)
      set(archive ${library})
    endif()
    set(layer_of_archive_${CMAKE_STATIC_LIBRARY_PREFIX}${archive}${CMAKE_STATIC_LIBRARY_SUFFIX} ${library})
    set(layer_of_option_-l${archive} ${library})
  endforeach()

  set(faults)
  foreach(library IN LISTS ARGN)
    list(FIND ARGN ${library} rank)
    set(queue ${library})
    set(seen ${library})
    set(through_${library})
    while(queue)
      list(POP_FRONT queue target)
      set(names)
      foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT
                                LINK_OPTIONS INTERFACE_LINK_OPTIONS LINK_FLAGS SOURCES INTERFACE_SOURCES)
        get_target_property(value ${target} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
          quorin_linked_names("${value}" found)
          list(APPEND names ${found})
        endif()
      endforeach()
      foreach(name IN LISTS names)
        get_filename_component(file "${name}" NAME)
        if(DEFINED layer_of_option_${name})
          set(name ${layer_of_option_${name}})
        elseif(DEFINED layer_of_archive_${file})
          set(name ${layer_of_archive_${file}})
        elseif(NOT TARGET "${name}")
          continue()
        endif()
        get_target_property(aliased ${name} ALIASED_TARGET)
        if(aliased)
          set(name ${aliased})
        endif()
        if(name IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${name})
        list(FIND ARGN ${name} other_rank)
        if(other_rank EQUAL -1)
          set(through_${name} ${through_${target}} ${name})
          list(APPEND queue ${name})
        elseif(NOT other_rank LESS rank)
          set(how "")
          if(through_${target})
            list(JOIN through_${target} ", " how)
            set(how " through ${how}")
          endif()
          list(APPEND faults "library ${library} links ${name}${how}, which is not in a layer below it")
        endif()
      endforeach()
    endwhile()
  endforeach()
  if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
  endif()
endfunction()

# quorin_linked_names(<value> <out>): the words of a property's value that
# name what is linked, in the sense above. Words end at white space, list
# separators and the punctuation of generator expressions, so that only whole
# names match (xml is neither libxml2 nor xml_tests); the "::" inside a name
# such as ZLIB::ZLIB holds. The ::@(...) marks CMake puts around links made
# from another directory come out as words that name nothing.
function(quorin_linked_names value out)
  string(REPLACE ";" " " value "${value}")
  set(word "[^$<>:, \t\n]+")
  string(REGEX MATCHALL "\\$<|>|:|,|${word}(::${word})*|[$<]" tokens "${value}")
  # One frame per open generator expression, "<condition>|<state>|<name>|<n>":
  # whether its content is a condition as a whole, whether it reads its name
  # (H) or its arguments (A), its name, and which argument it reads. An
  # expression read where a name goes ($<$<CONFIG:Debug>:...>) is a
  # condition.
  set(frames)
  set(names)
  foreach(token IN LISTS tokens)
    set(condition 0)
    set(state "")
    if(frames)
      list(GET frames -1 top)
      string(REPLACE "|" ";" top "${top}")
      list(GET top 0 condition)
      list(GET top 1 state)
      list(GET top 2 name)
      list(GET top 3 argument)
      set(frame_condition ${condition})
      if(state STREQUAL "A" AND name STREQUAL "IF" AND argument EQUAL 0)
        set(condition 1)
      endif()
    endif()
    if(token STREQUAL "$<")
      if(state STREQUAL "H")
        set(condition 1)
      endif()
      list(APPEND frames "${condition}|H||0")
    elseif(token MATCHES "^[>:,]$")
      if(state STREQUAL "")
        continue()
      endif()
      list(POP_BACK frames)
      if(token STREQUAL ":" AND state STREQUAL "H")
        list(APPEND frames "${frame_condition}|A|${name}|0")
      elseif(token STREQUAL "," AND state STREQUAL "A")
        math(EXPR argument "${argument} + 1")
        list(APPEND frames "${frame_condition}|A|${name}|${argument}")
      elseif(NOT token STREQUAL ">")
        list(APPEND frames "${frame_condition}|${state}|${name}|${argument}")
      endif()
    elseif(state STREQUAL "H")
      # The expression's name (LINK_ONLY, TARGET_FILE, ...), not a target.
      list(POP_BACK frames)
      list(APPEND frames "${frame_condition}|H|${token}|0")
    elseif(NOT condition)
      list(APPEND names "${token}")
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
