// The control loop's MIDI rules and note conversions: what a sequence of parsed
// events leaves in the MIDI sources, and the codes and values a note becomes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "daisy_seed.h"
#include "main.h"

namespace
{
daisy::MidiEvent Event(daisy::MidiMessageType type, int channel, uint8_t d0, uint8_t d1)
{
    daisy::MidiEvent e{};
    e.type    = type;
    e.channel = channel;
    e.data[0] = d0;
    e.data[1] = d1;
    return e;
}

daisy::MidiEvent On(uint8_t note, uint8_t velocity, int channel = 0)
{
    return Event(daisy::NoteOn, channel, note, velocity);
}

daisy::MidiEvent Off(uint8_t note, uint8_t velocity = 64, int channel = 0)
{
    return Event(daisy::NoteOff, channel, note, velocity);
}

struct MidiCase
{
    const char*                   name;
    std::vector<daisy::MidiEvent> events;
    uint8_t                       pitch;
    uint8_t                       velocity;
};

// Named in test output by its name alone.
void PrintTo(const MidiCase& c, std::ostream* os)
{
    *os << c.name;
}

const MidiCase kMidiCases[] = {
    {"NoteOnSetsPitchAndVelocity", {On(60, 100)}, 60, 100},
    {"NoteOffKeepsThePitchAndZeroesTheVelocity", {On(60, 100), Off(60)}, 60, 0},
    {"TheLastNoteEventDecidesWithoutANoteStack", {On(60, 100), On(64, 90), Off(60)}, 60, 0},
    {"NoteOffOfAnotherNoteTakesItsPitch", {On(64, 90), Off(50)}, 50, 0},
    {"NoteOnWithVelocityZeroReleases", {On(60, 100), On(60, 0)}, 60, 0},
    {"EveryChannelIsHeard", {On(60, 100, 0), On(62, 77, 15)}, 62, 77},
    {"SeveralEventsLeaveTheLastOnesValues", {On(40, 10), On(41, 20), On(42, 30)}, 42, 30},
    {"ControllersAreIgnored",
     {On(50, 90), Event(daisy::ControlChange, 0, 1, 127), Event(daisy::ControlChange, 0, 123, 0)},
     50,
     90},
    {"PitchBendIsIgnored", {On(50, 90), Event(daisy::PitchBend, 0, 0, 127)}, 50, 90},
    {"ClockAndOtherSystemMessagesAreIgnored",
     {On(50, 90), Event(daisy::SystemRealTime, 0, 0, 0), Event(daisy::SystemCommon, 0, 5, 0)},
     50,
     90},
    {"PressureAndProgramChangeAreIgnored",
     {On(50, 90), Event(daisy::ChannelPressure, 0, 3, 0), Event(daisy::PolyphonicKeyPressure, 0, 50, 0),
      Event(daisy::ProgramChange, 0, 9, 0), Event(daisy::ChannelMode, 0, 121, 0)},
     50,
     90},
};

class MidiRules : public ::testing::TestWithParam<MidiCase>
{};

TEST_P(MidiRules, LeaveTheMidiSourcesAsStated)
{
    for(const daisy::MidiEvent& e : GetParam().events)
        HandleMidiMessage(e);
    EXPECT_EQ(modSources.midiPitch, GetParam().pitch);
    EXPECT_EQ(modSources.midiVelocity, GetParam().velocity);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidiRules, ::testing::ValuesIn(kMidiCases),
                         [](const ::testing::TestParamInfo<MidiCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(NoteConversions, MtocvGivesOneVoltPerOctaveCodesUnclipped)
{
    const struct
    {
        uint8_t  note;
        uint16_t code;
    } table[] = {{0, 0},
                 {1, 102},
                 {12, 1239},
                 {24, 2480},
                 {36, 3720},
                 {39, 4030},
                 {40, 4134},
                 {127, 13127},
                 {255, 26358},
                 // 70 x 0.0833 x 1000 rounds to 5831 mV in single precision; in double
                 // precision it lies just below and would truncate to 5830 (code 7234).
                 {70, 7235}};
    for(const auto& row : table)
        EXPECT_EQ(mtocv(row.note), row.code) << "note " << (int)row.note;
}

TEST(NoteConversions, MtovalGivesTheNotesVoltageAsAShareOf3v3)
{
    // Exact single-precision results of note x 0.0833, rounded, then / 3.3, rounded.
    // Notes 29 and 39 tell this apart from a double-precision evaluation and from
    // note x (0.0833 / 3.3), each of which lands one step away.
    const struct
    {
        uint8_t note;
        float   value;
    } table[] = {{0, 0.0f},
                 {12, 0x1.362dcep-2f},    // 0.3029091
                 {29, 0x1.76ccacp-1f},    // 0.7320303
                 {36, 0x1.d144b4p-1f},    // 0.9087273
                 {39, 0x1.f80a7p-1f},     // 0.9844546
                 {40, 0x1.027b8p+0f},     // 1.0096970
                 {127, 0x1.9a5744p+1f}};  // 3.2057881
    for(const auto& row : table)
        EXPECT_EQ(mtoval(row.note), row.value) << "note " << (int)row.note;
}

TEST(NoteConversions, MapRescalesWithTruncatingIntegerArithmetic)
{
    const struct
    {
        uint16_t x, in_min, in_max, out_min, out_max, result;
    } table[] = {
        {1650, 0, 3300, 0, 4095, 2047},
        {3300, 0, 3300, 0, 4095, 4095},
        {6600, 0, 3300, 0, 4095, 8190},      // beyond the input range, not clipped
        {10, 0, 100, 100, 0, 90},            // a falling output range
        {5, 10, 20, 10, 13, 9},              // -15 / 10 truncates toward zero, to -1
        {65535, 0, 1, 0, 2, 65534},          // 131070 cut to 16 bits
        {65535, 0, 65535, 0, 65535, 65535},  // a product beyond 32 bits
        {7, 5, 5, 300, 900, 300},            // an empty input range maps to out_min
    };
    for(const auto& r : table)
        EXPECT_EQ(map(r.x, r.in_min, r.in_max, r.out_min, r.out_max), r.result)
            << "map(" << r.x << ", " << r.in_min << ", " << r.in_max << ", " << r.out_min << ", " << r.out_max
            << ")";
}
TEST(NoteConversions, MapAgreesWithSigned64BitArithmeticOverTheWholeRange)
{
    // The reference: the rescaling in 64-bit signed arithmetic, cut to 16 bits.
    const auto reference = [](int x, int in_min, int in_max, int out_min, int out_max) {
        if(in_max == in_min)
            return (uint16_t)out_min;
        const int64_t scaled = (int64_t)(x - in_min) * (out_max - out_min) / (in_max - in_min);
        return (uint16_t)(scaled + out_min);
    };
    uint32_t state = 12345;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // Now and then an end of the range, where the products are largest.
        const uint16_t value = (uint16_t)(state >> 16);
        return (state & 0x700) == 0 ? (uint16_t)(value & 1 ? 65535 : 0) : value;
    };
    for(int i = 0; i < 200000; i++)
    {
        const uint16_t x = next(), in_min = next(), in_max = next(), out_min = next(), out_max = next();
        ASSERT_EQ(map(x, in_min, in_max, out_min, out_max), reference(x, in_min, in_max, out_min, out_max))
            << "map(" << x << ", " << in_min << ", " << in_max << ", " << out_min << ", " << out_max << ")";
    }
}
}  // namespace
