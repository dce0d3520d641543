// A modulated filter whose source holds still is not given the same cutoff and
// resonance again at every frame; whatever sets the filters from the control loop in
// between must not leave them there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "main.h"
#include "support_engine.h"

using namespace engine_test;

namespace
{
struct HeldCase
{
    const char* name;
    uint8_t HuxFXSettings::*mod;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name;
}

const HeldCase kHeldCases[] = {
    {"Cutoff", &HuxFXSettings::filterFreqMod},
    {"Resonance", &HuxFXSettings::filterResMod},
};

// The filter on, cutoff or resonance following control input C0 held at 0.4.
std::vector<float> RenderFiltered(const HeldCase& c, bool set_filters_between)
{
    PowerUpWithAllStagesOff();
    fxSettings.filterOn  = true;
    fxSettings.filterRes = 0.8f;
    fxSettings.*c.mod    = 4;
    FXFilterSet();
    modSources.cvValue[0] = 0.4f;
    return Render(Frames(4800, Noise()), [set_filters_between](size_t first) {
        // What a panel edit of the filter does between two blocks: FXFilterSet puts the
        // unmodulated values into both filters.
        if(set_filters_between && first == 48 * 20)
            FXFilterSet();
    });
}

class HeldModulation : public ::testing::TestWithParam<HeldCase>
{};

TEST_P(HeldModulation, ComesBackAfterTheFiltersAreSetFromTheControlLoop)
{
    const std::vector<float> undisturbed = RenderFiltered(GetParam(), false);
    const std::vector<float> disturbed   = RenderFiltered(GetParam(), true);
    EXPECT_TRUE(disturbed == undisturbed);
}

INSTANTIATE_TEST_SUITE_P(Filter, HeldModulation, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return std::string(info.param.name);
                         });
}  // namespace
