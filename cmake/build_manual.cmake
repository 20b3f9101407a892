# Typesets the user manual: the Markdown files of SOURCE_DIR, in name order,
# with @VERSION@ and @URL@ filled in and the program's licence (LICENSE_FILE)
# appended verbatim, become ms macros (lowdown) and then a PDF (groff). Written beside OUT first and renamed over it, so a failed run
# never leaves half a manual behind.
#
# cmake -DLOWDOWN=... -DGROFF=... -DSOURCE_DIR=... -DLICENSE_FILE=... -DVERSION=... -DURL=... -DOUT=...
#       -P build_manual.cmake

cmake_minimum_required(VERSION 3.22)

foreach(variable LOWDOWN GROFF SOURCE_DIR LICENSE_FILE VERSION URL OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build_manual: ${variable} is not set")
  endif()
endforeach()

file(GLOB sources "${SOURCE_DIR}/*.md")
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "build_manual: no Markdown files in ${SOURCE_DIR}")
endif()

set(text "")
foreach(source ${sources})
  file(READ "${source}" part)
  string(APPEND text "${part}\n\n")
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@URL@" "${URL}" text "${text}")

# The licence text as an indented (verbatim) block, so no character of it is
# read as Markdown.
file(READ "${LICENSE_FILE}" license)
string(REPLACE "\n" "\n    " license "${license}")
string(APPEND text "# GNU General Public License, version 3\n\n"
  "Pelko V is free software under the following licence.\n\n    ${license}\n")

get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(markdown "${OUT}.md")
set(roff "${OUT}.ms")
set(partial "${OUT}.partial")
file(WRITE "${markdown}" "${text}")

execute_process(COMMAND "${LOWDOWN}" -s -Tms -o "${roff}" "${markdown}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "build_manual: lowdown failed (${status}): ${errors}")
endif()

# Tables: the last column takes the width the others leave (tbl's text
# blocks otherwise share the line equally, squeezing long descriptions next
# to short names), and the body starts in the roman font even when the table
# follows a (bold) heading directly.
file(READ "${roff}" ms)
string(REPLACE "\n.TS H\n" "\n.ft R\n.TS H\n" ms "${ms}")
string(REPLACE "tab(|) expand allbox;" "tab(|) allbox;" ms "${ms}")
string(REGEX REPLACE "\n(lb( lb)*)\n" "\n\\1x\n" ms "${ms}")
string(REGEX REPLACE "\n(l( l)*)\\.\n" "\n\\1x.\n" ms "${ms}")
file(WRITE "${roff}" "${ms}")

# -k: the text is UTF-8; -t: tables; -mspdf: ms with PDF outline and links.
execute_process(COMMAND "${GROFF}" -k -t -mspdf -Tpdf "${roff}"
  OUTPUT_FILE "${partial}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "build_manual: groff failed (${status}): ${errors}")
endif()
if(errors)
  message(WARNING "build_manual: groff: ${errors}")
endif()
file(RENAME "${partial}" "${OUT}")
