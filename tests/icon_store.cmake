# Every icon comes from the one store of pictures (ui/widgets/icon_store), checked on the source tree
# (cmake -DSRC=<src> -P this file). Qt keeps an icon's renderings in its pixmap cache under the icon's own
# serial number, and those of an icon made from a pixmap under the pixmap's: an icon made anew for each
# control or each paint leaves renderings there that nothing asks for again, so the cache grows with every
# page opened until it is full and pushes out pictures in use. A pixmap loaded from a file goes into that
# cache as well, beside the store's renderings of the same picture. So outside the store:
# - no QIcon is constructed, neither from a path nor from a pixmap (a null QIcon() is fine);
# - no QPixmap is constructed from a path or a resource name.
if(NOT SRC)
  message(FATAL_ERROR "SRC (the src folder) is not set")
endif()

set(store "ui/widgets/icon_store.cpp")
set(faults "")
file(GLOB_RECURSE sources ${SRC}/*.h ${SRC}/*.cpp)
# What names a path: a string literal, a string built from one, or a named picture.
set(path_arg "(QStringLiteral|QString[ \t]*\\(|QLatin1String|u?\"|ImageNames::|FileImages::)")
foreach(f ${sources})
  file(RELATIVE_PATH rel ${SRC} ${f})
  if(rel STREQUAL store)
    continue()
  endif()
  file(READ ${f} text)
  if(NOT text MATCHES "QIcon|QPixmap")
    continue()
  endif()
  # One list element per line: characters that CMake's lists treat specially are put aside first.
  string(REPLACE "\\" "<bs>" text "${text}")
  string(REPLACE ";" "<sc>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "QIcon|QPixmap")
      continue()
    endif()
    string(REGEX REPLACE "//.*$" "" code "${line}")
    set(why "")
    # QIcon(...) or QIcon{...} as an expression; the null icon is no rendering.
    string(REGEX REPLACE "QIcon[ \t]*(\\([ \t]*\\)|{[ \t]*})" "" stripped "${code}")
    if(stripped MATCHES "QIcon[ \t]*[({]")
      set(why "an icon made outside the store: take it from IconStore")
    # QIcon name{...}: an icon object built in place.
    elseif(stripped MATCHES "QIcon[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*{[ \t]*[^} \t]")
      set(why "an icon made outside the store: take it from IconStore")
    # QIcon name(...): an icon object built from the arguments, unless they declare a function's parameters.
    elseif(code MATCHES "QIcon[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(([^)]*)")
      set(args "${CMAKE_MATCH_1}")
      if(NOT args MATCHES "^[ \t]*$" AND NOT args MATCHES "^[ \t]*[A-Za-z_][A-Za-z0-9_:<>]*[ \t&*]+[A-Za-z_]")
        set(why "an icon made outside the store: take it from IconStore")
      endif()
    endif()
    if(why STREQUAL "" AND (code MATCHES "QPixmap[ \t]*\\([ \t]*${path_arg}"
                            OR code MATCHES "QPixmap[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({][ \t]*${path_arg}"))
      set(why "a picture loaded from a path outside the store: take it from IconStore::pixmap")
    endif()
    if(NOT why STREQUAL "")
      string(STRIP "${code}" shown)
      foreach(pair "<bs>=\\" "<sc>=\;" "<lb>=[" "<rb>=]")
        string(REGEX MATCH "^[^=]*" mark "${pair}")
        string(REGEX REPLACE "^[^=]*=" "" char "${pair}")
        string(REPLACE "${mark}" "${char}" shown "${shown}")
      endforeach()
      list(APPEND faults "${rel}:${n}: ${shown} (${why})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Pictures made outside the icon store:\n${text}")
endif()
message(STATUS "Every icon comes from the icon store")
