# Checks that no folder of the program includes one above it in the layers the README draws:
#   cmake -DSOURCE=<source dir> -P check_layers.cmake
# Each folder has a height; a file may include its own folder's headers and those of lower ones.

set(layers
  "platform/paths=0"
  "folders=1" "settings=1" "encodings=1"
  "platform/japanese=2" "site_check=2" "folder_search=2"
  "platform/desktop=3"
  "platform/browser=4"
  "platform/web_engine=5"
  "file_chooser=6"
  "customize=7"
  "file_pane=8" "source_window=8" "site_check_window=8" "search_window=8"
  "main_window=9"
  "program=10")

set(folders)
foreach(layer IN LISTS layers)
  string(REPLACE "=" ";" pair "${layer}")
  list(GET pair 0 folder)
  list(GET pair 1 height)
  set(height_${folder} ${height})
  list(APPEND folders ${folder})
endforeach()

# The folder a path lies in, of those above; empty when none.
function(folder_of path out)
  set(found "")
  foreach(folder IN LISTS folders)
    if(path MATCHES "^${folder}/[^/]+$")
      set(found ${folder})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults)
foreach(folder IN LISTS folders)
  file(GLOB sources RELATIVE "${SOURCE}" "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE}/${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      folder_of("${included}" target)
      if(target STREQUAL "")
        list(APPEND faults "${source}: ${included} is in no folder of the layers")
      elseif(NOT target STREQUAL folder AND NOT height_${target} LESS height_${folder})
        list(APPEND faults "${source}: includes ${included}, of ${target}, which is not below ${folder}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every include runs down the layers")
