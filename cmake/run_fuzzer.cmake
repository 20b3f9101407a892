# Runs one fuzz target: every seed and every kept crash input once, then new
# inputs for a bounded time, up to MAX_LEN bytes each (tests/fuzz/input_limits.cmake).
# New corpus entries go to the build tree only.
file(MAKE_DIRECTORY "${WORK}")
set(dirs "${WORK}")
foreach(dir "${SEEDS}" "${REGRESSIONS}")
  if(EXISTS "${dir}")
    list(APPEND dirs "${dir}")
  endif()
endforeach()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -max_len=${MAX_LEN} -rss_limit_mb=2048 -print_final_stats=1 ${dirs}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); keep the crash input in ${REGRESSIONS}")
endif()
