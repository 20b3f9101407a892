/*
 * Holds a fixed table of tunings and turns a chosen row into a descriptor. Each row either divides
 * evenly, carrying just a number, or spells out its tones as text. That text stays unparsed in the
 * table and is read whenever a descriptor is requested, so the table itself is constant and the
 * conversion keeps no state between calls.
 */
#include "tunings/tuning_presets.h"

#include <cstdlib>

namespace {

// Tones are separated by spaces, with no space around the slash, because the parser looks for '/'
// directly after the first number.
constexpr const char* shruti22 =
    "256/243 16/15 10/9 9/8 32/27 6/5 5/4 81/64 4/3 27/20 45/32 729/512 3/2 128/81 8/5 5/3 27/16 16/9 9/5 15/8 243/128 2/1";
// Rows of one group share one of these pointers, so a header's spelling is changed in a single
// place.
constexpr const char* nonwestern = "Non-Western";
constexpr const char* well = "Well Temperament";
constexpr const char* meantone = "Meantone";
constexpr const char* just = "Just Intonation";
constexpr const char* nonoctave = "Non-Octave";
constexpr const char* equal = "Equal Temperament";

} // namespace

// The unison is left out of every tone list, and the last tone is the period, which need not be an
// octave: Pelog ends at 199065 / 16384, about 12.15 semitones, and the Bohlen-Pierce rows end at
// 3/1. Ratios and steps may be mixed in one list. Keep the row count equal to tuning_preset_count:
// an extra row fails to compile, but a missing one leaves a zeroed entry with null strings.
const TuningPreset tuning_presets[tuning_preset_count] = {
    {nonwestern, "Pelog", "Pelog", tuning_kind_scale, 0, "19660 44236 88473 109772 128614 155648 199065"},
    {nonwestern, "Raga Bageshri", "Raga Bageshri", tuning_kind_scale, 0, "10/9 32/27 4/3 3/2 5/3 16/9 2/1"},
    {nonwestern, "Raga Bhairavi", "Raga Bhairavi", tuning_kind_scale, 0, "16/15 9/8 6/5 27/20 3/2 8/5 9/5 2/1"},
    {nonwestern, "Raga Kafi", "Raga Kafi", tuning_kind_scale, 0, "9/8 32/27 4/3 3/2 5/3 16/9 2/1"},
    {nonwestern, "Raga Todi", "Raga Todi", tuning_kind_scale, 0, "256/243 32/27 45/32 3/2 128/81 15/8 2/1"},
    {nonwestern, "Raga Yaman", "Raga Yaman", tuning_kind_scale, 0, "9/8 5/4 45/32 3/2 27/16 15/8 2/1"},
    {nonwestern, "22 Shruti", "22 Shruti", tuning_kind_scale, 0, shruti22},
    {nonwestern, "Hirajoshi", "Hirajoshi", tuning_kind_scale, 0, shruti22},
    {well, "Bach-Kellner", "Bach-Kellner", tuning_kind_scale, 0,
     "14794 31883 48201 63750 81608 96387 114245 129794 146112 163201 178765 2/1"},
    {well, "Werckmeister III", "WerckmeisterIII", tuning_kind_scale, 0,
     "256/243 31490 32/27 783/625 4/3 1024/729 114049 128/81 1044/625 16/9 2349/1250 2/1"},
    {well, "Kirnberger III", "Kirnberger III", tuning_kind_scale, 0,
     "256/243 31653 32/27 5/4 4/3 45/32 114130 128/81 145768 16/9 15/8 2/1"},
    {well, "Vallotti/Young", "Vallotti/Young", tuning_kind_scale, 0,
     "15417 32129 48824 64258 82247 97026 114360 130433 146489 163840 178618 2/1"},
    {well, "Neidhardt III", "Neidhardt III", tuning_kind_scale, 0,
     "15745 32129 48824 64569 4/3 97665 114360 130433 146489 163512 179585 2/1"},
    {meantone, "1/4 comma", "Meantone 1/4c", tuning_kind_scale, 0,
     "12451 31653 50839 5/4 82477 94945 114130 25/16 145768 164954 177422 2/1"},
    {meantone, "1/3 comma (Salinas)", "Meantone 1/3c", tuning_kind_scale, 0,
     "10403 31064 6/5 62111 82771 25/18 113836 124239 5/3 165543 175947 2/1"},
    {meantone, "1/5 comma (Verheijen)", "Meantone 1/5c", tuning_kind_scale, 0,
     "13697 31997 50298 63995 82296 95993 114311 127991 146309 164610 15/8 2/1"},
    {meantone, "1/6 comma (tritonic)", "Meantone 1/6c", tuning_kind_scale, 0,
     "14516 32227 49954 64471 82182 45/32 114425 128942 146653 164380 178896 2/1"},
    {meantone, "2/7 comma (Zarlino)", "Meantone 2/7c", tuning_kind_scale, 0,
     "25/24 31391 51216 62783 82608 1129/810 113999 125583 145391 165216 176799 2/1"},
    {just, "Pythagorean", "Pythagorean", tuning_kind_scale, 0,
     "256/243 9/8 32/27 81/64 4/3 1024/729 3/2 128/81 27/16 16/9 4096/2187 2/1"},
    {just, "Zarlino", "Zarlino", tuning_kind_scale, 0, "25/24 9/8 32/27 5/4 4/3 3/2 25/16 5/3 16/9 15/8 2/1"},
    {just, "Harmonic scale", "Harmonic scale", tuning_kind_scale, 0,
     "17/16 9/8 19/16 5/4 21/16 11/8 3/2 13/8 27/16 7/4 15/8 2/1"},
    {just, "7-limit tritone", "7-limit tritone", tuning_kind_scale, 0,
     "16/15 9/8 6/5 5/4 4/3 7/5 3/2 8/5 5/3 9/5 15/8 2/1"},
    {just, "Fokker", "Fokker", tuning_kind_scale, 0, "15/14 9/8 7/6 5/4 4/3 45/32 3/2 45/28 5/3 7/4 15/8 2/1"},
    {just, "SuperJust", "SuperJust", tuning_kind_scale, 0, "17/16 9/8 6/5 5/4 4/3 11/8 3/2 13/8 5/3 7/4 15/8 2/1"},
    {just, "Centaur", "Centaur", tuning_kind_scale, 0, "21/20 9/8 7/6 5/4 4/3 7/5 3/2 14/9 5/3 7/4 15/8 2/1"},
    // The first tone is 33/32, a quarter tone above the unison, so the scale
    // rises steadily to 9/8 like its neighbours.
    {just, "Centaura", "Centaura", tuning_kind_scale, 0, "33/32 9/8 7/6 5/4 4/3 11/8 3/2 14/9 5/3 7/4 15/8 2/1"},
    {just, "Centaura subh.", "Centaura subh.", tuning_kind_scale, 0,
     "15/14 10/9 40/33 5/4 4/3 10/7 3/2 45/28 5/3 20/11 15/8 2/1"},
    {just, "Natural Harm. 16", "NaturalHarm.16", tuning_kind_scale, 0,
     "17/16 9/8 19/16 5/4 21/16 11/8 23/16 3/2 25/16 13/8 27/16 7/4 29/16 15/8 31/16 2/1"},
    {nonoctave, "Alpha scale", "Alpha scale", tuning_kind_scale, 0,
     "12779 25559 38338 51118 63897 76677 89456 102236 115015"},
    {nonoctave, "Beta scale", "Beta scale", tuning_kind_scale, 0,
     "10452 20905 31358 41811 52264 62717 73170 83623 94076 104529 114982"},
    {nonoctave, "Bohlen-Pierce equal", "BohlenPierceEql", tuning_kind_scale, 0,
     "23970 47940 71911 95881 119852 143822 167793 191763 215734 239704 263675 287645 3/1"},
    {nonoctave, "Bohlen-Pierce just", "Bohln-Prc.Just", tuning_kind_scale, 0,
     "27/25 25/21 9/7 7/5 75/49 5/3 9/5 49/25 15/7 7/3 63/25 25/9 3/1"},
    {equal, "Pentatonic (5edo)", "Pentatonic", tuning_kind_edo, 5, nullptr},
    {equal, "Whole-tone (6edo)", "Whole-tone", tuning_kind_edo, 6, nullptr},
    {equal, "Heptatonic (7edo)", "Heptatonic", tuning_kind_edo, 7, nullptr},
    {equal, "19edo", "19edo", tuning_kind_edo, 19, nullptr},
    {equal, "31edo", "31edo", tuning_kind_edo, 31, nullptr},
    {equal, "53edo", "53edo", tuning_kind_edo, 53, nullptr},
};

// Builds the result by value from the row's kind. Only the kind and the fields belonging to it are
// assigned; the rest, including the reference pitch and root key, stay as TuningDescriptor
// initialises them.
TuningDescriptor tuning_preset_descriptor(const TuningPreset& preset)
{
    TuningDescriptor d;
    d.kind = preset.kind;
    // An equal division needs no tone list, so it returns before the parser and leaves toneCount
    // untouched. The 19edo row yields just its kind and divisions = 19.
    if (preset.kind == tuning_kind_edo)
    {
        d.divisions = preset.divisions;
        return d;
    }
    uint32_t count = 0;
    // Null or empty text gives a count of zero. The limit is tested before a tone is written, so
    // tones past tuning_scale_max_tones are dropped instead of overrunning the array.
    for (const char* p = preset.tones; p != nullptr && *p != '\0' && count < uint32_t(tuning_scale_max_tones);)
    {
        char* end = nullptr;
        // Parsing stops at the first character that is not a digit, and that character tells the
        // two notations apart: "5/4" stops on '/', while "19660" stops on a space or the
        // terminator.
        const long first = std::strtol(p, &end, 10);
        ScaleTone& tone = d.tones[count++];
        if (*end == '/')
        {
            tone.isRatio = 1;
            // The ratio is kept as two integers, so it stays exact. Both parts must fit 16 bits;
            // the largest in the table is 4096, in 4096/2187.
            tone.numerator = uint16_t(first);
            // Reading resumes just past the slash and moves end beyond the denominator, so both
            // branches leave end after the whole tone.
            tone.denominator = uint16_t(std::strtol(end + 1, &end, 10));
        }
        else
        {
            tone.isRatio = 0;
            // Steps need the wider type: 109772, about 6.7 semitones, would not fit in 16 bits.
            tone.steps = int32_t(first);
        }
        // Skipping the spaces here lets the loop see the terminator after trailing blanks;
        // otherwise they would be parsed as an extra tone of zero.
        p = end;
        while (*p == ' ')
            ++p;
    }
    // The period is counted too, so "9/8 32/27 4/3 3/2 5/3 16/9 2/1" gives 7.
    d.toneCount = count;
    return d;
}
