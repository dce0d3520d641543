// The patch codec: floats survive the trip through JSON text bit for bit, and each
// field takes exactly the values its stored type can hold.
#include <math.h>
#include <string.h>

#include <random>

#include <gtest/gtest.h>

#include "patch/field_limits.h"
#include "patch/patch_codec.h"

using huxsim::DefaultImage;
using huxsim::ImageToPatch;
using huxsim::PatchError;
using huxsim::PatchToImage;
using huxsim::SettingsImage;
using nlohmann::json;

namespace
{
constexpr size_t kSmSeqValOffset = 332;

void PutFloat(SettingsImage& image, size_t offset, uint32_t bits)
{
    memcpy(image.data() + offset, &bits, sizeof bits);
}
}  // namespace

TEST(PatchCodec, EveryFiniteFloatSurvivesTheTripThroughJsonTextBitForBit)
{
    std::mt19937  random(1234);
    SettingsImage image = DefaultImage();
    for(int round = 0; round < 200; ++round)
    {
        // The 48 sequence values as random finite bit patterns, with a denormal, and
        // at fixed places the ends of the range: negative zero, the largest float
        // either way, the smallest denormal.
        const uint32_t kEnds[] = {0x80000000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x00000001u};
        for(size_t i = 0; i < 48; ++i)
        {
            uint32_t bits;
            float    value;
            do
            {
                bits = static_cast<uint32_t>(random());
                if(i == 0)
                    bits &= 0x807FFFFF;  // a denormal
                memcpy(&value, &bits, sizeof value);
            } while(!isfinite(value));
            PutFloat(image, kSmSeqValOffset + 4 * i, i >= 1 && i <= 4 ? kEnds[i - 1] : bits);
        }
        const SettingsImage back =
            PatchToImage(json::parse(ImageToPatch(image).dump()), huxsim::RangeCheck::Skip);
        ASSERT_EQ(memcmp(back.data(), image.data(), image.size()), 0) << "round " << round;
    }
}

TEST(PatchCodec, AFloatThatIsNotFiniteCannotBeDumpedAndTheErrorNamesTheElement)
{
    SettingsImage image = DefaultImage();
    PutFloat(image, kSmSeqValOffset + 4 * 47, 0x7FC00000u);
    try
    {
        ImageToPatch(image);
        FAIL() << "dumped a NaN";
    }
    catch(const PatchError& error)
    {
        EXPECT_NE(std::string(error.what()).find("smSeqVal[2][15]"), std::string::npos) << error.what();
    }
}

struct FieldValue
{
    const char* patch;
    bool        accepted;
    const char* dumped = nullptr;  // the value as a dump writes it; nullptr: as given
};

class FieldValues : public testing::TestWithParam<FieldValue>
{};

TEST_P(FieldValues, AreTakenExactlyWhenTheStoredTypeCanHoldThem)
{
    // What the stored type can hold, whatever the panel can set.
    const json patch = json::parse(GetParam().patch);
    if(GetParam().accepted)
    {
        const SettingsImage image = PatchToImage(patch, huxsim::RangeCheck::Skip);
        const json dumped = GetParam().dumped ? json::parse(GetParam().dumped) : patch.begin().value();
        EXPECT_EQ(json(ImageToPatch(image)).at(patch.begin().key()), dumped);
    }
    else
    {
        EXPECT_THROW(PatchToImage(patch, huxsim::RangeCheck::Skip), PatchError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PatchCodec, FieldValues,
    testing::Values(
        FieldValue{R"({"decimatorBitsToCrush": -2147483648})", true},
        FieldValue{R"({"decimatorBitsToCrush": -2147483649})", false},
        FieldValue{R"({"decimatorBitsToCrush": 2147483648})", false},
        FieldValue{R"({"slicer_playback_rep_max": 4294967295})", true},
        FieldValue{R"({"slicer_playback_rep_max": 4294967296})", false},
        FieldValue{R"({"slicer_playback_rep_max": 18446744073709551615})", false},
        FieldValue{R"({"slicer_playback_rep_max": -1})", false}, FieldValue{R"({"oscFreqMod": 255})", true},
        FieldValue{R"({"oscFreqMod": 10})", true, R"("MP")"},
        FieldValue{R"({"oscFreqMod": "mp"})", true, R"("MP")"}, FieldValue{R"({"oscFreqMod": "M P"})", false},
        FieldValue{R"({"oscFreqMod": -1})", false}, FieldValue{R"({"oscFreqMod": 1.5})", false},
        FieldValue{R"({"oscFreqMod": true})", false}, FieldValue{R"({"filterOn": true})", true},
        FieldValue{R"({"filterOn": 200})", true}, FieldValue{R"({"filterOn": 256})", false},
        FieldValue{R"({"filterOn": "yes"})", false}, FieldValue{R"({"oscFreq": 3.4028235e38})", true},
        FieldValue{R"({"oscFreq": 3.5e38})", false}, FieldValue{R"({"oscFreq": null})", false},
        FieldValue{R"({"lfoWaveform": [0, 7, 255]})", true, R"(["SIN", "SQP", 255])"},
        FieldValue{R"({"lfoWaveform": ["SIN", "SAW", 3]})", true, R"(["SIN", "SAW", "RAM"])"},
        FieldValue{R"({"lfoWaveform": [0, 7, 255, 1]})", false}, FieldValue{R"({"lfoWaveform": 7})", false},
        FieldValue{R"({"smSeqLen": [[1, 2, 3]]})", false}, FieldValue{R"({"padBytes": "zz"})", false}));

namespace
{
struct LimitCase
{
    const char* patch;
    const char* error;  // nullptr: within what the panel can set
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.patch;
}

class PanelLimits : public testing::TestWithParam<LimitCase>
{};
}  // namespace

TEST_P(PanelLimits, AValueBeyondWhatThePanelCanSetIsRefusedWithTheFieldValueAndRange)
{
    const json patch = json::parse(GetParam().patch);
    if(GetParam().error == nullptr)
    {
        EXPECT_NO_THROW(PatchToImage(patch));
        return;
    }
    try
    {
        PatchToImage(patch);
        FAIL() << "taken";
    }
    catch(const PatchError& error)
    {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos) << error.what();
    }
    std::vector<std::string> warnings;
    EXPECT_NO_THROW(PatchToImage(patch, huxsim::RangeCheck::Warn, &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GetParam().error), std::string::npos) << warnings[0];
}

INSTANTIATE_TEST_SUITE_P(
    PatchCodec, PanelLimits,
    testing::Values(
        LimitCase{R"({"delayFeedbackL": 0.99})", nullptr},
        LimitCase{R"({"delayFeedbackL": 1.5})",
                  "delayFeedbackL: 1.5 is outside what the panel can set (0 to 0.99)"},
        LimitCase{R"({"oscWaveform": 99})",
                  "oscWaveform: 99 is outside what the panel can set (0 to 7: SIN, TRI, SAW, RAM, SQU, TRP, "
                  "SAP, SQP)"},
        LimitCase{R"({"filterType": 7})",
                  "filterType: 7 is outside what the panel can set (1 to 3: L, H, B)"},
        LimitCase{R"({"filterType": 0})", "filterType: 0 is outside"},
        LimitCase{R"({"filterType": "H"})", nullptr},
        LimitCase{R"({"filterFreq": -1})", "filterFreq: -1 is outside what the panel can set (0 to 24000)"},
        LimitCase{R"({"filterFreq": 24000})", nullptr},
        LimitCase{R"({"oscFreq": 0.5})", "oscFreq: 0.5 is outside what the panel can set (1 to 24000)"},
        LimitCase{R"({"chorusOn": 7})", "chorusOn: 7 is outside what the panel can set (true or false)"},
        LimitCase{R"({"gainOutputL": 5.05})", nullptr},
        LimitCase{R"({"gainOutputL": 5.2})",
                  "gainOutputL: 5.19999981 is outside what the panel can set (-0.1 to 5.1)"},
        LimitCase{R"({"adsrSustain": 1.0})", nullptr},
        LimitCase{R"({"adsrSustain": 1.01})",
                  "adsrSustain: 1.00999999 is outside what the panel can set (0 to 1)"},
        LimitCase{R"({"cvOffset": [-0.99, 0.99, -1, 0, 0, 0]})", "cvOffset[2]: -1 is outside"},
        LimitCase{R"({"smSeqLen": [1, 17, 16]})",
                  "smSeqLen[1]: 17 is outside what the panel can set (1 to 16)"},
        LimitCase{R"({"slicer_record_samples_max": 480000})",
                  "slicer_record_samples_max: 480000 is outside what the panel can set (1 to 479999)"},
        LimitCase{R"({"outGate1Mod": 21})",
                  "outGate1Mod: 21 is outside what the panel can set (0 to 20: --, L0"},
        LimitCase{R"({"inputChannel": "M"})", nullptr},
        LimitCase{R"({"inputChannel": 4})",
                  "inputChannel: 4 is outside what the panel can set (0 to 3: S, L, R, M)"}));

TEST(PatchCodec, ThePowerOnSettingsAreWithinWhatThePanelCanSetAndEveryFieldHasLimits)
{
    EXPECT_NO_THROW(PatchToImage(ImageToPatch(DefaultImage())));
    for(const huxsim::SettingsField& field : huxsim::SettingsFields())
        EXPECT_TRUE(huxsim::LimitsOf(field).has_value()) << field.name;
}
