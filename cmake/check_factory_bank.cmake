# The committed factory image must be what the committed designs build.
execute_process(COMMAND "${TOOL}" "${DESIGNS}" "${OUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_factory_bank failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${IMAGE}" RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "resources/factory_bank.bin is stale: run make_factory_bank ${DESIGNS} ${IMAGE}")
endif()
