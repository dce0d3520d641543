// The patch codec: floats survive the trip through JSON text bit for bit, and each
// field takes exactly the values its stored type can hold.
#include <math.h>
#include <string.h>

#include <random>

#include <gtest/gtest.h>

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
        const SettingsImage back = PatchToImage(json::parse(ImageToPatch(image).dump()));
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
};

class FieldValues : public testing::TestWithParam<FieldValue>
{};

TEST_P(FieldValues, AreTakenExactlyWhenTheStoredTypeCanHoldThem)
{
    const json patch = json::parse(GetParam().patch);
    if(GetParam().accepted)
    {
        const SettingsImage image = PatchToImage(patch);
        EXPECT_EQ(json(ImageToPatch(image)).at(patch.begin().key()), patch.begin().value());
    }
    else
    {
        EXPECT_THROW(PatchToImage(patch), PatchError);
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
        FieldValue{R"({"oscFreqMod": -1})", false}, FieldValue{R"({"oscFreqMod": 1.5})", false},
        FieldValue{R"({"oscFreqMod": true})", false}, FieldValue{R"({"filterOn": true})", true},
        FieldValue{R"({"filterOn": 200})", true}, FieldValue{R"({"filterOn": 256})", false},
        FieldValue{R"({"filterOn": "yes"})", false}, FieldValue{R"({"oscFreq": 3.4028235e38})", true},
        FieldValue{R"({"oscFreq": 3.5e38})", false}, FieldValue{R"({"oscFreq": null})", false},
        FieldValue{R"({"lfoWaveform": [0, 7, 255]})", true},
        FieldValue{R"({"lfoWaveform": [0, 7, 255, 1]})", false}, FieldValue{R"({"lfoWaveform": 7})", false},
        FieldValue{R"({"smSeqLen": [[1, 2, 3]]})", false}, FieldValue{R"({"padBytes": "zz"})", false}));
