// Saving and loading the settings record through the QSPI flash model, and the
// reboot into the bootloader.
#include <gtest/gtest.h>
#include <stdlib.h>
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
#include "support_flash.h"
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

    static std::vector<uint8_t> StoredRecord() { return NewestSavedRecord(); }

    // Puts an image at the start of the flash, as the firmware before the two slots
    // saved it: the bare record, no commit.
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
    fxSettings.filterFreq             = 321.0f;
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
    image[691 - 2]             = 0x11;  // in outGate1Level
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
{};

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
    const FrameSource  noise = Noise();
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

TEST_F(Persistence, ASaveErasesOnlyItsSlotsSectorAndProgramsRecordAndCommit)
{
    // Sector 0 holds no loadable record (version 0), sector 2 lies beyond the slots.
    Store(std::vector<uint8_t>(3 * QspiFlash::kSectorSize, 0x00));
    UtilFlashSave();

    const std::vector<uint8_t> flash = QspiFlash::Get().Read(0, 3 * QspiFlash::kSectorSize);
    const std::vector<uint8_t> slot1(flash.begin() + kSlotSize, flash.begin() + 2 * kSlotSize);
    EXPECT_EQ(slot1, SlotImage(SettingsBytes(), 1));
    for(size_t i = 0; i < flash.size(); i++)
    {
        const bool outside = i < kSlotSize || i >= 2 * kSlotSize;
        ASSERT_TRUE(!outside || flash[i] == 0x00) << "byte " << i << " outside the slot written";
    }
    ASSERT_EQ(QspiFlash::Get().Erases().size(), 1u);
    EXPECT_EQ(QspiFlash::Get().Erases()[0].first_offset, kSlotSize);
    EXPECT_EQ(QspiFlash::Get().Erases()[0].last_offset_exclusive, 2 * kSlotSize);
    EXPECT_EQ(sysFlashResult, FLASH_DONE);
}

TEST_F(Persistence, SavesAlternateBetweenTheSlotsWithRisingSequenceNumbers)
{
    for(uint32_t save = 1; save <= 4; save++)
    {
        fxSettings.filterFreq = 100.0f * (float)save;
        UtilFlashSave();
        const int slot = save % 2 == 1 ? 1 : 0;
        EXPECT_EQ(QspiFlash::Get().Read(slot * kSlotSize, kSlotSize), SlotImage(SettingsBytes(), save))
            << "save " << save;
    }
}

TEST_F(Persistence, ARecordTheFirmwareBeforeTheSlotsSavedIsKeptAsThePreviousSave)
{
    std::vector<uint8_t> legacy = DefaultSettingsImage();
    PutFloat(legacy, offsetof(HuxFXSettings, filterFreq), 123.0f);
    Store(legacy);
    UtilFlashSave();
    EXPECT_EQ(QspiFlash::Get().Read(0, kRecordSize), legacy) << "the first save goes to the other slot";

    // Its commit made unreadable, the new save leaves the old record as the newest.
    QspiFlash::Get().Load(kSlotSize + offsetof(HuxFlashSlot, commit), {0x00});
    UtilFlashLoad();
    EXPECT_EQ(fxSettings.filterFreq, 123.0f);
}

TEST_F(Persistence, ASaveTheFlashDidNotTakeIsReportedAndThePreviousOneStays)
{
    fxSettings.filterFreq = 222.0f;
    UtilFlashSave();
    fxSettings.filterFreq = 333.0f;
    QspiFlash::Get().CutNextWriteAfter(300);
    UtilFlashSave();
    EXPECT_EQ(sysFlashResult, FLASH_FAILED);

    fxSettings.filterFreq = 444.0f;
    UtilFlashLoad();
    EXPECT_EQ(fxSettings.filterFreq, 222.0f);
    EXPECT_EQ(sysFlashResult, FLASH_DONE);
}

// Power lost during a save, at every byte of what it programs and right after its
// erase, with the previous save in either slot or left by the firmware before the
// slots. The next load must take the previous save whole until the commit is
// programmed, the new one whole after it, and never anything else; a save after
// the failed one must then work as usual.
enum class Previous
{
    kSlot0,
    kSlot1,
    kBareRecord
};

struct PowerCutCase
{
    const char* name;
    Previous    previous;
};

void PrintTo(const PowerCutCase& c, std::ostream* os)
{
    *os << c.name;
}

class PowerCut : public Persistence, public ::testing::WithParamInterface<PowerCutCase>
{
  protected:
    // Sets up the previous save and returns its record.
    static std::vector<uint8_t> PutPrevious(Previous aPrevious)
    {
        std::vector<uint8_t> record = DefaultSettingsImage();
        PutFloat(record, offsetof(HuxFXSettings, filterFreq), 111.0f);
        record[offsetof(HuxFXSettings, reverbOn)] = 1;
        QspiFlash::Get().EraseAll();
        switch(aPrevious)
        {
            case Previous::kSlot0: PutSlot(0, SlotImage(record, 7)); break;
            case Previous::kSlot1: PutSlot(1, SlotImage(record, 7)); break;
            case Previous::kBareRecord: Store(record); break;
        }
        return record;
    }

    // The settings the cut save tries to store: every byte unlike the previous one's
    // that the engine reads, the last field included.
    static void WriteNewSettings()
    {
        fxSettings.filterFreq    = 999.0f;
        fxSettings.reverbOn      = false;
        fxSettings.oscOn         = true;
        fxSettings.outGate1Level = 0.25f;
    }

    // What a load finds after the save: the settings it leaves in use.
    static std::vector<uint8_t> LoadAfterwards()
    {
        fxSettings.filterFreq = 5.0f;  // an edit since, which no load keeps
        UtilFlashLoad();
        return SettingsBytes();
    }
};

TEST_P(PowerCut, TheNextLoadGetsThePreviousSaveOrTheNewOneWhole)
{
    for(int cut = -1; cut <= (int)kSaveBytes; cut++)
    {
        PowerUpEngine();
        const std::vector<uint8_t> previous = PutPrevious(GetParam().previous);
        WriteNewSettings();
        const std::vector<uint8_t> saved = SettingsBytes();
        if(cut < 0)
            QspiFlash::Get().FailWritesAfterNextErase();
        else
            QspiFlash::Get().CutNextWriteAfter((uint32_t)cut);
        UtilFlashSave();

        const std::vector<uint8_t> loaded = LoadAfterwards();
        const std::string          at     = cut < 0 ? "after the erase" : "after " + std::to_string(cut) + " bytes";
        if(cut < (int)offsetof(HuxFlashSlot, commit))
            ASSERT_EQ(loaded, previous) << "power lost " << at;
        else if(cut == (int)kSaveBytes)
            ASSERT_EQ(loaded, saved) << "the whole save";
        else
            ASSERT_TRUE(loaded == previous || loaded == saved) << "power lost " << at;
        EXPECT_EQ(sysFlashResult, FLASH_DONE);

        // The slot of the previous save is still not the one the next save takes.
        WriteNewSettings();
        fxSettings.filterFreq = 888.0f;
        const std::vector<uint8_t> again = SettingsBytes();
        UtilFlashSave();
        ASSERT_EQ(LoadAfterwards(), again) << "the save after the one cut " << at;
        if(cut < (int)offsetof(HuxFlashSlot, commit) && GetParam().previous != Previous::kBareRecord)
        {
            const uint32_t previous_slot = GetParam().previous == Previous::kSlot0 ? 0 : kSlotSize;
            ASSERT_EQ(QspiFlash::Get().Read(previous_slot, kRecordSize), previous) << "the previous save kept, " << at;
        }
    }
}

const PowerCutCase kPowerCutCases[] = {
    {"PreviousSaveInSlot0", Previous::kSlot0},
    {"PreviousSaveInSlot1", Previous::kSlot1},
    {"PreviousSaveABareRecord", Previous::kBareRecord},
};

INSTANTIATE_TEST_SUITE_P(Cases, PowerCut, ::testing::ValuesIn(kPowerCutCases),
                         [](const ::testing::TestParamInfo<PowerCutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Persistence, APowerCutOnAnErasedFlashLeavesNothingToLoad)
{
    for(int cut = -1; cut < (int)kSaveBytes; cut++)
    {
        PowerUpEngine();
        QspiFlash::Get().EraseAll();
        fxSettings.filterFreq = 999.0f;
        if(cut < 0)
            QspiFlash::Get().FailWritesAfterNextErase();
        else
            QspiFlash::Get().CutNextWriteAfter((uint32_t)cut);
        UtilFlashSave();
        fxSettings.filterFreq             = 5.0f;
        const std::vector<uint8_t> before = SettingsBytes();
        UtilFlashLoad();
        if(cut < (int)offsetof(HuxFlashSlot, commit))
        {
            ASSERT_EQ(SettingsBytes(), before) << "cut after " << cut << " bytes";
            ASSERT_EQ(sysFlashResult, FLASH_EMPTY) << "cut after " << cut << " bytes";
        }
    }
}

// Which slot a load takes, from their commits.
struct NewestCase
{
    const char* name;
    bool        committed0;
    uint32_t    sequence0;
    bool        committed1;
    uint32_t    sequence1;
    float       loaded;  // filterFreq: 100 from slot 0, 200 from slot 1
};

void PrintTo(const NewestCase& c, std::ostream* os)
{
    *os << c.name;
}

const NewestCase kNewestCases[] = {
    {"HigherSequenceInSlot1", true, 4, true, 5, 200.0f},
    {"HigherSequenceInSlot0", true, 9, true, 8, 100.0f},
    {"SequenceWrappedToZeroIsNewer", true, 0xFFFFFFFFu, true, 0, 200.0f},
    {"OnlySlot0Committed", true, 3, false, 4, 100.0f},
    {"OnlySlot1Committed", false, 9, true, 2, 200.0f},
    {"NeitherCommittedSlot0ReadAsABareRecord", false, 1, false, 2, 100.0f},
};

class NewestSlot : public Persistence, public ::testing::WithParamInterface<NewestCase>
{};

TEST_P(NewestSlot, IsTheCommittedOneWithTheLaterSequence)
{
    const NewestCase&    c       = GetParam();
    std::vector<uint8_t> record0 = DefaultSettingsImage();
    std::vector<uint8_t> record1 = DefaultSettingsImage();
    PutFloat(record0, offsetof(HuxFXSettings, filterFreq), 100.0f);
    PutFloat(record1, offsetof(HuxFXSettings, filterFreq), 200.0f);
    // Slot 0 uncommitted still holds a record of version 3 where the firmware before
    // the slots kept its save; a committed slot 1 outranks it.
    PutSlot(0, SlotImage(record0, c.sequence0, c.committed0));
    PutSlot(1, SlotImage(record1, c.sequence1, c.committed1));
    UtilFlashLoad();
    EXPECT_EQ(fxSettings.filterFreq, c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewestSlot, ::testing::ValuesIn(kNewestCases),
                         [](const ::testing::TestParamInfo<NewestCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Persistence, ASlotWhoseBytesChangedAfterItsCommitIsNotLoaded)
{
    std::vector<uint8_t> older = DefaultSettingsImage();
    std::vector<uint8_t> newer = DefaultSettingsImage();
    PutFloat(older, offsetof(HuxFXSettings, filterFreq), 100.0f);
    PutFloat(newer, offsetof(HuxFXSettings, filterFreq), 200.0f);
    PutSlot(0, SlotImage(older, 1));
    // One bit of the newer record lost, then one of its commit's sequence.
    for(size_t offset : {offsetof(HuxFlashSlot, record) + 300, offsetof(HuxFlashSlot, commit.sequence)})
    {
        std::vector<uint8_t> slot = SlotImage(newer, 2);
        slot[offset] ^= 0x04;
        PutSlot(1, slot);
        UtilFlashLoad();
        EXPECT_EQ(fxSettings.filterFreq, 100.0f) << "damage at byte " << offset;
    }
}

// A load brings every group of modules back to the saved record. Each case saves
// values of its own for one group, edits the group as the front panel does (fields,
// then the setters), loads, and compares the modules with the group set up afresh
// from the record the load restored. A setter the load leaves out, or calls for only
// some instances, keeps the edited module.
struct ReapplyCase
{
    const char* name;
    void (*write_saved)();
    void (*write_edited)();
    void (*restart)();  // the group's modules as Init and their setters leave them
    std::vector<float> (*probe)();
};

// Named in test output by its name alone.
void PrintTo(const ReapplyCase& c, std::ostream* os)
{
    *os << c.name;
}

HuxFXSettings& s = fxSettings;

std::vector<float> GatedResponse(daisysp::Adsr& adsr)
{
    std::vector<float> out;
    for(int n = 0; n < 4800; n++)
        out.push_back(adsr.Process(n < 2400));
    return out;
}

std::vector<float> NoiseThroughFilters()
{
    const FrameSource  noise = Noise();
    std::vector<float> out;
    for(size_t n = 0; n < 480; n++)
    {
        float l, r;
        noise(n, l, r);
        fxFilterL.Process(l);
        fxFilterR.Process(r);
        out.insert(out.end(), {fxFilterL.Low(), fxFilterL.High(), fxFilterL.Band(), fxFilterR.Low(),
                               fxFilterR.High(), fxFilterR.Band()});
    }
    return out;
}

template <typename Step>
std::vector<float> Collect(int count, Step step)
{
    std::vector<float> out;
    for(int n = 0; n < count; n++)
        step(n, out);
    return out;
}

const ReapplyCase kReapplyCases[] = {
    {"Oscillators",
     [] {
         s.oscWaveform  = 2;
         s.oscAmp       = 0.3f;
         s.oscFreq      = 500.0f;
         s.oscDetune    = 25.0f;
         s.oscWaveform2 = 4;
         s.oscAmp2      = 0.7f;
         s.oscDetune2   = 100.0f;
     },
     [] {
         s.oscWaveform  = 1;
         s.oscAmp       = 0.5f;
         s.oscFreq      = 300.0f;
         s.oscDetune    = 0.0f;
         s.oscWaveform2 = 3;
         s.oscAmp2      = 0.2f;
         s.oscDetune2   = 50.0f;
     },
     [] {
         fxOsc.Init(sysSampleRate);
         fxOsc2.Init(sysSampleRate);
         FXOscSet();
     },
     [] {
         return Collect(480, [](int, std::vector<float>& out) {
             out.insert(out.end(), {fxOsc.Process(), fxOsc2.Process()});
         });
     }},
    {"AmplitudeEnvelope",
     [] {
         s.adsrAttack  = 0.02f;
         s.adsrDecay   = 0.03f;
         s.adsrSustain = 0.6f;
         s.adsrRelease = 0.04f;
     },
     [] {
         s.adsrAttack  = 0.05f;
         s.adsrDecay   = 0.01f;
         s.adsrSustain = 0.3f;
         s.adsrRelease = 0.2f;
     },
     [] {
         fxAdsr.Init(sysSampleRate, 1);
         FXAdsrSet();
     },
     [] { return GatedResponse(fxAdsr); }},
    {"Filters",
     [] {
         s.filterFreq = 2500.0f;
         s.filterRes  = 0.7f;
     },
     [] {
         s.filterFreq = 400.0f;
         s.filterRes  = 0.1f;
     },
     [] {
         for(daisysp::Svf* f : {&fxFilterL, &fxFilterR})
         {
             f->Init(sysSampleRate);
             f->SetDrive(0);
         }
         FXFilterSet();
     },
     NoiseThroughFilters},
    {"Decimators",
     [] {
         s.decimatorDownsampleFactor = 0.3f;
         s.decimatorBitcrushFactor   = 0.6f;
     },
     [] {
         s.decimatorDownsampleFactor = 0.8f;
         s.decimatorBitcrushFactor   = 0.2f;
     },
     [] {
         fxDecimatorL.Init();
         fxDecimatorR.Init();
         FXDecimatorSet();
     },
     [] {
         return Collect(960, [](int n, std::vector<float>& out) {
             const float in = (float)(n % 97) / 97.0f - 0.5f;
             out.insert(out.end(), {fxDecimatorL.Process(in), fxDecimatorR.Process(-in)});
         });
     }},
    {"Overdrive", [] { s.overdriveDrive = 0.85f; }, [] { s.overdriveDrive = 0.2f; },
     [] {
         fxOverdrive.Init();
         FXOverdriveSet();
     },
     [] {
         return Collect(401, [](int n, std::vector<float>& out) {
             out.push_back(fxOverdrive.Process((float)(n - 200) / 100.0f));
         });
     }},
    {"Chorus",
     [] {
         s.chorusDelay    = 0.2f;
         s.chorusFeedback = 0.35f;
         s.chorusLfoDepth = 0.6f;
         s.chorusLfoFreq  = 1.7f;
         s.chorusPan      = 0.15f;
     },
     [] {
         s.chorusDelay    = 0.7f;
         s.chorusFeedback = 0.1f;
         s.chorusLfoDepth = 0.3f;
         s.chorusLfoFreq  = 0.4f;
         s.chorusPan      = 0.9f;
     },
     [] {
         fxChorus.Init(sysSampleRate);
         FXChorusSet();
     },
     [] {
         const FrameSource noise = Noise();
         return Collect(4800, [&noise](int n, std::vector<float>& out) {
             float l, r;
             noise((size_t)n, l, r);
             fxChorus.Process(l);
             out.insert(out.end(), {fxChorus.GetLeft(), fxChorus.GetRight()});
         });
     }},
    {"DelayLines",
     [] {
         s.delayDelayL = 0.05f;
         s.delayDelayR = 0.07f;
     },
     [] {
         s.delayDelayL = 0.02f;
         s.delayDelayR = 0.03f;
     },
     [] {
         fxDelayL.Init();
         fxDelayR.Init();
         FXDelaySet();
     },
     [] {
         return Collect(4800, [](int n, std::vector<float>& out) {
             out.insert(out.end(), {fxDelayL.Read(), fxDelayR.Read()});
             fxDelayL.Write(n == 0 ? 1.0f : 0.0f);
             fxDelayR.Write(n == 0 ? 1.0f : 0.0f);
         });
     }},
    {"Reverb",
     [] {
         s.reverbFeedback = 0.7f;
         s.reverbLPFFreq  = 3000.0f;
     },
     [] {
         s.reverbFeedback = 0.4f;
         s.reverbLPFFreq  = 9000.0f;
     },
     [] {
         fxReverb.Init(sysSampleRate);
         FXReverbSet();
     },
     [] {
         return Collect(4800, [](int n, std::vector<float>& out) {
             float l, r;
             fxReverb.Process(n == 0 ? 1.0f : 0.0f, 0.0f, &l, &r);
             out.insert(out.end(), {l, r});
         });
     }},
    {"Slicer",
     [] {
         s.slicer_record_samples_max = 3000;
         s.slicer_playback_rep_max   = 3;
         s.slicerTrigMode            = false;
     },
     [] {
         s.slicer_record_samples_max = 500;
         s.slicer_playback_rep_max   = 7;
         s.slicerTrigMode            = true;
     },
     [] {
         // The first slice's length is drawn in Init: the same draw every time.
         srand(9);
         fxSlicer.Init(sysSampleRate);
         FXSlicerSet();
     },
     [] {
         srand(5);
         const FrameSource noise = Noise();
         return Collect(96000, [&noise](int n, std::vector<float>& out) {
             float l, r;
             noise((size_t)n, l, r);
             out.push_back(fxSlicer.Process(l));
         });
     }},
    {"SteppedModulators",
     [] {
         for(int i = 0; i < 3; i++)
         {
             s.smType[i]   = (uint8_t)(1 + i);
             s.smFreq[i]   = 700.0f + 600.0f * i;
             s.smAmp[i]    = 0.6f;
             s.smOffset[i] = 0.25f;
         }
     },
     [] {
         for(int i = 0; i < 3; i++)
         {
             s.smType[i]   = 0;
             s.smFreq[i]   = 300.0f;
             s.smAmp[i]    = 0.9f;
             s.smOffset[i] = 0.1f;
         }
     },
     [] {
         for(uint8_t i = 0; i < 3; i++)
         {
             smMod[i].Init(i, sysSampleRate, 0, 100.0f, 1.0f, 0.0f);
             FXSMSet(i);
         }
     },
     [] {
         srand(5);
         return Collect(960, [](int, std::vector<float>& out) {
             for(SM& sm : smMod)
             {
                 const float value = sm.Process();
                 out.insert(out.end(), {value, sm.Gate()});
             }
         });
     }},
    {"Lfos",
     [] {
         for(int i = 0; i < 3; i++)
         {
             s.lfoWaveform[i] = (uint8_t)(2 + 2 * i);
             s.lfoFreq[i]     = 30.0f + 20.0f * i;
             s.lfoAmp[i]      = 0.4f + 0.2f * i;
         }
     },
     [] {
         for(int i = 0; i < 3; i++)
         {
             s.lfoWaveform[i] = 0;
             s.lfoFreq[i]     = 10.0f;
             s.lfoAmp[i]      = 1.0f;
         }
     },
     [] {
         for(uint8_t i = 0; i < 3; i++)
         {
             lfoOsc[i].Init(sysSampleRate);
             FXLFOSet(i);
         }
     },
     [] {
         return Collect(480, [](int, std::vector<float>& out) {
             for(daisysp::Oscillator& lfo : lfoOsc)
                 out.push_back(lfo.Process());
         });
     }},
    {"EnvelopeGenerators",
     [] {
         for(int i = 0; i < 2; i++)
         {
             s.egAttack[i]  = 0.02f + 0.01f * i;
             s.egDecay[i]   = 0.04f + 0.01f * i;
             s.egSustain[i] = 0.4f + 0.2f * i;
             s.egRelease[i] = 0.03f + 0.03f * i;
         }
     },
     [] {
         for(int i = 0; i < 2; i++)
         {
             s.egAttack[i]  = 0.01f;
             s.egDecay[i]   = 0.01f;
             s.egSustain[i] = 1.0f;
             s.egRelease[i] = 0.1f;
         }
     },
     [] {
         for(uint8_t i = 0; i < 2; i++)
         {
             egAdsr[i].Init(sysSampleRate, 1);
             FXEGSet(i);
         }
     },
     [] {
         std::vector<float>       out    = GatedResponse(egAdsr[0]);
         const std::vector<float> second = GatedResponse(egAdsr[1]);
         out.insert(out.end(), second.begin(), second.end());
         return out;
     }},
};

class LoadReapplies : public Persistence, public ::testing::WithParamInterface<ReapplyCase>
{};

TEST_P(LoadReapplies, TheSavedValuesToEveryModuleOfTheGroup)
{
    const ReapplyCase& c = GetParam();
    c.write_saved();
    UtilFlashSave();

    c.write_edited();
    c.restart();
    const std::vector<float> edited = c.probe();
    c.restart();

    UtilFlashLoad();
    const std::vector<float> loaded = c.probe();
    c.restart();
    const std::vector<float> saved = c.probe();
    EXPECT_TRUE(loaded == saved);
    EXPECT_FALSE(loaded == edited) << "the probe tells the edit from the saved values";
}

INSTANTIATE_TEST_SUITE_P(Groups, LoadReapplies, ::testing::ValuesIn(kReapplyCases),
                         [](const ::testing::TestParamInfo<ReapplyCase>& info) {
                             return std::string(info.param.name);
                         });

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
        const auto& history = host::Gpio::Get().OutputHistory(daisy::PORTG, 3);
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(host::Gpio::Get().Mode(daisy::PORTG, 3), daisy::GPIO::Mode::OUTPUT);
        EXPECT_EQ(history.back().level, 1);
        EXPECT_GE(end.frame - history.back().frame, 480u);
    }
}
}  // namespace
