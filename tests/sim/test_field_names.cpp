// The names patch files write for choice fields are the names the panel shows: the
// simulator's tables against the firmware's own.
#include <string.h>

#include <gtest/gtest.h>

#include "patch/field_limits.h"
#include "ui.h"

namespace
{
template <size_t Count, size_t Width>
void ExpectSameNames(const huxsim::ChoiceNames& ours, const char (&firmware)[Count][Width])
{
    ASSERT_EQ(ours.names.size(), Count) << ours.what;
    for(size_t i = 0; i < Count; ++i)
        EXPECT_EQ(ours.names[i], std::string(firmware[i], strnlen(firmware[i], Width)))
            << ours.what << " " << i;
}
}  // namespace

TEST(FieldNames, AreTheNamesOfTheFirmwaresDisplayTables)
{
    ExpectSameNames(huxsim::ModulationSourceNames(), modSourceNames);
    ExpectSameNames(huxsim::WaveformNames(), oscWaveNames);
    ExpectSameNames(huxsim::SteppedModulatorTypeNames(), smTypeNames);
}
