// Engine setup and the start-up writes leave the settings record at its defaults,
// byte for byte, pads included.
#include <gtest/gtest.h>
#include <string.h>

#include "main.h"
#include "support_defaults.h"
#include "support_engine.h"

using namespace engine_test;

TEST(SettingsDefaults, AfterSetupAndStartUpWritesTheRecordIsTheDefaultImage)
{
    PowerUpEngine();
    const std::vector<uint8_t> expected = DefaultSettingsImage();
    const std::vector<uint8_t> actual   = SettingsBytes();
    const long                 at       = FirstDifference(expected, actual);
    EXPECT_EQ(at, -1) << "first difference at byte " << at << " (" << FieldAt((size_t)at) << "): expected "
                      << (int)expected[(size_t)at] << ", got " << (int)actual[(size_t)at];
}

TEST(SettingsDefaults, SetupRewritesEveryDefaultButLeavesTheStartUpAndZeroFieldsAlone)
{
    // Fill the record with a pattern; SetupFX must write every defaulted field and
    // must not touch the six start-up fields, the five zero fields or a pad.
    memset(&fxSettings, 0xA5, sizeof(fxSettings));
    sysSampleRate = kSampleRate;
    SetupFX();
    std::vector<uint8_t>       expected = DefaultSettingsImage();
    const std::vector<uint8_t> actual   = SettingsBytes();
    auto                       keep     = [&](size_t offset, size_t width) {
        for(size_t k = 0; k < width; k++)
            expected[offset + k] = 0xA5;
    };
    keep(offsetof(HuxFXSettings, settingsVersion), 1);
    keep(offsetof(HuxFXSettings, inputChannel), 1);
    keep(offsetof(HuxFXSettings, gainInputL), 16);
    keep(offsetof(HuxFXSettings, filterResMod), 1);
    keep(offsetof(HuxFXSettings, delayDelayMod), 1);
    keep(offsetof(HuxFXSettings, delayFeedbackMod), 1);
    keep(offsetof(HuxFXSettings, outGate0Level), 8);
    for(size_t offset = 0; offset < sizeof(HuxFXSettings); offset++)
        if(FieldAt(offset) == "pad")
            expected[offset] = 0xA5;
    const long at = FirstDifference(expected, actual);
    EXPECT_EQ(at, -1) << "first difference at byte " << at << " (" << FieldAt((size_t)at) << ")";
}
