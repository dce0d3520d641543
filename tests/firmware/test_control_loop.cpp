// The whole firmware booted on the simulated MCU with a scripted world: what a
// person sees on the display, hears at the output and measures at the CV and gate
// outputs. One run per test (each test runs in a process of its own).
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "host/adc.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/dac.h"
#include "host/display.h"
#include "host/gpio.h"
#include "host/qspi_flash.h"
#include "host/world.h"
#include "main.h"
#include "support_defaults.h"
#include "support_engine.h"

int firmware_main();

using namespace engine_test;
using host::PanelButton;
using host::World;

namespace
{
constexpr uint64_t kFramesPerMs = 48;

uint64_t Ms(double ms)
{
    return (uint64_t)(ms * kFramesPerMs);
}

// Bring-up waits 100 ms before audio starts and the first pass runs; each pass then
// waits 25 ms. Scripted events are placed between passes, never on one.
constexpr double kFirstPassMs = 100.0;

void At(double ms, std::function<void()> action)
{
    World::Get().At(Ms(ms), std::move(action));
}

host::RunEnded RunUntil(double ms)
{
    World::Get().StopAtFrame(Ms(ms));
    return host::RunFirmware(firmware_main);
}

// The output as heard, frame by frame from power-on (silence before audio starts).
struct Recording
{
    std::vector<float> left;
};

void RecordOutput(Recording& recording)
{
    host::Audio::Get().SetSink([&recording](const float* out, size_t frames, uint64_t first) {
        if(recording.left.size() < first + frames)
            recording.left.resize(first + frames);
        for(size_t n = 0; n < frames; n++)
            recording.left[first + n] = out[2 * n];
    });
}

void PlayNoise()
{
    const FrameSource noise = Noise();
    host::Audio::Get().SetSource([noise](float* in, size_t frames, uint64_t first) {
        for(size_t n = 0; n < frames; n++)
            noise(first + n, in[2 * n], in[2 * n + 1]);
    });
}

// Share of a stretch's energy in its first difference: 2 for white noise, near 0
// for a signal without high frequencies.
double Brightness(const std::vector<float>& x, uint64_t from, uint64_t to)
{
    double energy = 0, difference = 0;
    for(uint64_t n = from + 1; n < to; n++)
    {
        energy += (double)x[n] * x[n];
        const double d = (double)x[n] - x[n - 1];
        difference += d * d;
    }
    return energy > 0 ? difference / energy : 0;
}

// A tap: held across exactly one pass (the one 15 ms after `ms`), then released.
void Tap(PanelButton button, double ms)
{
    World::Get().PressButton(button, Ms(ms), Ms(ms + 30));
}

// The codes written to a DAC channel between two times.
std::vector<uint16_t> CodesWritten(int channel, double from_ms, double to_ms)
{
    std::vector<uint16_t> codes;
    for(const host::DacWrite& w : host::Dac::Get().Writes())
        if(w.channel == channel && w.frame >= Ms(from_ms) && w.frame < Ms(to_ms))
            codes.push_back(w.code);
    return codes;
}

TEST(FirmwareRun, BringUpLeavesCVOutputsAtZeroAndTheMainPageAtRow0Column0)
{
    RunUntil(kFirstPassMs + 10);
    const host::Dac& dac = host::Dac::Get();
    EXPECT_TRUE(dac.Initialised());
    EXPECT_TRUE(dac.Enabled(0));
    EXPECT_TRUE(dac.Enabled(1));
    // Both channels at once, then each on its own, all before the first pass.
    std::vector<int> channels;
    for(const host::DacWrite& w : dac.Writes())
    {
        EXPECT_EQ(w.code, 0u) << "write at frame " << w.frame;
        EXPECT_LT(w.frame, Ms(kFirstPassMs));
        channels.push_back(w.channel);
    }
    EXPECT_EQ(channels, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(dac.Code(0), 0u);
    EXPECT_EQ(dac.Code(1), 0u);

    const host::Display& display = host::Display::Get();
    EXPECT_EQ(display.Row(0), "SUEESSSLLLCCGGPP");
    EXPECT_EQ(display.Row(1), "-S--------      ");
    EXPECT_EQ(display.CursorRow(), 0);
    EXPECT_EQ(display.CursorCol(), 0);
    EXPECT_TRUE(display.CursorOn());
    EXPECT_FALSE(display.CursorBlink());
    EXPECT_TRUE(host::Audio::Get().Started());
}

TEST(FirmwareRun, AudioStartsAfterTheHundredMillisecondWaitWithTheStartUpSettingsInPlace)
{
    uint64_t             first_block = UINT64_MAX;
    std::vector<uint8_t> settings_at_first_block;
    host::Audio::Get().SetSink([&](const float*, size_t, uint64_t first) {
        if(first_block != UINT64_MAX)
            return;
        first_block             = first;
        settings_at_first_block = SettingsBytes();
    });
    RunUntil(kFirstPassMs + 10);
    EXPECT_EQ(first_block, Ms(kFirstPassMs));
    const long at = FirstDifference(DefaultSettingsImage(), settings_at_first_block);
    EXPECT_EQ(at, -1) << "first difference at byte " << at << " (" << FieldAt((size_t)at) << ")";
}

TEST(FirmwareRun, EachControlInputReachesItsOwnSourceFromItsSeedPin)
{
    // C0, C1, G0, G1, P0, P1 on Seed pins 18, 19, 20, 21, 15, 16.
    const uint8_t seed_pins[6] = {18, 19, 20, 21, 15, 16};
    for(int k = 0; k < 6; k++)
        host::Adc::Get().SetLevel(daisy::DaisySeed::GetPin(seed_pins[k]), 0.1f * (float)(k + 1));
    float values[6] = {};
    At(kFirstPassMs + 10, [&values] { memcpy(values, modSources.cvValue, sizeof(values)); });
    RunUntil(kFirstPassMs + 20);
    for(int k = 0; k < 6; k++)
    {
        const uint16_t reading = host::Adc::Get().Convert(daisy::DaisySeed::GetPin(seed_pins[k]));
        EXPECT_EQ(values[k], (float)reading / 65536.0f) << "control input " << k;
    }
}

TEST(FirmwareRun, APassWritesTheCVOutputsFromTheNoteAndTheInputsItHasJustRead)
{
    // Passes run at 100 ms + 25 ms x n. A note and a new level arriving at 211 ms are
    // read by the pass at 225 ms, which writes them to the CV outputs at once.
    At(kFirstPassMs + 10, [] {
        fxSettings.outCV0Mod = 10;
        fxSettings.outCV1Mod = 5;
    });
    World::Get().SetControlInput(1, 0.2f);
    World::Get().SendMidi(Ms(211), {0x90, 12, 100});
    At(211, [] { World::Get().SetControlInput(1, 0.7f); });
    RunUntil(260);

    auto written_at = [](int channel, double ms) {
        for(const host::DacWrite& w : host::Dac::Get().Writes())
            if(w.channel == channel && w.frame == Ms(ms))
                return (int)w.code;
        return -1;
    };
    EXPECT_EQ(written_at(0, 200), 0);
    EXPECT_EQ(written_at(0, 225), 1239);
    EXPECT_NE(written_at(1, 200), -1);
    EXPECT_NE(written_at(1, 225), written_at(1, 200));
    EXPECT_EQ(written_at(1, 225), written_at(1, 250));
}

// A saved record unlike the defaults, pads and all.
std::vector<uint8_t> SavedRecord()
{
    std::vector<uint8_t> image                = DefaultSettingsImage();
    image[2]                                  = 0x42;
    image[offsetof(HuxFXSettings, oscOn)]     = 1;
    image[offsetof(HuxFXSettings, slicerOn)]  = 0;
    image[offsetof(HuxFXSettings, outCV0Mod)] = 10;
    const float cutoff                        = 250.0f;
    memcpy(&image[offsetof(HuxFXSettings, filterFreq)], &cutoff, sizeof(cutoff));
    return image;
}

TEST(FirmwareRun, PowerOnStartsFromTheDefaultsWhateverTheFlashHolds)
{
    host::QspiFlash::Get().Load(0, SavedRecord());
    std::vector<uint8_t> at_first_pass;
    At(kFirstPassMs + 10, [&] { at_first_pass = SettingsBytes(); });
    RunUntil(kFirstPassMs + 20);
    const long at = FirstDifference(DefaultSettingsImage(), at_first_pass);
    EXPECT_EQ(at, -1) << "first difference at byte " << at << " (" << FieldAt((size_t)at) << ")";
}

TEST(FirmwareRun, ALoadAfterPowerOnRestoresTheSavedRecord)
{
    host::QspiFlash::Get().Load(0, SavedRecord());
    // What the system page's load does, between two passes.
    At(kFirstPassMs + 60, [] { UtilFlashLoad(); });
    RunUntil(kFirstPassMs + 80);
    EXPECT_EQ(SettingsBytes(), SavedRecord());
}

TEST(FirmwareRun, EditingTheFilterOnThePanelDarkensTheSound)
{
    Recording recording;
    RecordOutput(recording);
    PlayNoise();
    // From the input cell: Right to "U", Down to the oscillator cell, Right four
    // times to the filter cell, Up switches the filter on, Select opens its page,
    // Right selects the cutoff, and a held Down lowers it.
    double t = 410;
    for(PanelButton b :
        {PanelButton::Right, PanelButton::Down, PanelButton::Right, PanelButton::Right, PanelButton::Right,
         PanelButton::Right, PanelButton::Up, PanelButton::Select, PanelButton::Right})
    {
        Tap(b, t);
        t += 100;
    }
    World::Get().PressButton(PanelButton::Down, Ms(t), Ms(t + 1200));
    const double edited = t + 1300;
    RunUntil(edited + 500);

    EXPECT_TRUE(fxSettings.filterOn);
    EXPECT_EQ(fxSettings.filterType, 1);
    EXPECT_LT(fxSettings.filterFreq, 600.0f);
    EXPECT_EQ(host::Display::Get().CursorCol(), 2);
    const double before = Brightness(recording.left, Ms(kFirstPassMs + 10), Ms(400));
    const double after  = Brightness(recording.left, Ms(edited), Ms(edited + 490));
    EXPECT_GT(before, 1.0);
    EXPECT_LT(after, 0.1 * before);
}

TEST(FirmwareRun, MidiNotesReachCVOutput0AtOneVoltPerOctave)
{
    struct NoteCode
    {
        uint8_t  note;
        uint16_t code;
    };
    const std::vector<NoteCode> table = {{0, 0},     {12, 1239}, {24, 2480},  {36, 3720},
                                         {39, 4030}, {40, 4134}, {127, 13127}};
    At(kFirstPassMs + 10, [] { fxSettings.outCV0Mod = 10; });
    for(size_t k = 0; k < table.size(); k++)
        World::Get().SendMidi(Ms(210 + 100 * k), {0x90, table[k].note, 100});
    RunUntil(210 + 100 * table.size());

    for(size_t k = 0; k < table.size(); k++)
    {
        const std::vector<uint16_t> codes = CodesWritten(0, 230 + 100 * k, 300 + 100 * k);
        ASSERT_FALSE(codes.empty()) << "note " << (int)table[k].note;
        for(uint16_t code : codes)
            EXPECT_EQ(code, table[k].code) << "note " << (int)table[k].note;
    }
    EXPECT_TRUE(CodesWritten(1, kFirstPassMs, 1000).empty()) << "CV output 1 has source 0";
}

TEST(FirmwareRun, ModulationValuesReachCVOutput1AsTwelveBitCodes)
{
    struct ValueCode
    {
        float    value;
        uint16_t code;
    };
    const std::vector<ValueCode> table = {
        {0.0f, 0},
        {0.5f, 2047},
        {1.0f, 4095},
        {1.5f, 6143},
        {-0.2f, 0},
        {16.0f, 65535},
        // 65536: the low 16 bits of the code go to the DAC.
        {16.000244140625f, 0},
        // x 4096 - 1 = 2^24 + 1, which single precision rounds to 2^24 (low bits 0);
        // in double precision the code would end in 1.
        {4096.00048828125f, 0},
        // Beyond 32 bits the conversion saturates, as the processor's does.
        {2.0e6f, 65535},
        {NAN, 0}};
    // Control input C0 reads its offset alone when its scale is 0.
    At(kFirstPassMs + 10, [] {
        fxSettings.outCV1Mod = 4;
        fxSettings.cvAmp[0]  = 0.0f;
    });
    for(size_t k = 0; k < table.size(); k++)
    {
        const float value = table[k].value;
        At(210 + 100 * k, [value] { fxSettings.cvOffset[0] = value; });
    }
    RunUntil(210 + 100 * table.size());

    for(size_t k = 0; k < table.size(); k++)
    {
        const std::vector<uint16_t> codes = CodesWritten(1, 220 + 100 * k, 300 + 100 * k);
        ASSERT_FALSE(codes.empty()) << "value " << table[k].value;
        for(uint16_t code : codes)
            EXPECT_EQ(code, table[k].code) << "value " << table[k].value;
    }
    EXPECT_TRUE(CodesWritten(0, kFirstPassMs, 1000).empty()) << "CV output 0 has source 0";
}

TEST(FirmwareRun, UploadButtonHeldForEightPassesRebootsIntoTheBootloader)
{
    // Held from just before the first pass: the eighth pass that reads it pressed
    // is the one at 275 ms.
    At(kFirstPassMs - 10, [] { World::Get().HoldUploadButton(true); });
    const host::RunEnded end = RunUntil(2000);
    EXPECT_EQ(end.why, host::RunEnded::Why::BootloaderReset);
    EXPECT_GE(end.frame, Ms(kFirstPassMs + 7 * 25 + 10));
    EXPECT_LT(end.frame, Ms(kFirstPassMs + 8 * 25 + 10));
}

TEST(FirmwareRun, UploadButtonReleasedForOnePassStartsTheCountAgain)
{
    // Seven passes pressed, one released, seven pressed, then released.
    At(kFirstPassMs - 10, [] { World::Get().HoldUploadButton(true); });
    At(kFirstPassMs + 6 * 25 + 10, [] { World::Get().HoldUploadButton(false); });
    At(kFirstPassMs + 7 * 25 + 10, [] { World::Get().HoldUploadButton(true); });
    At(kFirstPassMs + 14 * 25 + 10, [] { World::Get().HoldUploadButton(false); });
    const host::RunEnded end = RunUntil(1000);
    EXPECT_EQ(end.why, host::RunEnded::Why::StopTime);
}

TEST(FirmwareRun, AGateOutputFollowsItsSourceAboveItsLevel)
{
    std::vector<int> levels;
    auto             probe = [&levels](double ms) {
        At(ms, [&levels] { levels.push_back(host::Gpio::Get().OutputLevel(daisy::PORTA, 1)); });
    };
    World::Get().SetControlInput(0, 0.2f);
    At(kFirstPassMs + 10, [] {
        fxSettings.outGate0Mod   = 4;
        fxSettings.outGate0Level = 0.5f;
    });
    probe(290);
    At(310, [] { World::Get().SetControlInput(0, 0.8f); });
    probe(340);
    // Exactly at the level is not above it.
    At(410, [] { World::Get().SetControlInput(0, 0.5f); });
    probe(440);
    At(510, [] { World::Get().SetControlInput(0, 0.6f); });
    probe(540);
    // With its source back at 0 the pin keeps its level, whatever the input does.
    At(610, [] {
        fxSettings.outGate0Mod = 0;
        World::Get().SetControlInput(0, 0.0f);
    });
    probe(690);
    // A source that reads NaN is not above any level.
    At(710, [] {
        fxSettings.outGate0Mod = 4;
        fxSettings.cvOffset[0] = NAN;
    });
    probe(740);
    RunUntil(750);

    EXPECT_EQ(levels, (std::vector<int>{0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(host::Gpio::Get().Mode(daisy::PORTA, 1), daisy::GPIO::Mode::OUTPUT);
    EXPECT_EQ(host::Gpio::Get().Mode(daisy::PORTA, 0), daisy::GPIO::Mode::OUTPUT);
    EXPECT_TRUE(host::Gpio::Get().OutputHistory(daisy::PORTA, 0).empty())
        << "gate output 1 has source 0 and is never driven";
}
}  // namespace
