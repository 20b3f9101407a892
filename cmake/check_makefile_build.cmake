# The build works with CMake's default generator, Unix Makefiles, as well as
# with Ninja: the whole project configures with it, a small target of it
# builds, and so does a miniature of the targets that wait for files other
# targets write (tests/build/link_after).
#
# cmake -DSOURCE=<repo root> -DWORK=<scratch folder> -P check_makefile_build.cmake

cmake_minimum_required(VERSION 3.22)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "check_makefile_build: ${what} failed:\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
run("the miniature's configure"
  "${CMAKE_COMMAND}" -G "Unix Makefiles" -S "${SOURCE}/tests/build/link_after" -B "${WORK}/link_after"
  "-DPELKO_SOURCE_DIR=${SOURCE}")
run("the miniature's build" "${CMAKE_COMMAND}" --build "${WORK}/link_after")
run("the project's configure"
  "${CMAKE_COMMAND}" -G "Unix Makefiles" -S "${SOURCE}" -B "${WORK}/project" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
run("the project's make_wavetable_bank" "${CMAKE_COMMAND}" --build "${WORK}/project" --target make_wavetable_bank)
file(REMOVE_RECURSE "${WORK}")
