# The built manual, its copy beside the standalone program and its copy in
# the plug-in's bundle exist, are the same file, and carry the third-party
# notices the product must ship with.
#
# cmake -DPDFTOTEXT=... -DPDF=... -DBESIDE_PROGRAM=... -DIN_BUNDLE=... -P check_manual.cmake

cmake_minimum_required(VERSION 3.22)

foreach(file "${PDF}" "${BESIDE_PROGRAM}" "${IN_BUNDLE}")
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "check_manual: ${file} is missing")
  endif()
endforeach()
file(SHA256 "${PDF}" built)
foreach(copy "${BESIDE_PROGRAM}" "${IN_BUNDLE}")
  file(SHA256 "${copy}" copied)
  if(NOT built STREQUAL copied)
    message(FATAL_ERROR "check_manual: ${copy} is not the built manual")
  endif()
endforeach()

execute_process(COMMAND "${PDFTOTEXT}" -enc UTF-8 "${PDF}" -
  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_manual: pdftotext failed (${status}): ${errors}")
endif()
# Line breaks and hyphenation may split phrases: compare single-spaced text.
string(REGEX REPLACE "-\n" "" text "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")

set(required
  # The product and its version.
  "Pelko V" "1.2.2"
  # JUCE, and the two licences it comes under here.
  "JUCE" "Raw Material Software" "GNU General Public License" "ISC"
  # The VST3 SDK inside the plug-in wrapper.
  "Steinberg Media Technologies"
  # libsamplerate.
  "libsamplerate" "Erik de Castro Lopo" "Redistributions in binary form must reproduce the above copyright notice"
  # The fonts.
  "Lato" "Łukasz Dziedzic" "Font Awesome" "Dave Gandy" "SIL OPEN FONT LICENSE Version 1.1")
set(missing "")
foreach(phrase ${required})
  string(FIND "${text}" "${phrase}" at)
  if(at EQUAL -1)
    list(APPEND missing "${phrase}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "check_manual: the manual lacks: ${missing}")
endif()
message(STATUS "check_manual: ${PDF} carries every notice")
