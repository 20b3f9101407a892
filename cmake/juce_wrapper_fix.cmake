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
# 3. format_types/juce_VST3Common.h, MidiEventList::toMidiBuffer
#    A SysEx event (a tuning dump) became a heap MidiMessage twice over on the
#    audio thread. It now goes into the buffer framed on the stack.
#
# 4. VST3/juce_VST3_Wrapper.cpp, JuceVST3Component::processParameterChanges
#    Host automation was passed on with setValueNotifyingHost, which takes the
#    parameter's listener lock on the audio thread for every change; the only
#    listeners (the wrapper's own) ignore changes made there. It now sets the
#    value only.
#    The program parameter arriving there was only stored: a host that
#    selects a program through the processor alone (automation of the
#    program parameter, or a host whose program list talks to the processor)
#    selected nothing. It now selects the program, on the audio thread, the
#    way the plug-in takes a program selected off its message thread (the
#    plug-in's setCurrentProgram hands it to its next block without waiting).
#
# 5. VST3/juce_VST3_Wrapper.cpp, JuceVST3Component::processAudio
#    The processor's callback lock was awaited on the audio thread in every
#    block; it is now only tried, and a block that finds it taken (the host is
#    reconfiguring the plug-in meanwhile) is silent.
#
# 6. VST3/juce_VST3_Wrapper.cpp, JuceVST3Component::processAudio
#    A block larger than the host prepared for (some hosts do this at a change
#    of settings) was copied past the end of the wrapper's scratch buffer and
#    corrupted the heap. It is now processed in pieces of the prepared size.
#
# 7. VST3/juce_VST3_Wrapper.cpp, JuceVST3EditController::getMidiControllerAssignment
#    A host asking which parameter takes MIDI program changes (controller 130,
#    past the wrapper's table of 130 controllers per channel) was given the
#    parameter of controller 0 on the next channel, read past the table: the
#    program changes of a DAW track became bank selects and were lost. The
#    question is now bounds-checked, and program changes get a parameter per
#    channel of their own that reaches the plug-in as a MIDI program change.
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

  pelko_mend_once("${destination}/juce_audio_processors/format_types/juce_VST3Common.h"
    [=[            if (eventList.getEvent (i, e) != Steinberg::kResultOk)
                continue;

            if (const auto message = toMidiMessage (e))]=]
    [=[            if (eventList.getEvent (i, e) != Steinberg::kResultOk)
                continue;

            if (e.type == Steinberg::Vst::Event::kDataEvent && e.data.type == Steinberg::Vst::DataEvent::kMidiSysEx
                 && e.data.bytes != nullptr && e.data.size <= 4094)
            {
                uint8 framed[4096];
                framed[0] = 0xf0;
                memcpy (framed + 1, e.data.bytes, (size_t) e.data.size);
                framed[e.data.size + 1] = 0xf7;
                result.addEvent (framed, (int) e.data.size + 2, e.sampleOffset);
                continue;
            }

            if (const auto message = toMidiMessage (e))]=])

  pelko_mend_once("${target}"
    [=[                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                        setValueAndNotifyIfChanged (*param, (float) change->value);]=]
    [=[                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                    {
                        if (param->getValue() != (float) change->value)
                            param->setValue ((float) change->value);

                        if (vstParamID == comPluginInstance->getProgramParamID())
                        {
                            const auto programs = pluginInstance->getNumPrograms();
                            pluginInstance->setCurrentProgram (jlimit (0, programs - 1,
                                                                       (int) (change->value * programs)));
                        }
                    }]=])

  pelko_mend_once("${target}"
    [=[            const ScopedLock sl (pluginInstance->getCallbackLock());

            pluginInstance->setNonRealtime (data.processMode == Vst::kOffline);]=]
    [=[            const ScopedTryLock sl (pluginInstance->getCallbackLock());

            if (! sl.isLocked())
            {
                buffer.clear();
                return;
            }

            pluginInstance->setNonRealtime (data.processMode == Vst::kOffline);]=])

  pelko_mend_once("${target}"
    [=[    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };]=]
    [=[    template <typename FloatType>
    bool processInPreparedPieces (Vst::ProcessData& data)
    {
        const auto limit = preparedBlockSize;

        if (limit <= 0 || data.numSamples <= limit)
            return false;

        constexpr int32 maxBuses = 16;
        Vst::AudioBusBuffers inputs[maxBuses], outputs[maxBuses];
        FloatType* channels[1024];

        if (data.numInputs > maxBuses || data.numOutputs > maxBuses)
        {
            // More buses than this plug-in has: nothing to map, silence.
            for (int32 b = 0; b < data.numOutputs; ++b)
                if (auto** out = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[b]))
                    for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
                        if (out[c] != nullptr)
                            FloatVectorOperations::clear (out[c], (int) data.numSamples);

            return true;
        }

        wholeBlockMidi.swapWith (midiBuffer);

        for (int start = 0; start < data.numSamples; start += limit)
        {
            const auto length = jmin (limit, (int) data.numSamples - start);
            size_t used = 0;

            const auto offset = [&] (Vst::AudioBusBuffers* from, Vst::AudioBusBuffers* to, int32 count)
            {
                for (int32 b = 0; b < count; ++b)
                {
                    to[b] = from[b];
                    auto** source = getAudioBusPointer (detail::Tag<FloatType>{}, from[b]);

                    if (source == nullptr || from[b].numChannels <= 0)
                        continue;

                    if (used + (size_t) from[b].numChannels > std::size (channels))
                        return false;

                    for (int32 c = 0; c < from[b].numChannels; ++c)
                        channels[used + (size_t) c] = source[c] != nullptr ? source[c] + start : nullptr;

                    getAudioBusPointer (detail::Tag<FloatType>{}, to[b]) = channels + used;
                    used += (size_t) from[b].numChannels;
                }

                return true;
            };

            if (! offset (data.inputs, inputs, data.numInputs) || ! offset (data.outputs, outputs, data.numOutputs))
                break;

            auto piece = data;
            piece.numSamples = length;
            piece.inputs = data.numInputs > 0 ? inputs : nullptr;
            piece.outputs = data.numOutputs > 0 ? outputs : nullptr;
            midiBuffer.clear();
            midiBuffer.addEvents (wholeBlockMidi, start, length, -start);
            processAudio<FloatType> (piece);
        }

        midiBuffer.swapWith (wholeBlockMidi);
        midiBuffer.clear();
        wholeBlockMidi.clear();
        return true;
    }

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        if (processInPreparedPieces<FloatType> (data))
            return;

        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };]=])

  pelko_mend_once("${target}"
    [=[        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);]=]
    [=[        bufferMapper.updateFromProcessor (p);
        bufferMapper.prepare (bufferSize);
        preparedBlockSize = bufferSize;
        wholeBlockMidi.ensureSize (2048);
        wholeBlockMidi.clear();]=])

  pelko_mend_once("${target}"
    [=[    MidiBuffer midiBuffer;]=]
    [=[    MidiBuffer midiBuffer, wholeBlockMidi;
    int preparedBlockSize = 0;]=])

  pelko_mend_once("${target}"
    [=[       #if JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS
        resultID = midiControllerToParameter[channel][midiControllerNumber];
        return kResultTrue; // Returning false makes some hosts stop asking for further MIDI Controller Assignments]=]
    [=[       #if JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS
        if (! isPositiveAndBelow ((int) channel, (int) numMIDIChannels))
            return kResultFalse;

        if (midiControllerNumber == Vst::kCtrlProgramChange)
        {
            resultID = programChangeToParameter[channel];
            return kResultTrue;
        }

        if (! isPositiveAndBelow ((int) midiControllerNumber, (int) Vst::kCountCtrlNumber))
            return kResultFalse;

        resultID = midiControllerToParameter[channel][midiControllerNumber];
        return kResultTrue; // Returning false makes some hosts stop asking for further MIDI Controller Assignments]=])

  pelko_mend_once("${target}"
    [=[    MidiController parameterToMidiController[(int) numMIDIChannels * (int) Vst::kCountCtrlNumber];
    Vst::ParamID midiControllerToParameter[numMIDIChannels][Vst::kCountCtrlNumber];]=]
    [=[    // The controllers of every channel, then a program change per channel.
    MidiController parameterToMidiController[(int) numMIDIChannels * ((int) Vst::kCountCtrlNumber + 1)];
    Vst::ParamID midiControllerToParameter[numMIDIChannels][Vst::kCountCtrlNumber];
    Vst::ParamID programChangeToParameter[numMIDIChannels];]=])

  pelko_mend_once("${target}"
    [=[                parameters.addParameter (new Vst::Parameter (toString ("MIDI CC " + String (c) + "|" + String (i)),
                                         static_cast<Vst::ParamID> (p) + parameterToMidiControllerOffset, nullptr, 0, 0,
                                         0, Vst::kRootUnitId));
            }
        }]=]
    [=[                parameters.addParameter (new Vst::Parameter (toString ("MIDI CC " + String (c) + "|" + String (i)),
                                         static_cast<Vst::ParamID> (p) + parameterToMidiControllerOffset, nullptr, 0, 0,
                                         0, Vst::kRootUnitId));
            }
        }

        for (int c = 0; c < numMIDIChannels; ++c)
        {
            const auto p = (int) numMIDIChannels * (int) Vst::kCountCtrlNumber + c;
            programChangeToParameter[c] = static_cast<Vst::ParamID> (p) + parameterToMidiControllerOffset;
            parameterToMidiController[p].channel = c;
            parameterToMidiController[p].ctrlNumber = Vst::kCtrlProgramChange;

            parameters.addParameter (new Vst::Parameter (toString ("MIDI PC " + String (c)),
                                     static_cast<Vst::ParamID> (p) + parameterToMidiControllerOffset, nullptr, 0, 0,
                                     0, Vst::kRootUnitId));
        }]=])

  pelko_mend_once("${target}"
    [=[            else if (ctrlNumber == Vst::kPitchBend)
                midiBuffer.addEvent (MidiMessage::pitchWheel (channel,
                                                              jlimit (0, 0x3fff, (int) (value * 0x4000))), offsetSamples);]=]
    [=[            else if (ctrlNumber == Vst::kPitchBend)
                midiBuffer.addEvent (MidiMessage::pitchWheel (channel,
                                                              jlimit (0, 0x3fff, (int) (value * 0x4000))), offsetSamples);
            else if (ctrlNumber == Vst::kCtrlProgramChange)
                midiBuffer.addEvent (MidiMessage::programChange (channel, jlimit (0, 127, roundToInt (value * 127.0))),
                                     offsetSamples);]=])

  # The wrapper's translation unit is the copy's, so it sees the mended code.
  set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
    "${destination}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
endfunction()
