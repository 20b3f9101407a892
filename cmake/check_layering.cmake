# Fails when a lower layer includes a higher one: common/ stands on nothing of
# ours, patch/ only on common/, and the engine, patch model and tunings (the
# core) never on JUCE or the GUI.
#   cmake -DSOURCE=<repo root> -P check_layering.cmake
set(rules
  "common|engine/|patch/|processor/|gui/|tunings/|juce"
  "patch|engine/|processor/|gui/|juce"
  "engine|processor/|gui/|juce"
  "tunings|processor/|gui/|juce")
set(failures "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  file(GLOB_RECURSE files "${SOURCE}/${folder}/*.h" "${SOURCE}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      foreach(banned ${parts})
        if(line MATCHES "#[ \t]*include[ \t]*[<\"]${banned}")
          file(RELATIVE_PATH rel "${SOURCE}" "${file}")
          string(APPEND failures "${rel}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes across layers:\n${failures}")
endif()
