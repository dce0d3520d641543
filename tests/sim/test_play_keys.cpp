// The computer keyboard in play: bytes a terminal sends decoded into keys, button
// keys into taps the firmware sees one by one, note keys into MIDI notes.
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include <algorithm>

#include <gtest/gtest.h>

#include "play/button_taps.h"
#include "play/keys.h"
#include "play/note_keys.h"
#include "formats/press_script.h"
#include "world/world_setup.h"

using host::PanelButton;
using huxsim::ButtonTaps;
using huxsim::KeyDecoder;
using huxsim::KeyEvent;
using huxsim::MidiBytes;
using huxsim::NoteKeys;
using Kind = KeyEvent::Kind;

namespace host
{
void PrintTo(PanelButton button, std::ostream* os)
{
    *os << "button " << static_cast<int>(button);
}
}  // namespace host

namespace huxsim
{
void PrintTo(const KeyEvent& key, std::ostream* os)
{
    *os << "{kind " << static_cast<int>(key.kind) << ", button " << static_cast<int>(key.button)
        << ", semitone " << key.semitone << "}";
}
}  // namespace huxsim

namespace
{
KeyEvent Button(PanelButton button)
{
    return {Kind::Button, button};
}

KeyEvent Note(int semitone)
{
    return {Kind::Note, PanelButton::None, semitone};
}

struct DecodeCase
{
    const char*           name;
    std::string           bytes;
    std::vector<KeyEvent> keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

const DecodeCase kDecodeCases[] = {
    {"ArrowKeys",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {Button(PanelButton::Up), Button(PanelButton::Down), Button(PanelButton::Right),
      Button(PanelButton::Left)}},
    {"ArrowKeysInApplicationMode", "\x1bOA\x1bOD", {Button(PanelButton::Up), Button(PanelButton::Left)}},
    {"ArrowWithModifierIsThePlainArrow", "\x1b[1;5C", {Button(PanelButton::Right)}},
    {"EnterReturnAndSpaceSelect",
     "\r\n ",
     {Button(PanelButton::Select), Button(PanelButton::Select), Button(PanelButton::Select)}},
    {"NoteRowIsAChromaticOctave",
     "awsedftgyhujk",
     {Note(0), Note(1), Note(2), Note(3), Note(4), Note(5), Note(6), Note(7), Note(8), Note(9), Note(10),
      Note(11), Note(12)}},
    {"OctaveKeys", "zx", {{Kind::OctaveDown}, {Kind::OctaveUp}}},
    {"QuitKeys", std::string("qQ\x03"), {{Kind::Quit}, {Kind::Quit}, {Kind::Quit}}},
    {"OtherKeysAreSkipped", std::string("1bA\t\0", 5), {}},
    {"FunctionKeysAreSkippedWhole", "\x1b[15~\x1bOPa", {Note(0)}},
    {"LoneEscapeLeavesTheNextKey",
     "\x1b"
     "a",
     {Note(0)}},
    {"EscapeBeforeAnArrow", "\x1b\x1b[A", {Button(PanelButton::Up)}},
};

class KeyDecoding : public testing::TestWithParam<DecodeCase>
{};
}  // namespace

TEST_P(KeyDecoding, BytesBecomeTheKeysTheyStandFor)
{
    KeyDecoder decoder;
    EXPECT_EQ(decoder.Feed(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Play, KeyDecoding, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(KeyDecoder, AnEscapeSequenceSplitAcrossReadsIsOneKey)
{
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b").empty());
    EXPECT_TRUE(decoder.Feed("[1;").empty());
    EXPECT_EQ(decoder.Feed("Da"), (std::vector<KeyEvent>{Button(PanelButton::Left), Note(0)}));
}

namespace
{
struct Change
{
    uint64_t    frame;
    PanelButton button;
    bool operator==(const Change& other) const { return frame == other.frame && button == other.button; }
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << "{" << c.frame << ", button " << static_cast<int>(c.button) << "}";
}

// The ladder's changes over `frames`, looking once a millisecond as play does.
std::vector<Change> LadderChanges(ButtonTaps& taps, uint64_t frames)
{
    std::vector<Change> changes;
    for(uint64_t now = 0; now < frames; now += 48)
        if(const std::optional<PanelButton> button = taps.Update(now))
            changes.push_back({now, *button});
    return changes;
}

const uint64_t kHold    = huxsim::FrameAt(huxsim::kTapHoldSeconds);
const uint64_t kRelease = huxsim::FrameAt(huxsim::kTapReleaseSeconds);
}  // namespace

TEST(ButtonTaps, PressesTogetherBecomeSeparateTapsInTheirOrder)
{
    for(const ButtonTaps::Keys keys : {ButtonTaps::Keys::Typed, ButtonTaps::Keys::Streamed})
    {
        ButtonTaps taps(keys);
        taps.Press(PanelButton::Right, 0);
        taps.Press(PanelButton::Right, 0);
        taps.Press(PanelButton::Select, 0);
        const uint64_t second = kHold + kRelease, third = 2 * second;
        EXPECT_EQ(LadderChanges(taps, 48000), (std::vector<Change>{{0, PanelButton::Right},
                                                                   {kHold, PanelButton::None},
                                                                   {second, PanelButton::Right},
                                                                   {second + kHold, PanelButton::None},
                                                                   {third, PanelButton::Select},
                                                                   {third + kHold, PanelButton::None}}));
    }
}

namespace
{
// Presses of `button` every `gap` frames from frame 0, `count` of them, looking at the
// ladder once a millisecond as play does; the presses of each tap the ladder made.
std::vector<Change> PressEvery(ButtonTaps& taps, PanelButton button, uint64_t gap, int count, uint64_t frames)
{
    std::vector<Change> changes;
    int                 pressed = 0;
    for(uint64_t now = 0; now < frames; now += 48)
    {
        for(; pressed < count && static_cast<uint64_t>(pressed) * gap <= now; ++pressed)
            taps.Press(button, now);
        if(const std::optional<PanelButton> held = taps.Update(now))
            changes.push_back({now, *held});
    }
    return changes;
}

size_t TapsOf(const std::vector<Change>& changes, PanelButton button)
{
    return std::count_if(changes.begin(), changes.end(), [button](const Change& c) { return c.button == button; });
}
}  // namespace

TEST(ButtonTaps, QuickTapsAreNeverMergedHoweverFastTheyCome)
{
    // Ten taps 30 ms apart, faster than the panel takes them: ten taps, one after the
    // other at the panel's pace, each held and released as a script's tap.
    ButtonTaps                taps(ButtonTaps::Keys::Typed);
    const std::vector<Change> changes = PressEvery(taps, PanelButton::Right, huxsim::FrameAt(0.03), 10, 96000);
    ASSERT_EQ(TapsOf(changes, PanelButton::Right), 10u);
    for(size_t k = 0; k + 1 < changes.size(); ++k)
        EXPECT_EQ(changes[k + 1].frame - changes[k].frame, changes[k].button == PanelButton::None ? kRelease : kHold)
            << k;
}

TEST(ButtonTaps, AKeyTheTerminalRepeatsIsHeldDownAndLetGoWhenTheRepeatsStop)
{
    // A terminal repeating a held key 30 times a second for 2 s.
    ButtonTaps                taps(ButtonTaps::Keys::Typed);
    const uint64_t            gap     = huxsim::FrameAt(1.0 / 30);
    const std::vector<Change> changes = PressEvery(taps, PanelButton::Up, gap, 60, 5 * 48000);
    const uint64_t            last    = 59 * gap;
    ASSERT_FALSE(changes.empty());
    // Taps while it could still be quick tapping, then one long hold ...
    const Change& held = changes[changes.size() - 2];
    EXPECT_EQ(held.button, PanelButton::Up);
    EXPECT_LE(held.frame, huxsim::FrameAt(ButtonTaps::kHeldAfterSeconds + 0.1));
    EXPECT_LE(TapsOf(changes, PanelButton::Up), 10u);
    // ... let go as soon as the repeats stop, with nothing left to run on.
    EXPECT_EQ(changes.back().button, PanelButton::None);
    EXPECT_GT(changes.back().frame, last);
    // (The ladder is looked at once a millisecond, so the last press lands up to 1 ms late.)
    EXPECT_LE(changes.back().frame, last + huxsim::FrameAt(ButtonTaps::kRepeatGapSeconds) + 2 * 48);
}

TEST(ButtonTaps, KeysFromAStreamAreAllTapsHoweverLongTheyRepeat)
{
    ButtonTaps taps(ButtonTaps::Keys::Streamed);
    EXPECT_EQ(TapsOf(PressEvery(taps, PanelButton::Up, huxsim::FrameAt(1.0 / 30), 60, 10 * 48000), PanelButton::Up),
              60u);
}

namespace
{
constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80;
const uint64_t    kNoteFrames = huxsim::FrameAt(NoteKeys::kNoteSeconds);
}  // namespace

TEST(NoteKeys, AKeyPlaysItsNoteUntilItsTimeIsUp)
{
    NoteKeys notes;
    EXPECT_EQ(notes.Key(Note(9), 1000), (std::vector<MidiBytes>{{kNoteOn, 69, NoteKeys::kVelocity}}));  // A4
    EXPECT_TRUE(notes.Update(1000 + kNoteFrames - 1).empty());
    EXPECT_EQ(notes.Update(1000 + kNoteFrames), (std::vector<MidiBytes>{{kNoteOff, 69, 64}}));
    EXPECT_TRUE(notes.Update(1000 + 2 * kNoteFrames).empty());
}

TEST(NoteKeys, AnotherKeyEndsTheNoteAndTheSameKeyKeepsItSounding)
{
    NoteKeys notes;
    notes.Key(Note(0), 0);
    // The terminal repeating a held key: no new strike, and the note lasts on.
    EXPECT_TRUE(notes.Key(Note(0), kNoteFrames / 2).empty());
    EXPECT_TRUE(notes.Update(kNoteFrames).empty());
    EXPECT_EQ(notes.Key(Note(4), kNoteFrames + 1),
              (std::vector<MidiBytes>{{kNoteOff, 60, 64}, {kNoteOn, 64, NoteKeys::kVelocity}}));
}

TEST(NoteKeys, OctaveKeysMoveTheRowWithinTheMidiRange)
{
    NoteKeys notes;
    for(int k = 0; k < 20; ++k)
        notes.Key({Kind::OctaveUp}, 0);
    EXPECT_EQ(notes.Octave(), NoteKeys::kHighestOctave);
    EXPECT_EQ(notes.Key(Note(12), 0).back()[1], 120);  // the top key stays a valid note
    for(int k = 0; k < 20; ++k)
        notes.Key({Kind::OctaveDown}, 0);
    EXPECT_EQ(notes.Octave(), NoteKeys::kLowestOctave);
    EXPECT_EQ(notes.Key(Note(0), 0).back()[1], 12);
}
