/*
 * Maps single bytes of the patch's general section to the host's 0..1 parameter values and back.
 * Construction resolves a coordinate to its catalogue descriptor and value type, and the
 * conversions, names and texts then follow that type. A host write becomes a byte, is kept both as
 * the current value and as a numbered pending write, and is signalled through the notifier. In the
 * other direction the patch refreshes the current byte and announcements tell the host, while a
 * small echo state sorts late replies to them from real edits.
 */
#include "processor/PPEAudioParameter.h"

#include <cmath>
#include <stdexcept>

// A row's position is the host index, so {0, 6, 7} is parameter 8 because {0, 0, 2} sits before
// it. Inserting or reordering rows would make saved automation drive other parameters.
const metapatch_param_coords_t hostParameterCoords[hostParameterCount] = {
    {0, 6, 0}, {0, 6, 1}, {0, 6, 2},  {0, 6, 3},  {0, 6, 4},  {0, 6, 5},  {0, 6, 6},  {0, 0, 2},  {0, 6, 7},
    {0, 6, 8}, {0, 6, 9}, {0, 6, 10}, {0, 6, 11}, {0, 6, 12}, {0, 6, 13}, {0, 6, 14}, {0, 7, 0},  {0, 7, 1},
    {0, 7, 2}, {0, 7, 3}, {0, 7, 4},  {0, 7, 5},  {0, 7, 6},  {0, 0, 3},  {0, 7, 7},  {0, 7, 8},  {0, 7, 9},
    {0, 7, 10}, {0, 0, 0}, {0, 7, 11}, {0, 7, 12}, {0, 7, 13}, {0, 0, 6},
};

namespace {

// A host value computed as v / steps comes back as v: the small lift keeps
// truncation from landing one byte low, yet halfway values still truncate
// down (0.5 on ten choices is choice 4).
constexpr float truncation_lift = 0.001f;

const metapatch_param_t* descriptor_of(metapatch_param_coords_t c)
{
    if (c.section >= metapatch_section_count || metapatch_sections[c.section].typed)
        return nullptr;
    const metapatch_section_t& s = metapatch_sections[c.section];
    // Where a section has several kinds, the slot number itself selects the kind; otherwise all
    // slots share kind 0.
    const uint8_t kind = s.kind_count > 1 ? c.slot : 0;
    const metapatch_module_t* m = metapatch_module_of_kind(c.section, kind);
    if (m == nullptr || c.slot >= s.slot_count || c.parameter >= m->param_count)
        return nullptr;
    return &m->params[c.parameter];
}

} // namespace

// Throws on a coordinate without descriptor or type, so the other methods use both pointers
// unchecked.
PPEAudioParameter::PPEAudioParameter(metapatch_param_coords_t c, std::function<void(metapatch_param_coords_t)>* n)
    : coords(c), notifier(n)
{
    descriptor = descriptor_of(c);
    if (descriptor == nullptr)
        throw std::runtime_error("Invalid param");
    valueType = descriptor->type;
    if (valueType == nullptr)
        throw std::runtime_error("Invalid param type");
    plainName = descriptor->name;
    name = c.section == metapatch_section_general && c.slot == metapatch_block_macros2 ? plainName + " Alt" : plainName;
    switch (valueType->kind)
    {
    case metapatch_type_kind_range:
        // Both ends count: a range of 1..17 has 17 steps.
        numSteps = valueType->max - valueType->min + 1;
        discrete = true;
        break;
    case metapatch_type_kind_choices:
        numSteps = int(valueType->choice_count);
        discrete = true;
        boolean = valueType->role == metapatch_role_switch;
        break;
    default:
        numSteps = 128;
        break;
    }
    current = uint8_t(descriptor->default_value);
}

float PPEAudioParameter::valueOfByte(uint8_t v) const
{
    switch (valueType->kind)
    {
    case metapatch_type_kind_continuous:
        return float(v) * (1.0f / 127.0f);
    case metapatch_type_kind_range:
        // A range of 1..17 maps byte 5 to 4 / 16 = 0.25; a range of one value gives 0 instead of
        // dividing by zero.
        return valueType->max > valueType->min ? float(v - valueType->min) / float(valueType->max - valueType->min) : 0.0f;
    case metapatch_type_kind_choices:
        return valueType->choice_count > 1 ? float(v) / float(valueType->choice_count - 1) : 0.0f;
    default:
        return 0.0f;
    }
}

uint8_t PPEAudioParameter::byteOfValue(float x) const
{
    // NaN and both infinities become 0, so even positive infinity selects the lowest byte.
    x = std::isfinite(x) ? juce::jlimit(0.0f, 1.0f, x) : 0.0f;
    switch (valueType->kind)
    {
    case metapatch_type_kind_continuous:
        return uint8_t(std::min(127.0f, std::trunc(x * 127.0f + truncation_lift)));
    case metapatch_type_kind_range:
    {
        // The minimum is added after truncation: on 1..17, 0.25 gives 4.001, then 4, then byte 5.
        const int b = int(std::trunc(x * float(valueType->max - valueType->min) + truncation_lift)) + valueType->min;
        return uint8_t(juce::jlimit(int(valueType->min), int(valueType->max), b));
    }
    case metapatch_type_kind_choices:
    {
        const int last = int(valueType->choice_count) - 1;
        return uint8_t(juce::jlimit(0, std::max(last, 0), int(std::trunc(x * float(last) + truncation_lift))));
    }
    default:
        return 0;
    }
}

float PPEAudioParameter::getValue() const
{
    return valueOfByte(current.load());
}

// Repeats are dropped first, then one stale echo, and only what remains is a write. Say 40 was
// announced and is current: a host write of 50 is stored and arms 40 as stale, a late 40 is
// refused and requests a new announcement, and a further 40 counts as a real edit.
void PPEAudioParameter::setValue(float newValue)
{
    const uint8_t b = byteOfValue(newValue);
    if (b == current.load())
    {
        if (int(b) == unconfirmed.load())
            unconfirmed = -1; // the announcement came back in its turn
        return;
    }
    // The exchange disarms the echo whether or not it matches, so a differing write also ends the
    // wait.
    if (int(b) == staleEcho.exchange(-1))
    {
        reannounce = true; // our own announcement, handed back after something newer
        return;
    }
    const int overtaken = unconfirmed.exchange(-1);
    if (overtaken >= 0 && overtaken != int(b))
        staleEcho = overtaken;

    current = b;
    // The write number sits above the byte: write 3 of byte 5 is 3 * 256 + 5 = 773. A stored write
    // is never negative, which leaves -1 free to mean none. It is stored before the notifier runs,
    // so the callee can already take it.
    pending = (writeCount.fetch_add(1) + 1) << 8 | b;
    if (notifier != nullptr && *notifier)
        (*notifier)(coords);
}

void PPEAudioParameter::refreshFromPatch(uint8_t b)
{
    // A pending host write is newer than the patch's byte and must not be overwritten by it.
    if (pending.load() < 0)
        current = b;
}

void PPEAudioParameter::announce(uint8_t b)
{
    // Both are set before the message goes out, since a listener may answer with setValue during
    // the call. The current byte is not changed here.
    announced = b;
    unconfirmed = b;
    sendValueChangedMessageToListeners(valueOfByte(b));
}

void PPEAudioParameter::armStaleEcho()
{
    // Compares with the current byte, so the restored byte must already be in place, and the
    // load's own announcement must come afterwards. With 30 announced and 80 restored, 30 is
    // armed; if they are equal, or nothing was ever announced, the result is -1.
    const int before = announced.load();
    staleEcho = before != int(current.load()) ? before : -1;
}

// The parameter's own default, the byte a fresh patch holds, so that a host's
// "reset to default" gives the sound of a fresh patch (the value type's
// default would put "Volume" at 0 and mute the synth).
float PPEAudioParameter::getDefaultValue() const
{
    return valueOfByte(uint8_t(juce::jlimit(0, 127, int(descriptor->default_value))));
}

juce::String PPEAudioParameter::getName(int maximumStringLength) const
{
    if (maximumStringLength >= name.length())
        return name;
    if (maximumStringLength < 1)
        return {};
    // A name that does not fit is cut from the plain one, so the suffix disappears whole rather
    // than leaving a fragment.
    return plainName.substring(0, maximumStringLength);
}

juce::String PPEAudioParameter::getLabel() const { return {}; }
int PPEAudioParameter::getNumSteps() const { return numSteps; }
bool PPEAudioParameter::isDiscrete() const { return discrete; }
bool PPEAudioParameter::isBoolean() const { return boolean; }

juce::String PPEAudioParameter::getText(float value, int maximumStringLength) const
{
    // Limits outside 1..127 fall back to 128, the size of the text buffer below.
    const int n = maximumStringLength >= 1 && maximumStringLength <= 127 ? maximumStringLength : 128;
    const uint8_t b = byteOfValue(value);
    switch (valueType->kind)
    {
    case metapatch_type_kind_choices:
        return juce::String::fromUTF8(valueType->choices[b].name).substring(0, n);
    case metapatch_type_kind_range:
        return juce::String(int(b)).substring(0, n);
    case metapatch_type_kind_continuous:
    {
        metapatch_formatter_fn format = valueType->formatter != nullptr
                                            ? valueType->formatter
                                            : metapatch_types[metapatch_type_index_default].formatter;
        char text[128] = {};
        // The formatter's size includes the terminating NUL, so a limit of 8 yields at most 7
        // characters here. An empty result falls back to the byte's number.
        if (format != nullptr && format(text, size_t(n), b, coords, nullptr) != 0)
            return juce::String::fromUTF8(text);
        return juce::String(int(b));
    }
    default:
        return {};
    }
}

float PPEAudioParameter::getValueForText(const juce::String& text) const
{
    switch (valueType->kind)
    {
    case metapatch_type_kind_range:
        return valueType->max > valueType->min
                   ? float(int(uint8_t(text.getIntValue() & 0xFF)) - valueType->min) / float(valueType->max - valueType->min)
                   : 0.0f;
    case metapatch_type_kind_choices:
        // Names must match exactly, and the first of two equal names wins. Unknown text returns
        // the current value, so applying it changes nothing.
        for (uint64_t i = 0; i < valueType->choice_count; ++i)
            if (text == juce::String::fromUTF8(valueType->choices[i].name))
                return valueType->choice_count > 1 ? float(i) / float(valueType->choice_count - 1) : 0.0f;
        return getValue();
    case metapatch_type_kind_continuous:
        // Formatted texts are not parsed back; the current value stands.
        return getValue();
    default:
        return 0.0f;
    }
}
