# Installs the build into a fresh folder and checks what lands there:
#   cmake -DBUILD=<build dir> -DDEST=<scratch dir> -P check_install.cmake
# The program's folder holds the program with its help and a first profile beside it, and the
# site check and the command sorvane-search, which reads that profile; the menu entry starts that
# program; a second install keeps the user's profile.

file(REMOVE_RECURSE "${DEST}")
set(prefix "${DEST}/opt/sorvane dir")

function(install_once)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed: ${rc}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endfunction()

install_once()
foreach(name sorvane sorvane-check sorvane-search sorvy.hlp sorvy.ini share/applications/sorvane.desktop
             share/icons/hicolor/32x32/apps/sorvane.png)
  expect_file("${prefix}/${name}")
endforeach()

# The site check runs from where it was installed, on a site with a fault, without a display.
file(WRITE "${DEST}/site/index.html" "<a href=\"gone.html\">gone</a>\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY "${prefix}/sorvane-check" "${DEST}/site"
                RESULT_VARIABLE checked OUTPUT_VARIABLE found)
if(NOT checked EQUAL 1 OR NOT found MATCHES "^index.html:1:10: [^\n]+ \\[missing-file\\]\n")
  message(FATAL_ERROR "the installed sorvane-check said ${checked}: ${found}")
endif()

file(STRINGS "${prefix}/share/applications/sorvane.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${prefix}/sorvane\" %f")
  message(FATAL_ERROR "the menu entry starts something else: ${exec}")
endif()
file(STRINGS "${prefix}/share/applications/sorvane.desktop" types REGEX "^MimeType=")
if(NOT types MATCHES "text/html" OR NOT types MATCHES "text/plain")
  message(FATAL_ERROR "the menu entry is not offered for HTML and text: ${types}")
endif()

file(READ "${prefix}/sorvy.ini" shipped HEX)
if(NOT shipped MATCHES "0d0a")  # CR LF line ends, as the profile format has them
  message(FATAL_ERROR "the first profile lacks CR LF line ends")
endif()

# The command runs from the folder and takes the types the profile beside it lists.
file(MAKE_DIRECTORY "${DEST}/notes")
file(WRITE "${DEST}/notes/a.txt" "word\n")
file(WRITE "${DEST}/notes/b.md" "word\n")
execute_process(COMMAND "${prefix}/sorvane-search" word "${DEST}/notes"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "a.txt:1:1: word\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "the installed sorvane-search gave ${rc}: ${out}${err}")
endif()

file(APPEND "${prefix}/sorvy.ini" "; the user's own\r\n")
file(READ "${prefix}/sorvy.ini" users)
install_once()
file(READ "${prefix}/sorvy.ini" after)
if(NOT after STREQUAL users)
  message(FATAL_ERROR "a second install replaced the user's sorvy.ini")
endif()
file(REMOVE_RECURSE "${DEST}")
