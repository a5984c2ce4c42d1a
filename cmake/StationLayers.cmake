# The layers of the tree, checked when the build is configured.
#
# station_core_library(<name> <sources...>)
#   A subsystem's core: tables, rules and computations, no widgets. It may
#   link Qt Core, the platform's text, ini, db and idcard layers and other
#   cores.
# station_standalone_program(<target> [OWN <libraries...>])
#   A program that shares nothing with the station programs but the
#   platform layers (the upgrade tool); OWN names its own libraries.
# station_check_layers()
#   Fails the configuration when a core links anything that draws (Qt Gui,
#   Widgets, PrintSupport, the window layer or the report engine), or a
#   standalone program links a subsystem.

set_property(GLOBAL PROPERTY STATION_CORE_LIBRARIES "")
set_property(GLOBAL PROPERTY STATION_STANDALONE_PROGRAMS "")

function(station_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY STATION_CORE_LIBRARIES ${name})
endfunction()

function(station_standalone_program name)
  cmake_parse_arguments(P "" "" "OWN" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY STATION_STANDALONE_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY STATION_OWN_LIBRARIES_${name} ${name} ${P_OWN})
endfunction()

# Every target `target` links, directly or through others, into `out`.
function(_station_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> and similar wrappers name a target too.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(station_check_layers)
  set(drawing Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt::Gui Qt::Widgets Qt::PrintSupport
              station_ui station_report)
  get_property(cores GLOBAL PROPERTY STATION_CORE_LIBRARIES)
  foreach(core IN LISTS cores)
    _station_link_closure(${core} closure)
    foreach(bad IN LISTS drawing)
      if(bad IN_LIST closure)
        message(FATAL_ERROR "The core library ${core} links ${bad}: a core holds no windows.")
      endif()
    endforeach()
  endforeach()

  get_property(programs GLOBAL PROPERTY STATION_STANDALONE_PROGRAMS)
  foreach(program IN LISTS programs)
    _station_link_closure(${program} closure)
    get_property(own GLOBAL PROPERTY STATION_OWN_LIBRARIES_${program})
    foreach(linked IN LISTS closure)
      if(linked MATCHES "^station_" AND NOT linked MATCHES "^station_(text|ini|db|ui)$"
         AND NOT linked IN_LIST own)
        message(FATAL_ERROR "The program ${program} links ${linked}: it shares only the platform layers.")
      endif()
    endforeach()
  endforeach()
endfunction()
