# A copy of JUCE's juce_audio_processors module for the VST3 wrapper, mended:
#
#   format_types/juce_VST3Common.h, ClientBufferMapperData::setUpInputChannels
#   -            const auto mapping = map[busIndex];
#   +            const auto& mapping = map[busIndex];
#
# The copy of the DynamicChannelMapping (it holds a std::vector<int>) made an
# allocation and a free on the audio thread for every active input bus on
# every process call. The copy is made at configure time from the installed
# modules; configuring fails if the line is not found exactly once, so a
# different JUCE cannot go unnoticed.
function(pelko_patch_juce_wrapper modules destination)
  set(source "${modules}/juce_audio_processors/format_types/juce_VST3Common.h")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  file(REMOVE_RECURSE "${destination}")
  file(COPY "${modules}/juce_audio_processors" DESTINATION "${destination}")
  set(target "${destination}/juce_audio_processors/format_types/juce_VST3Common.h")
  file(READ "${target}" text)
  set(before "const auto mapping = map[busIndex];")
  set(after "const auto& mapping = map[busIndex];")
  string(REPLACE "${before}" "" without "${text}")
  string(LENGTH "${text}" with_length)
  string(LENGTH "${without}" without_length)
  string(LENGTH "${before}" line_length)
  math(EXPR occurrences "(${with_length} - ${without_length}) / ${line_length}")
  if(NOT occurrences EQUAL 1)
    message(FATAL_ERROR "juce_VST3Common.h: expected the input mapping copy once, found it ${occurrences} times")
  endif()
  string(REPLACE "${before}" "${after}" text "${text}")
  file(WRITE "${target}" "${text}")
endfunction()
