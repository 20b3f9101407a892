/*
 * Checks that a plugin state survives the trip to its binary document and back, and that damaged
 * or foreign documents are handled predictably. States are written with writeStateDocument, or a
 * document is built by hand from XML or raw text inside the same framing. Either kind is then read
 * into a sentinel state whose fields hold unusual values. Comparing that result with an expected
 * state shows both what a successful load sets and that a refused load leaves the target alone.
 * Smaller tests cover single patch elements, the name filter and the running clock.
 */
#include "processor/state_document.h"

#include "patch/serial.h"
#include "patch_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// States live on the heap: ~200 KB each.
std::unique_ptr<ProcessorState> defaultState()
{
    auto s = std::make_unique<ProcessorState>();
    // A load falls back to these same values for whatever a document leaves out, so the tests use
    // a fresh default state as the expected result.
    processor_state_init_defaults(s.get());
    return s;
}

// A state no load would produce, to see whether a read touched it.
std::unique_ptr<ProcessorState> sentinelState()
{
    auto s = defaultState();
    // Polyphony 3 and master volume 1 differ from the defaults of 16 and 160, so a load that
    // resets to defaults is told apart from one that does nothing. The values are fixed, so two
    // sentinel states compare equal.
    s->bankIndex = 42;
    s->polyphony = 3;
    s->masterVolume = 1;
    s->internalClock = -1.0;
    std::strcpy(s->currentPatch.name, "Sentinel");
    std::strcpy(s->tunings[2].name, "Kept");
    // XOR changes the byte whatever the factory bank holds there, which a plain assignment could
    // not promise.
    s->bank[17].body[0] ^= 0x7F;
    return s;
}

// Compares member by member, so that a failure names the field or slot. Patches, tables and the
// MIDI mapping are compared as raw bytes, which also catches differences a string compare would
// miss, such as leftovers after a name's terminator.
void expectSameState(const ProcessorState& a, const ProcessorState& b)
{
    for (int i = 0; i < tuning_slot_count; ++i)
    {
        EXPECT_EQ(std::memcmp(&a.tunings[i].table, &b.tunings[i].table, sizeof(KeyTuningTable)), 0) << "tuning " << i;
        // Compared over the whole field and not as a C string, because a 16-byte name has no
        // terminator.
        EXPECT_EQ(std::memcmp(a.tunings[i].name, b.tunings[i].name, tuning_slot_name_size), 0) << "tuning " << i;
    }
    // The assertion leaves this helper at the first differing slot, so the fields below go
    // unchecked in that case. The calling test still carries on.
    for (size_t i = 0; i < metapatch_bank_size; ++i)
        ASSERT_EQ(std::memcmp(&a.bank[i], &b.bank[i], sizeof(metapatch_t)), 0) << "bank slot " << i;
    EXPECT_EQ(std::memcmp(&a.currentPatch, &b.currentPatch, sizeof(metapatch_t)), 0);
    EXPECT_EQ(std::memcmp(&a.midiMapping, &b.midiMapping, sizeof(MidiMappingSettings)), 0);
    EXPECT_EQ(a.bankIndex, b.bankIndex);
    EXPECT_EQ(a.globalTuningIndex, b.globalTuningIndex);
    EXPECT_EQ(a.internalClockTempo, b.internalClockTempo);
    EXPECT_EQ(a.polyMode, b.polyMode);
    EXPECT_EQ(a.polyphony, b.polyphony);
    EXPECT_EQ(a.forceInternalClock, b.forceInternalClock);
    EXPECT_EQ(a.masterVolume, b.masterVolume);
    // An exact comparison of doubles: it holds only if the written text has enough digits to give
    // back the same value.
    EXPECT_EQ(a.internalClock, b.internalClock);
    EXPECT_EQ(a.inAdvancedView, b.inAdvancedView);
    EXPECT_EQ(a.simpleMatrixIsAlternate, b.simpleMatrixIsAlternate);
}

juce::MemoryBlock save(const ProcessorState& state)
{
    juce::MemoryBlock block;
    writeStateDocument(state, block);
    return block;
}

// JUCE does the framing here, so documents built from elements also check that the reader agrees
// with JUCE's own binary format.
juce::MemoryBlock wrapXml(const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

// The binary framing around any text, with a chosen magic and length.
juce::MemoryBlock wrapText(const std::string& text, uint32_t magic = 0x21324356, int64_t length = -1)
{
    // A negative length stands for the true text size. Other values are stored as given, cut to 32
    // bits, so a test can claim a length that does not match the bytes.
    juce::MemoryBlock block;
    // The header is two little-endian words, magic then length, on hosts of either byte order.
    const uint32_t words[2] = {juce::ByteOrder::swapIfBigEndian(magic),
                               juce::ByteOrder::swapIfBigEndian(uint32_t(length < 0 ? text.size() : size_t(length)))};
    block.append(words, sizeof words);
    block.append(text.data(), text.size());
    // One NUL ends the block and is not counted in the length. This is why the tests take 9 off
    // the block size to get the text size: 8 header bytes and this one.
    block.append("", 1);
    return block;
}

// Keeps the target next to the verdict, so that a test can inspect the state after a refusal as
// well.
struct Loaded
{
    bool accepted;
    std::unique_ptr<ProcessorState> state;
};

// The target starts as a sentinel and not as defaults. A field the reader forgets to set would
// keep its odd value, such as polyphony 3, and fail the comparison instead of matching by luck.
Loaded load(const void* data, size_t size)
{
    Loaded result {false, sentinelState()};
    result.accepted = readStateDocument(data, int(size), *result.state);
    return result;
}

Loaded load(const juce::MemoryBlock& block) { return load(block.getData(), block.getSize()); }

// Parses with JUCE's parser and not with the reader under test, so the layout checks do not depend
// on that reader. The result is null when parsing fails.
std::unique_ptr<juce::XmlElement> parseSaved(const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

// Builds the Base64 text of a patch with a chosen size, tag and version. The defaults give a
// readable form; the other arguments each spoil one property.
std::string serialBase64(const metapatch_t& patch, int size = int(metapatch_serial_size), int tag = 'P', int version = 1)
{
    // The extra zero byte lets a caller ask for one byte more than the form, 1025 in place of
    // 1024, without reading past the array.
    uint8_t form[metapatch_serial_size + 1] = {};
    metapatch_serialize(&patch, form);
    // Set after serializing, which writes the whole form and would overwrite them.
    form[0] = uint8_t(tag);
    form[1] = uint8_t(version);
    return juce::Base64::toBase64(form, size_t(size)).toStdString();
}

// The parent owns the new element, so the returned pointer is valid only while the parent lives.
juce::XmlElement* addPatch(juce::XmlElement& parent, const char* tag, int index, const std::string& text)
{
    auto* e = parent.createNewChildElement(tag);
    e->setAttribute("index", index);
    e->addTextElement(text);
    return e;
}

// The empty patch with one byte that the old-empty-form test does not look at.
metapatch_t oldEmptyForm()
{
    metapatch_t p;
    metapatch_init_empty(&p);
    // Picks 90, or 91 if the empty patch already has 90, so that the byte is sure to change.
    p.body[metapatch_general_volume] = uint8_t(p.body[metapatch_general_volume] == 90 ? 91 : 90);
    return p;
}

// The load starts from a sentinel, so equality here also proves that the reader replaces the
// values the sentinel had changed.
TEST(StateDocument, DefaultStateRoundTrips)
{
    const auto defaults = defaultState();
    const Loaded loaded = load(save(*defaults));
    ASSERT_TRUE(loaded.accepted);
    expectSameState(*loaded.state, *defaults);
}

TEST(StateDocument, EditedStateRoundTrips)
{
    // A fixed seed repeats the same patches on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    auto edited = defaultState();
    // Steps of three leave default patches between the random ones, so a slot written or read at
    // the wrong index shows up.
    for (size_t i = 0; i < metapatch_bank_size; i += 3)
        edited->bank[i] = test_patches::random_patch(rng, ("Bank " + std::to_string(i)).c_str());
    // Slot 4 is not a multiple of three, so the loop has not filled it. It looks like an old empty
    // patch but has one edited byte, which must come back and not be flattened to the empty patch.
    edited->bank[4] = oldEmptyForm();
    edited->currentPatch = test_patches::random_patch(rng, "Cur\xC2\xB0rent!");
    for (int slot : {0, 3, 7})
    {
        TuningSlot& t = edited->tunings[slot];
        for (int k = 0; k < tuning_key_count; ++k)
        {
            // The remainder keeps the semitone at 126 or below. In the stored triple, 127 127 127
            // means that a key is not retuned, so a semitone of 127 with fraction 16383 could not
            // be told from that mark. The fraction takes the full 14 bits, 0 to 16383.
            t.table.semitone[k] = uint8_t(rng() % 127);
            t.table.fraction[k] = int16_t(rng() % 16384);
        }
        std::snprintf(t.name, sizeof t.name, "Scale %d\xC2\xB0", slot);
    }
    edited->tunings[5].table.fraction[0] = 16383; // one key off identity, the rest standard
    std::memcpy(edited->tunings[5].name, "1234567890123456", tuning_slot_name_size); // fills the field
    // The three expression controllers come first, then the four controller pairs, then the single
    // settings. The values include 0 and 129, the two ends to which the reader clamps a controller
    // number, and 128.
    edited->midiMapping = {{3, 4, 129}, {{5, 6}, {7, 128}, {129, 0}, {127, 9}}, 10, 11, 24, 5, 96, 4, 0};
    edited->bankIndex = 77;
    edited->globalTuningIndex = 3;
    edited->internalClockTempo = 333;
    edited->polyMode = 2;
    edited->polyphony = 5;
    edited->forceInternalClock = 1;
    edited->masterVolume = 0;
    // More digits than a double can hold, so the writer has to print at full precision for the
    // value to return unchanged.
    edited->internalClock = 1723456789.123456789;
    edited->inAdvancedView = 1;
    edited->simpleMatrixIsAlternate = 1;

    const Loaded loaded = load(save(*edited));
    ASSERT_TRUE(loaded.accepted);
    expectSameState(*loaded.state, *edited);
}

TEST(StateDocument, WrittenDocumentHasTheFramingAndLayout)
{
    auto state = defaultState();
    // Key 1 normally plays semitone 1, so this single change takes slot 6 off the standard tuning
    // and makes it the one slot that is written.
    state->tunings[6].table.semitone[1] = 2;
    const juce::MemoryBlock block = save(*state);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // Must come before the subtractions below: with a smaller block the unsigned size minus 9
    // would wrap round to a huge number.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), uint32_t(block.getSize() - 9));
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const std::string text(reinterpret_cast<const char*>(bytes + 8), block.getSize() - 9);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const auto xml = parseSaved(block);
    ASSERT_NE(xml, nullptr);
    // The names are compared by position, so the order of the attributes is part of what is fixed
    // here, not just their presence.
    const char* rootAttributes[] = {"internalClockTempo", "forceInternalClock", "polyMode", "polyphony",
                                    "internalClock", "masterVolume", "globalTuningIndex", "bankIndex",
                                    "inAdvancedView", "simpleMatrixIsAlternate"};
    // The counts are asserted before the loops, which then cover the complete list: an extra
    // attribute fails here and would otherwise pass unseen.
    ASSERT_EQ(xml->getNumAttributes(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(xml->getAttributeName(i), rootAttributes[i]);
    const char* children[] = {"MIDIMapping", "CurrentPatch", "Tunings", "Bank"};
    ASSERT_EQ(xml->getNumChildElements(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(xml->getChildElement(i)->getTagName(), children[i]);

    const char* mapping[] = {"channel", "volumeCC", "bendRange", "mpeBendRange", "holdPedalCC", "mpePressure",
                             "mpeSlide", "exprCC0", "exprCC1", "exprCC2", "ctrl0CC0", "ctrl0CC1", "ctrl1CC0",
                             "ctrl1CC1", "ctrl2CC0", "ctrl2CC1", "ctrl3CC0", "ctrl3CC1"};
    const auto* m = xml->getChildElement(0);
    ASSERT_EQ(m->getNumAttributes(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(m->getAttributeName(i), mapping[i]);

    const auto* tunings = xml->getChildByName("Tunings");
    ASSERT_EQ(tunings->getNumChildElements(), 1); // identity slots are not written
    // The fallback of -1 tells a missing index from a real index of 0.
    EXPECT_EQ(tunings->getChildElement(0)->getIntAttribute("index", -1), 6);
    EXPECT_EQ(tunings->getChildElement(0)->getAttributeName(0), "name");

    const auto* bank = xml->getChildByName("Bank");
    ASSERT_EQ(bank->getNumChildElements(), int(metapatch_bank_size));
    int emptySlots = 0;
    for (int i = 0; i < int(metapatch_bank_size); ++i)
    {
        const auto* p = bank->getChildElement(i);
        EXPECT_EQ(p->getTagName(), "Patch");
        EXPECT_EQ(p->getIntAttribute("index", -1), i);
        // Holds for both shapes of a patch element, since the count of attributes before the index
        // may differ between them.
        EXPECT_EQ(p->getAttributeName(p->getNumAttributes() - 1), "index");
        emptySlots += p->hasAttribute("empty") ? 1 : 0;
    }
    EXPECT_GT(emptySlots, 0); // the factory bank's unused slots hold the empty patch
}

// The short form with the empty attribute drops the patch data, so it may stand only for a patch
// whose stored content equals the empty patch. Each case is written, checked for its shape and
// read back.
TEST(StateDocument, OnlyTheExactEmptyPatchIsWrittenAsEmpty)
{
    metapatch_t empty;
    metapatch_init_empty(&empty);
    const metapatch_t oldForm = oldEmptyForm();
    // Confirms that the fixture passes the looser old-form test. Otherwise the case would not show
    // that the writer applies the stricter one.
    ASSERT_TRUE(metapatch_is_old_empty_form(&oldForm));
    metapatch_t renamed = empty;
    std::strcpy(renamed.name, "(empty) 2");
    metapatch_t withReserved = empty;
    withReserved.reserved = 5; // not part of any stored form

    struct Case
    {
        const char* what;
        const metapatch_t* patch;
        bool writtenEmpty;
    };
    const Case cases[] = {
        {"empty patch", &empty, true},
        {"empty patch, reserved byte set", &withReserved, true},
        {"old empty form, one byte edited", &oldForm, false},
        {"renamed empty patch", &renamed, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto e = patchToXml(*c.patch, stateDocumentBankPatchTag);
        // A missing attribute reads as false, so this covers both shapes. The next check ties the
        // text to it: an empty patch has none, any other patch carries its data.
        EXPECT_EQ(e->getBoolAttribute("empty"), c.writtenEmpty);
        EXPECT_EQ(e->getAllSubText().isEmpty(), c.writtenEmpty);
        metapatch_t back;
        // Filled with a pattern so that body or name bytes the reader fails to write do not match
        // by accident.
        std::memset(&back, 0xEE, sizeof back);
        back.reserved = 0;
        ASSERT_TRUE(patchFromXml(*e, back, stateDocumentBankPatchTag));
        metapatch_t expected = *c.patch;
        expected.reserved = 0;
        EXPECT_EQ(std::memcmp(back.body, expected.body, metapatch_body_size), 0);
        EXPECT_STREQ(back.name, expected.name);
    }
}

TEST(StateDocument, PatchElementsRead)
{
    std::mt19937 rng(7);
    const metapatch_t random = test_patches::random_patch(rng, "Rand");
    metapatch_t empty;
    metapatch_init_empty(&empty);

    metapatch_t badName = random;
    // '~' and 'é' are not allowed, the trailing lead byte is half a character.
    std::memcpy(badName.name, "A~B\xC3\xA9" "C\xC2\xB0" "D\xE2", 11);
    // The bytes above are written as separate literals because a hex escape takes in each hex
    // digit that follows it, and the letters C and D would count as such. Eleven bytes are ten
    // name bytes and the literal's own NUL.
    badName.name[11] = 0;

    // One element to build and the outcome it must have. A refusal is a false result together with
    // an untouched target.
    struct Case
    {
        const char* what;
        const char* tag;
        const char* emptyAttribute; // null: none
        std::string text;
        bool read;
        const metapatch_t* expected; // null: the target unchanged
        const char* expectedName;
    };
    // A full form of 1024 bytes gives 1368 Base64 characters, so cutting at 1365 leaves a single
    // character in the last group, which cannot decode. The size must match exactly, as 1023 and
    // 1025 both fail. An older version number is read while a newer one is refused. A bad name
    // does not refuse the patch: it is filtered and the body stays as stored.
    const Case cases[] = {
        {"serial form", "Patch", nullptr, serialBase64(random), true, &random, "Rand"},
        {"surrounding white space", "Patch", nullptr, "\n  " + serialBase64(random) + "\n", true, &random, "Rand"},
        {"empty attribute", "Patch", "1", "", true, &empty, "(empty)"},
        {"empty attribute wins over text", "Patch", "true", serialBase64(random), true, &empty, "(empty)"},
        {"empty attribute false", "Patch", "0", serialBase64(random), true, &random, "Rand"},
        {"other tag", "CurrentPatch", nullptr, serialBase64(random), false, nullptr, nullptr},
        {"no text", "Patch", nullptr, "", false, nullptr, nullptr},
        {"not Base64", "Patch", nullptr, "!!not base64!!", false, nullptr, nullptr},
        {"Base64 cut inside a group", "Patch", nullptr, serialBase64(random).substr(0, 1365), false, nullptr, nullptr},
        {"1023 bytes", "Patch", nullptr, serialBase64(random, 1023), false, nullptr, nullptr},
        {"1025 bytes", "Patch", nullptr, serialBase64(random, 1025), false, nullptr, nullptr},
        {"tag Q", "Patch", nullptr, serialBase64(random, 1024, 'Q'), false, nullptr, nullptr},
        {"version 2", "Patch", nullptr, serialBase64(random, 1024, 'P', 2), false, nullptr, nullptr},
        {"version 0", "Patch", nullptr, serialBase64(random, 1024, 'P', 0), true, &random, "Rand"},
        {"huge text", "Patch", nullptr, std::string(100000, 'A'), false, nullptr, nullptr},
        {"name filtered", "Patch", nullptr, serialBase64(badName), true, &random, "ABC\xC2\xB0" "D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::XmlElement e(c.tag);
        if (c.emptyAttribute != nullptr)
            e.setAttribute("empty", c.emptyAttribute);
        // Present in each case to prove that the name comes from the serial form and not from this
        // attribute.
        e.setAttribute("name", "ignored");
        if (!c.text.empty())
            e.addTextElement(c.text);

        auto target = defaultState();
        // A copy, since the reference taken below follows whatever the read does to the slot.
        const metapatch_t before = target->bank[9];
        EXPECT_EQ(patchFromXml(e, target->bank[9], stateDocumentBankPatchTag), c.read);
        const metapatch_t& got = target->bank[9];
        if (c.expected == nullptr)
        {
            EXPECT_EQ(std::memcmp(&got, &before, sizeof got), 0);
            continue;
        }
        EXPECT_EQ(std::memcmp(got.body, c.expected->body, metapatch_body_size), 0);
        EXPECT_STREQ(got.name, c.expectedName);
        // The tail of the name field has to be zero, because patches are compared elsewhere as
        // whole blocks of memory.
        for (size_t i = std::strlen(got.name); i < metapatch_name_size; ++i)
            EXPECT_EQ(got.name[i], 0);
    }
}

// A stored patch may carry codes this catalogue does not know (a newer
// version's choices and kinds). The state they give must be the state that
// a save and reload give: the same document is written each time.
TEST(StateDocument, UnknownCodesLoadAsAStateThatReloadsToItself)
{
    std::mt19937 rng(3);
    metapatch_t patch = test_patches::random_patch(rng, "Codes");
    test_patches::set(&patch, metapatch_section_osc, 0, 0, 29); // square: parameter 1 is its pitch source
    uint8_t form[metapatch_serial_size];
    metapatch_serialize(&patch, form);
    // The serial form is one tag byte, one version byte, the name field and then the body, so
    // section offsets within the body start here.
    const size_t body = 2 + metapatch_name_size;
    // Oscillator 1's pitch source names no choice; effect slot 1 names no kind.
    form[body + metapatch_section_offsets[metapatch_section_osc] + 1] = 0x55;
    // The first byte of a slot holds its kind, and the parameters follow it. That is why the
    // oscillator's parameter 1 was reached with an offset of 1 and its kind was left intact.
    form[body + metapatch_section_offsets[metapatch_section_fx]] = 99;
    const std::string text = juce::Base64::toBase64(form, sizeof form).toStdString();

    // The same text goes into the current patch and into bank slot 5, so both reading paths meet
    // the unknown codes.
    juce::XmlElement root("State");
    root.createNewChildElement("CurrentPatch")->addTextElement(text);
    addPatch(*root.createNewChildElement("Bank"), "Patch", 5, text);
    const Loaded first = load(wrapXml(root));
    ASSERT_TRUE(first.accepted);
    const uint8_t* osc = metapatch_slot_bytes(first.state->currentPatch.body, metapatch_section_osc, 0);
    const metapatch_module_t* kind = metapatch_module_of_slot(first.state->currentPatch.body, metapatch_section_osc, 0);
    ASSERT_NE(kind, nullptr);
    // The unknown choice falls back to the default of the oscillator's own kind, which is why the
    // kind is looked up first.
    EXPECT_EQ(osc[1], kind->params[1].default_value);
    // An unknown kind turns into 0, so 99 does not survive in the loaded state.
    EXPECT_EQ(metapatch_slot_bytes(first.state->bank[5].body, metapatch_section_fx, 0)[0], 0);

    // The replacement has to happen on the first load. If it were left to the save or to the
    // second load, the two states or the two documents would differ.
    const juce::MemoryBlock saved = save(*first.state);
    const Loaded second = load(saved);
    ASSERT_TRUE(second.accepted);
    expectSameState(*first.state, *second.state);
    EXPECT_EQ(save(*second.state), saved);
}

// Each case puts a single attribute into an otherwise empty document, loads it and reads one field
// back. Numbers outside the range move to the nearest limit, text without a number counts as 0
// before clamping, and an absent attribute takes its default.
TEST(StateDocument, AttributesAreClampedAndDefaulted)
{
    using Get = std::function<double(const ProcessorState&)>;
    const Get polyphony = [](const ProcessorState& s) { return s.polyphony; };
    const Get tempo = [](const ProcessorState& s) { return s.internalClockTempo; };
    const Get bankIndex = [](const ProcessorState& s) { return double(s.bankIndex); };
    const Get polyMode = [](const ProcessorState& s) { return s.polyMode; };
    const Get global = [](const ProcessorState& s) { return double(s.globalTuningIndex); };
    const Get volume = [](const ProcessorState& s) { return s.masterVolume; };
    const Get force = [](const ProcessorState& s) { return s.forceInternalClock; };
    const Get advanced = [](const ProcessorState& s) { return s.inAdvancedView; };
    const Get clock = [](const ProcessorState& s) { return s.internalClock; };
    const Get channel = [](const ProcessorState& s) { return s.midiMapping.channel; };
    const Get volumeCC = [](const ProcessorState& s) { return s.midiMapping.volumeCC; };
    const Get bend = [](const ProcessorState& s) { return s.midiMapping.bendRange; };
    const Get mpeBend = [](const ProcessorState& s) { return s.midiMapping.mpeBendRange; };
    const Get hold = [](const ProcessorState& s) { return s.midiMapping.holdPedalCC; };
    const Get pressure = [](const ProcessorState& s) { return s.midiMapping.mpePressure; };
    const Get slide = [](const ProcessorState& s) { return s.midiMapping.mpeSlide; };
    const Get expr1 = [](const ProcessorState& s) { return s.midiMapping.exprCC[1]; };
    const Get ctrl00 = [](const ProcessorState& s) { return s.midiMapping.ctrlCC[0][0]; };
    const Get ctrl31 = [](const ProcessorState& s) { return s.midiMapping.ctrlCC[3][1]; };

    // One attribute and the value its field must have after the load. The getters return double so
    // that integer fields and the clock fit in one table.
    struct Case
    {
        bool inMapping;
        const char* attribute;
        const char* value; // null: absent
        Get get;
        double expected;
    };
    // The large numbers sit just past powers of two. 4294967297 is 2^32 + 1 and would wrap to a
    // polyphony of 1, and 4294967301 would wrap to 5, a valid tempo; both must give the upper
    // limit. 18446744073709551615 would wrap to -1 and then clamp to bank index 0 instead of 199.
    // The clock has no range, so -3.25 stays, but a value that is not finite becomes 0.
    const Case cases[] = {
        {false, "polyphony", "0", polyphony, 1},
        {false, "polyphony", "17", polyphony, 16},
        {false, "polyphony", "-5", polyphony, 1},
        {false, "polyphony", "abc", polyphony, 1}, // not a number reads as 0
        {false, "polyphony", " 7 voices", polyphony, 7},
        {false, "polyphony", "4294967297", polyphony, 16}, // saturates, never wraps
        {false, "polyphony", "99999999999999999999999", polyphony, 16},
        {false, "polyphony", nullptr, polyphony, 16},
        {false, "internalClockTempo", "3", tempo, 5},
        {false, "internalClockTempo", "501", tempo, 500},
        {false, "internalClockTempo", "4294967301", tempo, 500},
        {false, "internalClockTempo", nullptr, tempo, 120},
        {false, "bankIndex", "500", bankIndex, 199},
        {false, "bankIndex", "-1", bankIndex, 0},
        {false, "bankIndex", "18446744073709551615", bankIndex, 199},
        {false, "polyMode", "7", polyMode, 2},
        {false, "polyMode", "-1", polyMode, 0},
        {false, "globalTuningIndex", "8", global, 7},
        {false, "masterVolume", "300", volume, 255},
        {false, "masterVolume", nullptr, volume, 160},
        {false, "forceInternalClock", "1", force, 1},
        {false, "forceInternalClock", "true", force, 1},
        {false, "forceInternalClock", "0", force, 0},
        {false, "inAdvancedView", "yes", advanced, 1},
        {false, "internalClock", "12.5", clock, 12.5},
        {false, "internalClock", "-3.25", clock, -3.25},
        {false, "internalClock", "nan", clock, 0},
        {false, "internalClock", "1e999", clock, 0},
        {false, "internalClock", "abc", clock, 0},
        {true, "channel", "20", channel, 16},
        {true, "channel", nullptr, channel, 16},
        {true, "volumeCC", "200", volumeCC, 129},
        {true, "bendRange", "0", bend, 1},
        {true, "mpeBendRange", "128", mpeBend, 127},
        {true, "holdPedalCC", "0", hold, 1},
        {true, "mpePressure", "9", pressure, 5},
        {true, "mpeSlide", "-4", slide, 0},
        {true, "mpeSlide", nullptr, slide, 3},
        {true, "exprCC1", "130", expr1, 129},
        {true, "ctrl0CC0", "128", ctrl00, 128},
        {true, "ctrl3CC1", "abc", ctrl31, 0},
        {true, "ctrl3CC1", nullptr, ctrl31, 84},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attribute << "=" << (c.value ? c.value : "(absent)"));
        juce::XmlElement root("State");
        // The mapping element is created even when the attribute is absent, so those cases test a
        // missing attribute inside a present element.
        auto* target = c.inMapping ? root.createNewChildElement("MIDIMapping") : &root;
        if (c.value != nullptr)
            target->setAttribute(c.attribute, c.value);
        const Loaded loaded = load(wrapXml(root));
        ASSERT_TRUE(loaded.accepted);
        EXPECT_EQ(c.get(*loaded.state), c.expected);
    }
}

// Missing children are no error: the mapping, tunings, bank and current patch take their defaults,
// and only the three given attributes differ.
TEST(StateDocument, StateWithoutChildrenLoadsDefaultsWithItsAttributes)
{
    const Loaded loaded = load(wrapText("<State polyphony=\"5\" bankIndex=\"9\" masterVolume=\"12\"/>"));
    ASSERT_TRUE(loaded.accepted);
    auto expected = defaultState();
    expected->polyphony = 5;
    expected->bankIndex = 9;
    expected->masterVolume = 12;
    expectSameState(*loaded.state, *expected);
}

TEST(StateDocument, TuningsRead)
{
    // A tuning is stored as three bytes per key: the semitone, then the high and the low seven
    // bits of the fraction. The identity is therefore k, 0, 0 for key k, and 128 keys make 384
    // bytes.
    std::string identityTriples;
    for (int k = 0; k < tuning_key_count; ++k)
        identityTriples += {char(k), 0, 0};
    std::string tuned = identityTriples;
    tuned[3 * 60] = 61, tuned[3 * 60 + 1] = 0, tuned[3 * 60 + 2] = 100;          // key 60 plays 61 + 100/16384
    tuned[3 * 10] = 127, tuned[3 * 10 + 1] = 127, tuned[3 * 10 + 2] = 127;        // "no change"
    tuned[3 * 11] = char(0xFF), tuned[3 * 11 + 1] = char(0x81), tuned[3 * 11 + 2] = 0; // high bits ignored
    // The size is passed along because the triples contain zero bytes, which would end a C string
    // early.
    auto b64 = [](const std::string& bytes) { return juce::Base64::toBase64(bytes.data(), bytes.size()); };

    juce::XmlElement root("State");
    auto* tunings = root.createNewChildElement("Tunings");
    // Name and index may each be null to leave the attribute out, which differs from giving it an
    // empty or unusable value.
    auto add = [tunings](const char* tag, const char* index, const char* name, const juce::String& text) {
        auto* t = tunings->createNewChildElement(tag);
        if (name != nullptr)
            t->setAttribute("name", juce::String::fromUTF8(name));
        if (index != nullptr)
            t->setAttribute("index", index);
        t->addTextElement(text);
    };
    add("Tuning", "1", "Just\xC2\xB0Intonation<>~", b64(tuned));
    // One byte short of 384, so the table cannot be used. The slot still takes its name and keeps
    // the standard tuning.
    add("Tuning", "2", "Short", b64(tuned.substr(0, 383)));
    add("Tuning", "3", nullptr, "not base64");
    // The last slot is 7. An index outside the range skips the element and is not clamped, unlike
    // the index attributes on the root.
    add("Tuning", "8", "Beyond", b64(tuned));
    add("Tuning", "-1", "Before", b64(tuned));
    add("Tuning", "x", "NoNumber", b64(tuned));
    add("Tuning", nullptr, "NoIndex", b64(tuned));
    add("Tune", "4", "OtherTag", b64(tuned));

    const Loaded loaded = load(wrapXml(root));
    ASSERT_TRUE(loaded.accepted);
    const TuningSlot* slots = loaded.state->tunings;

    // Filtered, then cut to the field's 16 bytes at a character boundary:
    // a full field has no terminator.
    EXPECT_EQ(std::string(slots[1].name, tuning_slot_name_length(slots[1].name)), "Just\xC2\xB0Intonation");
    // The triple 61, 0, 100 gives semitone 61 and fraction 0 * 128 + 100 = 100.
    EXPECT_EQ(slots[1].table.semitone[60], 61);
    EXPECT_EQ(slots[1].table.fraction[60], 100);
    // The no-change mark leaves the key at its own pitch, so key 10 plays 10 with fraction 0 and
    // not 127 with 16383.
    EXPECT_EQ(slots[1].table.semitone[10], 10);
    EXPECT_EQ(slots[1].table.fraction[10], 0);
    // The top bit of each byte is dropped: 0xFF becomes 127, and 0x81 becomes 1, which is worth
    // 128 in the high half of the fraction.
    EXPECT_EQ(slots[1].table.semitone[11], 127);
    EXPECT_EQ(slots[1].table.fraction[11], 1 << 7);

    EXPECT_STREQ(slots[2].name, "Short");
    EXPECT_TRUE(tuning_is_identity(slots[2].table));
    EXPECT_STREQ(slots[3].name, "");
    EXPECT_TRUE(tuning_is_identity(slots[3].table));
    // Slot 0 shows that a missing or non-numeric index is not taken as 0, slot 4 that another tag
    // is passed over, and slot 7 that index 8 does not land on the last slot.
    for (int i : {0, 4, 5, 6, 7})
    {
        EXPECT_STREQ(slots[i].name, "") << i;
        EXPECT_TRUE(tuning_is_identity(slots[i].table)) << i;
    }
}

// A slot can hold the standard tuning under a name (a dump of equal
// temperament, a document's slot whose table did not decode). The name
// must survive a save and reload like every other part of the state.
TEST(StateDocument, NamedStandardTuningSlotKeepsItsName)
{
    // The writer leaves out untouched standard slots, so a test on the table alone would lose this
    // name. The name has to be enough to get the slot written.
    auto state = defaultState();
    std::memcpy(state->tunings[4].name, "Equal", 5);
    const Loaded loaded = load(save(*state));
    ASSERT_TRUE(loaded.accepted);
    EXPECT_STREQ(loaded.state->tunings[4].name, "Equal");
    EXPECT_TRUE(tuning_is_identity(loaded.state->tunings[4].table));
    expectSameState(*state, *loaded.state);
}

TEST(StateDocument, BankReadsOnlyIndexedPatchElements)
{
    std::mt19937 rng(99);
    std::vector<metapatch_t> patches;
    juce::XmlElement root("State");
    auto* bank = root.createNewChildElement("Bank");
    addPatch(*bank, "Patch", -1, serialBase64(test_patches::random_patch(rng, "Negative")));
    for (int i = 0; i <= int(metapatch_bank_size); ++i) // 201 patches: the last has index 200
    {
        // Stored even when the text is spoiled below, so that patches[i] stays in step with index
        // i for the comparison.
        patches.push_back(test_patches::random_patch(rng, ("P" + std::to_string(i)).c_str()));
        std::string text = serialBase64(patches.back());
        // Slots 7 and 8 get unreadable data in two ways, bad Base64 and a form one byte short.
        // Both must keep the factory patch without stopping the slots after them.
        if (i == 7)
            text = "%%%";
        if (i == 8)
            text = serialBase64(patches.back(), 1023);
        addPatch(*bank, "Patch", i, text);
    }
    // Index 12 already has a proper patch, so this element would replace it if the tag were not
    // checked.
    addPatch(*bank, "Other", 12, serialBase64(test_patches::random_patch(rng, "WrongTag")));
    bank->createNewChildElement("Patch")->setAttribute("empty", 1); // no index
    // A second element for index 13. The later one wins, so the slot ends up empty and not with
    // the random patch read before.
    auto* later = bank->createNewChildElement("Patch");
    later->setAttribute("empty", 1);
    later->setAttribute("index", "13");

    const Loaded loaded = load(wrapXml(root));
    ASSERT_TRUE(loaded.accepted);
    const auto defaults = defaultState();
    metapatch_t empty;
    metapatch_init_empty(&empty);
    for (size_t i = 0; i < metapatch_bank_size; ++i)
    {
        const metapatch_t& expected = (i == 7 || i == 8) ? defaults->bank[i] : i == 13 ? empty : patches[i];
        EXPECT_EQ(std::memcmp(&loaded.state->bank[i], &expected, sizeof(metapatch_t)), 0) << i;
    }
    // Slot 0 of the defaults, not a bank patch of the document.
    EXPECT_EQ(std::memcmp(&loaded.state->currentPatch, &defaults->currentPatch, sizeof(metapatch_t)), 0);
}

TEST(StateDocument, UnreadableCurrentPatchStaysAtBankSlotZeroOfTheDefaults)
{
    // AAAA is valid Base64 but decodes to three bytes, far short of a serial form. The bad patch
    // is ignored and the rest of the document still loads.
    const Loaded loaded = load(wrapText("<State><CurrentPatch name=\"x\">AAAA</CurrentPatch></State>"));
    ASSERT_TRUE(loaded.accepted);
    const auto defaults = defaultState();
    EXPECT_EQ(std::memcmp(&loaded.state->currentPatch, &defaults->bank[0], sizeof(metapatch_t)), 0);
}

// A refusal has to leave the target exactly as it was, so the document must be judged before the
// first field is written.
TEST(StateDocument, BadBlocksAreRejectedAndChangeNothing)
{
    const juce::MemoryBlock good = save(*defaultState());
    // The bare text without its 8 header bytes and closing NUL, so that it can be framed again
    // with a wrong magic or length.
    const std::string goodText(static_cast<const char*>(good.getData()) + 8, good.getSize() - 9);
    const auto bytesOf = [](const juce::MemoryBlock& b) {
        return std::string(static_cast<const char*>(b.getData()), b.getSize());
    };

    // Opens 100000 elements and closes none. A parser that recursed without a limit could run out
    // of stack here.
    std::string nested = "<?xml version=\"1.0\"?><State>";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // Well formed, so depth is the sole reason to refuse it. The root is level 1, the loop adds
    // stateDocumentMaxDepth - 1 levels and the inner element one more, which is one over the
    // limit.
    std::string tooDeep = "<State>";
    for (int i = 1; i < stateDocumentMaxDepth; ++i)
        tooDeep += "<a>";
    tooDeep += "<a/>";
    for (int i = 1; i < stateDocumentMaxDepth; ++i)
        tooDeep += "</a>";
    tooDeep += "</State>";
    std::string badUtf8 = goodText;
    // The 6 skips past the attribute name, the equals sign and the quote, so the byte lands inside
    // a value. 0xFF never occurs in UTF-8.
    badUtf8.insert(goodText.find("name=\"") + 6, "\xFF");

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Two of the lengths, 2^31 and 2^32 - 1, turn negative when read as a signed 32-bit number.
    // The short length cuts the text in half, leaving the root unclosed. Several of the texts are
    // legal XML, such as comments, CDATA and a document type, but lie outside the subset the
    // reader accepts.
    const Case cases[] = {
        {"nothing", ""},
        {"header only", bytesOf(good).substr(0, 8)},
        {"wrong magic", bytesOf(wrapText(goodText, 0x21324357))},
        {"length 0", bytesOf(wrapText(goodText, 0x21324356, 0))},
        {"length above 2^31", bytesOf(wrapText(goodText, 0x21324356, int64_t(1) << 31))},
        {"length 2^32 - 1", bytesOf(wrapText(goodText, 0x21324356, 0xFFFFFFFF))},
        {"truncated block", bytesOf(good).substr(0, good.getSize() / 2)},
        {"short length", bytesOf(wrapText(goodText, 0x21324356, int64_t(goodText.size() / 2)))},
        {"not XML", bytesOf(wrapText("hello, world"))},
        {"only NULs", bytesOf(wrapText(std::string(64, '\0')))},
        {"another root", bytesOf(wrapText("<Other polyphony=\"2\"/>"))},
        {"invalid UTF-8", bytesOf(wrapText(badUtf8))},
        {"document type", bytesOf(wrapText("<!DOCTYPE State [<!ENTITY e \"<a/>\">]><State>&e;</State>"))},
        {"comment", bytesOf(wrapText("<State><!-- note --></State>"))},
        {"CDATA", bytesOf(wrapText("<State><![CDATA[x]]></State>"))},
        {"deep nesting", bytesOf(wrapText(nested))},
        {"one level too deep", bytesOf(wrapText(tooDeep))},
        {"'<' in a value", bytesOf(wrapText("<State polyphony=\"<a>\"/>"))},
        {"unquoted value", bytesOf(wrapText("<State polyphony=5/>"))},
        {"unterminated value", bytesOf(wrapText("<State polyphony=\"5/>"))},
        {"entity beyond the subset", bytesOf(wrapText("<State>&<a><a>;</State>"))},
        {"unterminated entity", bytesOf(wrapText("<State polyphony=\"&amp\"/>"))},
        {"space after '<'", bytesOf(wrapText("< State/>"))},
        {"processing instruction inside", bytesOf(wrapText("<State><?pi?></State>"))},
        {"second root", bytesOf(wrapText("<State/><State/>"))},
        {"unclosed root", bytesOf(wrapText("<State polyphony=\"5\">"))},
        {"byte order mark", bytesOf(wrapText("\xEF\xBB\xBF<State/>"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The empty case passes a null pointer with size 0.
        const Loaded loaded = load(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(loaded.accepted);
        // Compared with a new sentinel and not with defaults, so resetting the state on failure
        // would count as an error too.
        expectSameState(*loaded.state, *sentinelState());
    }
}

TEST(StateDocument, LengthBeyondTheBlockReadsTheBytesPresent)
{
    auto edited = defaultState();
    edited->polyphony = 9;
    const juce::MemoryBlock good = save(*edited);
    const std::string text(static_cast<const char*>(good.getData()) + 8, good.getSize() - 9);
    // The first length is exact, the second takes in the closing NUL, and the third runs past the
    // end of the block, so reading must stop at the bytes that exist.
    for (int64_t length : {int64_t(text.size()), int64_t(text.size()) + 1, int64_t(text.size()) + 100000})
    {
        SCOPED_TRACE(length);
        juce::MemoryBlock block = wrapText(text, 0x21324356, length);
        // With the longest length these bytes fall inside the claimed text. The document must load
        // regardless, so the NUL before them has to end the text.
        block.append("trailing", 8);
        const Loaded loaded = load(block);
        ASSERT_TRUE(loaded.accepted);
        EXPECT_EQ(loaded.state->polyphony, 9);
    }
}

TEST(StateDocument, AcceptsThePlainXmlSubset)
{
    // The root is level 1, the loop adds stateDocumentMaxDepth - 2 levels and the inner element
    // one, which makes exactly the limit. Together with the rejected document one level deeper
    // this pins the boundary.
    std::string deepest = "<State polyphony='4'>";
    for (int i = 2; i < stateDocumentMaxDepth; ++i)
        deepest += "<a>";
    deepest += "<a/>";
    for (int i = 2; i < stateDocumentMaxDepth; ++i)
        deepest += "</a >";
    deepest += "</State>";
    // Covers white space before the declaration and around the equals sign, single quotes,
    // character references and an entity name that is not known. Reference 52 is the digit 4, so
    // the third text yields the polyphony only if references in values are decoded.
    const char* texts[] = {
        "<State polyphony=\"4\"/>",
        " \r\n<?xml version=\"1.0\"?>\n<State\tpolyphony = '4' >\n</State>\n ",
        "<State polyphony=\"&#52;\" bankIndex=\"&lt;&gt;&amp;&quot;&apos;&unknown;\">text &#x41; &amp;</State>",
        deepest.c_str(),
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const Loaded loaded = load(wrapText(text));
        ASSERT_TRUE(loaded.accepted);
        EXPECT_EQ(loaded.state->polyphony, 4);
    }
}

// Hosts may save and load on threads with small stacks: the deepest document
// the reader parses must fit in 256 KB.
TEST(StateDocument, ReadsAndWritesOnASmallStack)
{
    // Reaches the full permitted depth and then ends without closing anything. The parser goes as
    // deep as it can before it refuses the text.
    std::string nested = "<State>";
    for (int i = 1; i < stateDocumentMaxDepth; ++i)
        nested += "<a>";
    const juce::MemoryBlock deep = wrapText(nested);
    const juce::MemoryBlock normal = save(*defaultState());

    // Runs one job on a thread with a 256 KB stack. The job is a function so that the test body
    // can hand over its locals.
    struct Worker : juce::Thread
    {
        Worker(std::function<void()> job) : juce::Thread("small stack", 256 * 1024), work(std::move(job)) {}
        void run() override { work(); }
        std::function<void()> work;
    };
    // Both flags start as the opposite of what is expected, so the test fails if the job never
    // ran.
    bool deepAccepted = true, normalAccepted = false;
    size_t savedSize = 0;
    Worker worker([&] {
        // On the heap, since a state of about 200 KB would use up most of this stack by itself.
        auto target = std::make_unique<ProcessorState>();
        deepAccepted = readStateDocument(deep.getData(), int(deep.getSize()), *target);
        normalAccepted = readStateDocument(normal.getData(), int(normal.getSize()), *target);
        juce::MemoryBlock block;
        writeStateDocument(*target, block);
        savedSize = block.getSize();
    });
    ASSERT_TRUE(worker.startThread());
    // The job writes to locals of this function by reference, so the thread has to finish before
    // they are read.
    ASSERT_TRUE(worker.waitForThreadToExit(60000));
    EXPECT_FALSE(deepAccepted);
    EXPECT_TRUE(normalAccepted);
    // The refused document comes first and the default one second, so the state written back is
    // the default one and has the same size.
    EXPECT_EQ(savedSize, normal.getSize());
}

TEST(NameFilter, KeepsAllowedCharactersWithinTheField)
{
    // Uses up the whole input limit with characters that are dropped, so the letters after it are
    // never reached and the result is empty.
    const std::string tildes(stateDocumentMaxNameInput, '~');
    struct Case
    {
        std::string input;
        size_t fieldSize;
        const char* expected;
    };
    // The field size includes the terminator, so 17 leaves room for 16 bytes. Nine letters and
    // three degree signs of two bytes make 15; a fourth would need 17, so it is left out whole and
    // not split. In a field of 16, seven signs make 14 and an eighth would take the terminator's
    // place. A field of 1 holds just the terminator.
    const Case cases[] = {
        {"Pad", 17, "Pad"},
        {"", 17, ""},
        {"abcdefghijklmnopqrstuvwxyz", 17, "abcdefghijklmnop"},
        {"abcdefghijklmnopqrstuvwxyz", 16, "abcdefghijklmno"},
        {"A<B>C~D\tE\nF", 17, "ABCDEF"},
        {"-_+()[]{}!.;,:=$*%@#&\"'/\\?| ", 64, "-_+()[]{}!.;,:=$*%@#&\"'/\\?| "},
        {"\xC2\xB0" "C", 17, "\xC2\xB0" "C"},
        {std::string(9, 'x') + "\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0", 17, "xxxxxxxxx\xC2\xB0\xC2\xB0\xC2\xB0"},
        {"\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0", 16,
         "\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0"},
        {"ab\xC2", 17, "ab"},
        {"a\xFF\xFE" "b", 17, "ab"},
        {"a\xC0\xB0" "b", 17, "ab"},     // overlong
        {"a\xB0" "b", 17, "ab"},         // lone continuation byte
        {"caf\xC3\xA9", 17, "caf"},      // é is not allowed
        {"a\xF0\x9F\x98\x80" "b", 17, "ab"},
        {std::string("ab\0cd", 5), 17, "ab"},
        {tildes + "ok", 17, ""},         // only the first bytes of a long text are read
        {"xyz", 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.input << "\" into " << c.fieldSize);
        // One byte more than the largest field in the table, so that a guard byte is left after
        // each of them.
        char field[65];
        std::memset(field, 0x55, sizeof field);
        const size_t n = copyFilteredName(c.input.data(), c.input.size(), field, c.fieldSize);
        EXPECT_EQ(n, std::strlen(c.expected));
        EXPECT_STREQ(field, c.expected);
        // The unused rest of the field is cleared, not just ended with one NUL.
        for (size_t i = n; i < c.fieldSize; ++i)
            EXPECT_EQ(field[i], 0);
        // The guard byte still has its pattern, so nothing was written past the field.
        EXPECT_EQ(uint8_t(field[c.fieldSize]), 0x55);
    }
    // With a field size of 0 there is no room even for a terminator, so neither pointer may be
    // used and the length is 0.
    EXPECT_EQ(copyFilteredName(nullptr, 5, nullptr, 0), 0u);

    // A tuning name may fill its 16-byte field, without a terminator.
    char tuning[tuning_slot_name_size + 1];
    std::memset(tuning, 0x55, sizeof tuning);
    // In this mode the terminator's place is given to the name: 16 of the 18 letters fit, where a
    // terminated field would hold 15.
    EXPECT_EQ(copyFilteredName("ABCDEFGHIJKLMNOPQR", 18, tuning, tuning_slot_name_size, NameField::unterminated), 16u);
    EXPECT_EQ(std::string(tuning, tuning_slot_name_size), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(uint8_t(tuning[tuning_slot_name_size]), 0x55);
    // The count stops at the field size, so the pattern byte that follows the full name is not
    // taken as part of it.
    EXPECT_EQ(tuning_slot_name_length(tuning), 16u);
}

TEST(StateDocument, InternalClockAccumulatesWallClockBetweenSaves)
{
    auto state = defaultState();
    int64_t last = 0;
    // Times are passed in milliseconds and the clock counts seconds, so 5000 adds 5.0.
    advanceInternalClock(*state, last, 5000); // the first save counts from 0
    EXPECT_EQ(state->internalClock, 5.0);
    // Only the time since the last call is added: 7500 - 5000 is 2.5 seconds.
    advanceInternalClock(*state, last, 7500);
    EXPECT_EQ(state->internalClock, 7.5);
    advanceInternalClock(*state, last, 6000); // a clock stepping back adds nothing
    EXPECT_EQ(state->internalClock, 7.5);
    // The reference time follows the clock backwards, so the next interval is measured from 6000
    // and not from 7500.
    EXPECT_EQ(last, 6000);
}

} // namespace
