# Copies of JUCE's juce_audio_processors and juce_audio_plugin_client modules
# for the VST3 wrapper, mended where JUCE 7.0.5 is unsafe for us:
#
# 1. format_types/juce_VST3Common.h, ClientBufferMapperData::setUpInputChannels
#    -            const auto mapping = map[busIndex];
#    +            const auto& mapping = map[busIndex];
#    The copy of the DynamicChannelMapping (it holds a std::vector<int>) made an
#    allocation and a free on the audio thread for every active input bus on
#    every process call.
#
# 2. VST3/juce_VST3_Wrapper.cpp, JuceVST3Component::setStateInformation
#    The wrapper appends a private-data trailer to the plug-in's state (a zero
#    word, a serialised ValueTree, its 8-byte size, "JUCEPrivateData") and on
#    loading trusted the size word: a damaged project file made it read through
#    a wild pointer and crash the host. The size is now bounded by the bytes
#    actually there, the tree is walked with bounds before JUCE parses it
#    (juce_private_data_check.inc), and a bad trailer counts as absent: the
#    whole block goes to the plug-in.
#
# The copies are made at configure time from the installed modules;
# configuring fails if a mended text is not found exactly once, so a
# different JUCE cannot go unnoticed.
function(pelko_mend_once file before after)
  file(READ "${file}" text)
  string(REPLACE "${before}" "" without "${text}")
  string(LENGTH "${text}" with_length)
  string(LENGTH "${without}" without_length)
  string(LENGTH "${before}" before_length)
  math(EXPR occurrences "(${with_length} - ${without_length}) / ${before_length}")
  if(NOT occurrences EQUAL 1)
    get_filename_component(name "${file}" NAME)
    message(FATAL_ERROR "${name}: expected the text to mend once, found it ${occurrences} times:\n${before}")
  endif()
  string(REPLACE "${before}" "${after}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

function(pelko_patch_juce_wrapper modules destination)
  set(common "${modules}/juce_audio_processors/format_types/juce_VST3Common.h")
  set(wrapper "${modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
  set(check "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce_private_data_check.inc")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${common}" "${wrapper}" "${check}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  file(REMOVE_RECURSE "${destination}")
  file(COPY "${modules}/juce_audio_processors" "${modules}/juce_audio_plugin_client" DESTINATION "${destination}")

  pelko_mend_once("${destination}/juce_audio_processors/format_types/juce_VST3Common.h"
    "const auto mapping = map[busIndex];"
    "const auto& mapping = map[busIndex];")

  set(target "${destination}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
  file(COPY "${check}" DESTINATION "${destination}/juce_audio_plugin_client/VST3")
  pelko_mend_once("${target}"
    "    void setJucePrivateStateInformation (const void* data, int sizeInBytes)\n"
    "    #include \"juce_private_data_check.inc\"\n\n    void setJucePrivateStateInformation (const void* data, int sizeInBytes)\n")
  pelko_mend_once("${target}"
    "                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
"
    "                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                const auto trailerRoom = (uint64) size - jucePrivDataIdentifierSize - 2 * sizeof (uint64);

                if ((uint64) size >= jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                     && privateDataSize <= trailerRoom
                     && privateDataIsSound (buffer + trailerRoom - privateDataSize + sizeof (uint64),
                                            (size_t) privateDataSize))
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
")

  # The wrapper's translation unit is the copy's, so it sees the mended code.
  set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
    "${destination}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
endfunction()
