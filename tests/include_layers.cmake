# The include layers, checked on the source tree (cmake -DSRC=<src> -P this file):
# - util/ is the floor: it includes only util/ and the build configuration (config/);
# - the common controls (ui/widgets) include no dialog: the dialogs are built of them;
# - the common controls and dialogs (ui/widgets, ui/dialog) include no page, no route table, not the
#   router and not the application object, so that no include circle runs through them;
# - the router and the areas' route headers include no page: an area's pages are named only in its
#   own <area>_routes.cpp;
# - the main window (ui/pages/root) puts the areas' pages into its tabs, so no area includes it: an
#   area's page reaches the window through its model (view_model/root/tab_model.h) and opens the
#   window's route through root_routes.h or root_nav.h.
if(NOT SRC)
  message(FATAL_ERROR "SRC (the src folder) is not set")
endif()

set(faults "")
# Adds to `faults` every include of `files` that matches `pattern` and does not match `allowed`.
function(check_files files pattern allowed why)
  set(found ${faults})
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${pattern}")
    foreach(line ${lines})
      if(NOT allowed STREQUAL "" AND line MATCHES "${allowed}")
        continue()
      endif()
      file(RELATIVE_PATH rel ${SRC} ${f})
      string(STRIP "${line}" line)
      list(APPEND found "${rel}: ${line} (${why})")
    endforeach()
  endforeach()
  set(faults ${found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE util ${SRC}/util/*.h ${SRC}/util/*.cpp)
check_files("${util}" "[a-z_]+/" "\"(util|config)/" "util/ includes nothing of the project above it")

file(GLOB_RECURSE widgets ${SRC}/ui/widgets/*.h ${SRC}/ui/widgets/*.cpp)
check_files("${widgets}" "ui/dialog/" "" "a common control includes no dialog")

file(GLOB_RECURSE common ${SRC}/ui/widgets/*.h ${SRC}/ui/widgets/*.cpp ${SRC}/ui/dialog/*.h ${SRC}/ui/dialog/*.cpp)
check_files("${common}" "ui/(pages|router|app)/" "" "a common control or dialog names no page, route table or application")

file(GLOB_RECURSE router ${SRC}/ui/router/*.h ${SRC}/ui/router/*.cpp)
check_files("${router}" "ui/pages/" "_routes[.]h\"" "the router includes the areas' route names, no page")
file(GLOB_RECURSE route_headers ${SRC}/ui/pages/*_routes.h)
check_files("${route_headers}" "ui/" "" "an area's route names include no page")

file(GLOB_RECURSE areas ${SRC}/ui/pages/*.h ${SRC}/ui/pages/*.cpp)
list(FILTER areas EXCLUDE REGEX "/ui/pages/root/")
check_files("${areas}" "ui/pages/root/" "root_(routes|nav)[.]h\"" "an area includes nothing of the main window but its route")

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Include layers broken:\n${text}")
endif()
message(STATUS "Include layers hold")
