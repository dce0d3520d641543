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

    fxSettings.filterFreq             = 333.0f;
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
