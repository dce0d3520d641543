// A load takes a saved record only when every field holds a value the front panel
// could have set: anything else (a NaN, an infinity, a switch byte that is no bool, a
// source or a waveform without a name, a count the panel never reaches) is refused as
// a whole and the settings in use stay.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "daisy_seed.h"
#include "host/qspi_flash.h"
#include "main.h"
#include "support_defaults.h"
#include "support_engine.h"
#include "support_flash.h"
#include "support_ui.h"

extern daisy::DaisySeed hardware;

using namespace engine_test;

namespace
{
constexpr float kNaN      = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One field of a stored record set to one value: a float, a 32-bit count or a byte.
struct FieldValue
{
    const char* name;
    size_t      offset;
    enum
    {
        kFloat,
        kWord,
        kByte
    } type;
    double value;
};

void PrintTo(const FieldValue& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<uint8_t> RecordWith(const FieldValue& c)
{
    std::vector<uint8_t> record = DefaultSettingsImage();
    if(c.type == FieldValue::kFloat)
    {
        const float value = (float)c.value;
        memcpy(&record[c.offset], &value, sizeof(value));
    }
    else if(c.type == FieldValue::kWord)
    {
        const int32_t value = (int32_t)c.value;
        memcpy(&record[c.offset], &value, sizeof(value));
    }
    else
        record[c.offset] = (uint8_t)c.value;
    return record;
}

#define AT(field) offsetof(HuxFXSettings, field)

const FieldValue kRefused[] = {
    {"OutputGainNaN", AT(gainOutputL), FieldValue::kFloat, kNaN},
    {"InputGainInfinite", AT(gainInputR), FieldValue::kFloat, kInfinity},
    {"OutputGainFarAboveTheLevelsPage", AT(gainOutputR), FieldValue::kFloat, 100.0},
    {"CutoffAboveHalfTheSampleRate", AT(filterFreq), FieldValue::kFloat, 24001.0},
    {"OscillatorBelow1Hz", AT(oscFreq), FieldValue::kFloat, 0.5},
    {"NegativeResonance", AT(filterRes), FieldValue::kFloat, -0.01},
    {"DelayTimeNegativeInfinity", AT(delayDelayR), FieldValue::kFloat, -kInfinity},
    {"SwitchByteErased", AT(oscOn), FieldValue::kByte, 0xFF},
    {"SlicerModeByte2", AT(slicerTrigMode), FieldValue::kByte, 2},
    {"ReservedFlagSet", AT(flangerOn), FieldValue::kByte, 1},
    {"InputRoutingBeyond3", AT(inputChannel), FieldValue::kByte, 4},
    {"ModSourceWithoutAName", AT(filterFreqMod), FieldValue::kByte, 21},
    {"OutputSourceErased", AT(outGate1Mod), FieldValue::kByte, 0xFF},
    {"LfoWaveformWithoutAName", AT(lfoWaveform) + 2, FieldValue::kByte, 8},
    {"FilterTypeNone", AT(filterType), FieldValue::kByte, 0},
    {"SteppedModulatorType5", AT(smType) + 1, FieldValue::kByte, 5},
    {"SequenceLength0", AT(smSeqLen), FieldValue::kByte, 0},
    {"SequenceLength17", AT(smSeqLen) + 2, FieldValue::kByte, 17},
    {"SequenceNoteAbove127", AT(smSeqMidi) + 47, FieldValue::kByte, 128},
    {"SequenceValueNegative", AT(smSeqVal) + 4 * 20, FieldValue::kFloat, -0.5},
    {"BitsToCrushNegative", AT(decimatorBitsToCrush), FieldValue::kWord, -1},
    {"SlicerRecordingOfNoSamples", AT(slicer_record_samples_max), FieldValue::kWord, 0},
    {"SlicerRecordingBeyondItsBuffer", AT(slicer_record_samples_max), FieldValue::kWord, 480000},
    {"SlicerRepeatsAbove998", AT(slicer_playback_rep_max), FieldValue::kWord, 999},
    {"ControlOffsetBelowThePage", AT(cvOffset) + 4 * 5, FieldValue::kFloat, -1.0},
    {"EnvelopeSustainAbove1", AT(egSustain) + 4, FieldValue::kFloat, 1.01},
    {"LastFieldErased", AT(outGate1Level), FieldValue::kWord, -1},
    {"VersionOtherThan3", AT(settingsVersion), FieldValue::kByte, 4},
};

// The panel's edges and the defaults the panel cannot return to are all loadable.
const FieldValue kTaken[] = {
    {"GainJustBelowZeroAfterADown", AT(gainInputL), FieldValue::kFloat, -0.05},
    {"GainJustAbove5AfterAnUp", AT(gainOutputR), FieldValue::kFloat, 5.05},
    {"OscillatorAtHalfTheSampleRate", AT(oscFreq), FieldValue::kFloat, 24000.0},
    {"DelayTimeJustAbove2s", AT(delayDelayL), FieldValue::kFloat, 2.05},
    {"SustainAtItsDefault1", AT(adsrSustain), FieldValue::kFloat, 1.0},
    {"ControlOffsetAtItsLowest", AT(cvOffset), FieldValue::kFloat, -0.99},
    {"SequenceValueAt4", AT(smSeqVal), FieldValue::kFloat, 4.0},
    {"SlicerRecordingAtItsLongest", AT(slicer_record_samples_max), FieldValue::kWord, 479999},
    {"ModSource20", AT(egGateMod) + 1, FieldValue::kByte, 20},
    {"PadByteAnything", AT(inputChannel) + 1, FieldValue::kByte, 0xA5},
    {"ChorusPanAtTheEngineLimit", AT(chorusPan), FieldValue::kFloat, 1.0},
};
#undef AT

class CheckedLoad : public ::testing::TestWithParam<FieldValue>
{
  protected:
    void SetUp() override
    {
        hardware.Configure();
        hardware.Init(false);
        PowerUpEngine();
        fxSettings.filterFreq = 432.0f;  // an edit the refused load must keep
    }
};

class RefusedRecord : public CheckedLoad
{};

TEST_P(RefusedRecord, LeavesTheSettingsInUseAndSaysSo)
{
    const std::vector<uint8_t> record = RecordWith(GetParam());
    const std::vector<uint8_t> before = SettingsBytes();
    // In a committed slot, and as the bare record of the firmware before the slots.
    for(bool committed : {true, false})
    {
        host::QspiFlash::Get().EraseAll();
        PutSlot(0, SlotImage(record, 1, committed));
        UtilFlashLoad();
        EXPECT_EQ(SettingsBytes(), before) << (committed ? "committed slot" : "bare record");
        EXPECT_EQ(sysFlashResult, FLASH_REFUSED) << (committed ? "committed slot" : "bare record");
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, RefusedRecord, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<FieldValue>& info) {
                             return std::string(info.param.name);
                         });

class TakenRecord : public CheckedLoad
{};

TEST_P(TakenRecord, IsLoadedWhole)
{
    const std::vector<uint8_t> record = RecordWith(GetParam());
    PutSlot(1, SlotImage(record, 1));
    UtilFlashLoad();
    EXPECT_EQ(SettingsBytes(), record);
    EXPECT_EQ(sysFlashResult, FLASH_DONE);
}

INSTANTIATE_TEST_SUITE_P(Fields, TakenRecord, ::testing::ValuesIn(kTaken),
                         [](const ::testing::TestParamInfo<FieldValue>& info) {
                             return std::string(info.param.name);
                         });

TEST(CheckedLoadFields, EveryFieldErasedAloneIsRefused)
{
    // All ones is NaN for a float, 255 for a byte and the top of a count: beyond what
    // any field may hold, so a field the checks leave out shows here.
    PowerUpEngine();
    const std::vector<uint8_t> defaults = DefaultSettingsImage();
    int                        fields   = 0;
    for(size_t start = 0; start < defaults.size();)
    {
        const std::string field = FieldAt(start);
        size_t            end   = start + 1;
        while(end < defaults.size() && FieldAt(end) == field)
            end++;
        if(field != "pad")
        {
            std::vector<uint8_t> record = defaults;
            for(size_t i = start; i < end; i++)
                record[i] = 0xFF;
            PutSlot(0, SlotImage(record, 1));
            UtilFlashLoad();
            EXPECT_EQ(sysFlashResult, FLASH_REFUSED) << field;
            fields++;
        }
        start = end;
    }
    EXPECT_EQ(fields, 234) << "every element of every field";
}

TEST(CheckedLoadDefaults, ThePowerOnRecordIsLoadable)
{
    PowerUpEngine();
    const std::vector<uint8_t> defaults = SettingsBytes();
    UtilFlashSave();
    memset(&fxSettings, 0, sizeof(fxSettings));
    UtilFlashLoad();
    EXPECT_EQ(sysFlashResult, FLASH_DONE);
    EXPECT_EQ(SettingsBytes(), defaults);
}

// Whatever the panel sets can be saved and loaded again: a long, reproducible walk of
// presses over every page, with held buttons' large multipliers now and then, and a
// save and load every so often.
class PanelWalk : public ui_test::FrontPanel
{};

TEST_F(PanelWalk, EveryRecordThePanelProducesLoadsAgain)
{
    uint32_t random = 12345;
    auto     next   = [&random](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    int               checks = 0;
    std::set<uint8_t> visited;
    for(int press = 1; press <= 40000; press++)
    {
        // Up and Down more often than moves, so values travel to their limits.
        static const uint8_t kButtons[] = {ui_test::kUp,    ui_test::kUp,   ui_test::kDown,  ui_test::kDown,
                                           ui_test::kLeft,  ui_test::kRight, ui_test::kRight, ui_test::kSelect};
        uint8_t              button     = kButtons[next(sizeof(kButtons))];
        // The system page's save and load are checked below, not walked into.
        if(ui.uiMode == ui_test::kSystemPage && button == ui_test::kUp)
            button = ui_test::kRight;
        if(next(16) == 0)
            PressWithMult(button, next(2) == 0 ? 1000 : 100000);
        else
            Press(button);
        visited.insert(ui.uiMode);
        if(press % 400 != 0)
            continue;
        const std::vector<uint8_t> edited = SettingsBytes();
        UtilFlashSave();
        ASSERT_EQ(sysFlashResult, FLASH_DONE) << "save after press " << press;
        UtilFlashLoad();
        ASSERT_EQ(sysFlashResult, FLASH_DONE) << "load after press " << press;
        ASSERT_EQ(SettingsBytes(), edited) << "after press " << press;
        checks++;
    }
    EXPECT_EQ(checks, 100);
    EXPECT_EQ(visited.size(), 21u) << "the walk reaches every page";
}
}  // namespace
