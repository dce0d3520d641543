// Saving and loading the settings record through the QSPI flash model, and the
// reboot into the bootloader.
#include <gtest/gtest.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "daisy_seed.h"
#include "host/gpio.h"
#include "host/qspi_flash.h"
#include "host/run.h"
#include "main.h"
#include "support_defaults.h"
#include "support_engine.h"
#include "support_modules.h"

extern daisy::DaisySeed hardware;

using namespace engine_test;
using host::QspiFlash;

namespace
{
constexpr size_t kRecordSize = sizeof(HuxFXSettings);

class Persistence : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        hardware.Configure();
        hardware.Init(false);
        PowerUpEngine();
    }

    static std::vector<uint8_t> StoredRecord() { return QspiFlash::Get().Read(0, kRecordSize); }

    // Puts an image into the slot as an earlier save would have left it.
    static void Store(const std::vector<uint8_t>& image) { QspiFlash::Get().Load(0, image); }

    static void ExpectSettings(const std::vector<uint8_t>& expected)
    {
        const std::vector<uint8_t> actual = SettingsBytes();
        const long                 at     = FirstDifference(expected, actual);
        EXPECT_EQ(at, -1) << "first difference at byte " << at << " (" << FieldAt((size_t)at) << ")";
    }
};

// A changed setting that every image below carries, as a float's bytes.
void PutFloat(std::vector<uint8_t>& image, size_t offset, float value)
{
    memcpy(&image[offset], &value, sizeof(value));
}

TEST_F(Persistence, LoadFromNeverWrittenFlashChangesNoSetting)
{
    fxSettings.filterFreq = 321.0f;
    const std::vector<uint8_t> before = SettingsBytes();
    UtilFlashLoad();
    ExpectSettings(before);
}

TEST_F(Persistence, SaveChangeAndLoadRestoresEveryByteIncludingPads)
{
    // Pad bytes can only get a value through a load of an image that has one.
    std::vector<uint8_t> image = DefaultSettingsImage();
    image[2]                   = 0x5a;
    image[83]                  = 0x77;
    image[691 - 2]             = 0x11; // in outGate1Level
    image[575]                 = 0xc3;
    PutFloat(image, offsetof(HuxFXSettings, reverbLPFFreq), 4321.0f);
    Store(image);
    UtilFlashLoad();
    ExpectSettings(image);

    UtilFlashSave();
    EXPECT_EQ(StoredRecord(), image);

    memset(&fxSettings, 0, sizeof(fxSettings));
    fxSettings.settingsVersion = 3;
    fxSettings.delayDelayL     = 1.5f;
    UtilFlashLoad();
    ExpectSettings(image);
}

struct VersionCase
{
    const char* name;
    uint8_t     version;
    bool        loaded;
};

// Named in test output by its name alone.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

const VersionCase kVersionCases[] = {
    {"Version3IsLoaded", 3, true},
    {"Version2IsRejected", 2, false},
    {"Version4IsRejected", 4, false},
    {"ErasedByteIsRejected", 0xff, false},
};

class StoredVersion : public Persistence, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(StoredVersion, DecidesWhetherTheRecordIsLoaded)
{
    std::vector<uint8_t> image = DefaultSettingsImage();
    image[0]                   = GetParam().version;
    PutFloat(image, offsetof(HuxFXSettings, filterFreq), 123.0f);
    Store(image);
    UtilFlashLoad();
    EXPECT_EQ(fxSettings.filterFreq, GetParam().loaded ? 123.0f : 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredVersion, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.name);
                         });

std::vector<float> AttackResponse(daisysp::Adsr& adsr)
{
    std::vector<float> out;
    for(int n = 0; n < 4800; n++)
        out.push_back(adsr.Process(true));
    return out;
}

std::vector<float> ReferenceAttack(float attack)
{
    daisysp::Adsr reference;
    reference.Init(kSampleRate, 1);
    reference.SetTime(daisysp::ADSR_SEG_ATTACK, attack);
    reference.SetTime(daisysp::ADSR_SEG_DECAY, 0.01f);
    reference.SetSustainLevel(1.0f);
    reference.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
    return AttackResponse(reference);
}

// In triggered mode a slice recorded between a record and a play trigger loops; in
// free-running mode the triggers do nothing.
bool SlicerLoopsTheTriggeredSlice()
{
    const FrameSource noise = Noise();
    std::vector<float> slice;
    fxSlicer.Trig(true);
    for(size_t n = 0; n < 100; n++)
    {
        float left, right;
        noise(n, left, right);
        slice.push_back(left);
        fxSlicer.Process(left);
    }
    fxSlicer.Trig(false);
    for(size_t n = 0; n < 300; n++)
        if(fxSlicer.Process(0.0f) != slice[n % 100])
            return false;
    return true;
}

TEST_F(Persistence, LoadBringsTheRunningModulesBackToTheSavedValues)
{
    fxSettings.egAttack[0]    = 0.05f;
    fxSettings.slicerTrigMode = true;
    UtilFlashSave();

    // Edits since the save, applied as the front panel applies them.
    fxSettings.egAttack[0] = 0.01f;
    FXEGSet(0);
    fxSettings.slicerTrigMode = false;
    FXSlicerSet();

    UtilFlashLoad();
    EXPECT_EQ(fxSettings.egAttack[0], 0.05f);
    EXPECT_TRUE(fxSettings.slicerTrigMode);
    EXPECT_EQ(AttackResponse(egAdsr[0]), ReferenceAttack(0.05f));
    EXPECT_TRUE(SlicerLoopsTheTriggeredSlice());
}

TEST_F(Persistence, LoadWithoutAValidRecordStillReappliesTheCurrentSettings)
{
    fxSettings.egAttack[0] = 0.05f;
    UtilFlashLoad();
    EXPECT_EQ(AttackResponse(egAdsr[0]), ReferenceAttack(0.05f));
}

TEST_F(Persistence, SaveErasesTheWholeFirstSectorAndNothingBeyond)
{
    Store(std::vector<uint8_t>(3 * QspiFlash::kSectorSize, 0x00));
    UtilFlashSave();

    const std::vector<uint8_t> flash = QspiFlash::Get().Read(0, 3 * QspiFlash::kSectorSize);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin(), flash.begin() + kRecordSize), SettingsBytes());
    for(size_t i = kRecordSize; i < QspiFlash::kSectorSize; i++)
        ASSERT_EQ(flash[i], 0xff) << "byte " << i << " of the first sector";
    for(size_t i = QspiFlash::kSectorSize; i < flash.size(); i++)
        ASSERT_EQ(flash[i], 0x00) << "byte " << i << " beyond the first sector";
    ASSERT_EQ(QspiFlash::Get().Erases().size(), 1u);
    EXPECT_EQ(QspiFlash::Get().Erases()[0].first_offset, 0u);
    EXPECT_EQ(QspiFlash::Get().Erases()[0].last_offset_exclusive, QspiFlash::kSectorSize);
}

TEST_F(Persistence, SaveCutOffAfterTheEraseLeavesTheSlotErasedAndALaterLoadChangesNothing)
{
    UtilFlashSave();
    fxSettings.filterFreq = 222.0f;
    QspiFlash::Get().FailWritesAfterNextErase();
    UtilFlashSave();
    EXPECT_EQ(StoredRecord(), std::vector<uint8_t>(kRecordSize, 0xff));

    fxSettings.filterFreq = 333.0f;
    const std::vector<uint8_t> before = SettingsBytes();
    UtilFlashLoad();
    ExpectSettings(before);
}

TEST_F(Persistence, RecordCutShortLoadsWithItsErasedSwitchesReadingOn)
{
    // Only the first 20 bytes reach the flash: version 3 and the gains, then erased
    // bytes. The record is loaded as it is, and every switch holds a valid true.
    QspiFlash::Get().CutNextWriteAfter(20);
    UtilFlashSave();
    UtilFlashLoad();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&fxSettings);
    EXPECT_EQ(bytes[offsetof(HuxFXSettings, gainOutputR)], 0x00);
    for(size_t offset : {offsetof(HuxFXSettings, oscOn), offsetof(HuxFXSettings, reverbOn),
                         offsetof(HuxFXSettings, slicerTrigMode), offsetof(HuxFXSettings, flangerOn)})
        EXPECT_EQ(bytes[offset], 1) << "byte " << offset << " (" << FieldAt(offset) << ")";
    EXPECT_EQ(bytes[offsetof(HuxFXSettings, filterType)], 0xff);
    // The engine runs on it without reading past anything.
    Render(Frames(480, Noise()));
}

TEST(BootloaderReboot, HoldsTheBootPinHighForTenMillisecondsBeforeTheReset)
{
    try
    {
        RebootToBootloader();
        FAIL() << "RebootToBootloader returned";
    }
    catch(const host::RunEnded& end)
    {
        EXPECT_EQ(end.why, host::RunEnded::Why::BootloaderReset);
        const auto& history = host::Gpio::Get().OutputHistory(DSY_GPIOG, 3);
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(host::Gpio::Get().Mode(DSY_GPIOG, 3), DSY_GPIO_MODE_OUTPUT_PP);
        EXPECT_EQ(history.back().level, 1);
        EXPECT_GE(end.frame - history.back().frame, 480u);
    }
}
} // namespace
