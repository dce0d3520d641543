// The upload button of the bench-test image: held for eight passes in a row, it
// reboots the board into its bootloader.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/world.h"
#include "support_bench.h"

namespace
{
struct UploadCase
{
    const char* name;
    // What the button does during each pass: 'H' held, '.' released.
    std::string presses;
    int         reboot_pass;  // 0: no reboot
};

void PrintTo(const UploadCase& c, std::ostream* out)
{
    *out << c.name << " " << c.presses;
}

class UploadButton : public testing::TestWithParam<UploadCase>
{};

TEST_P(UploadButton, RebootsIntoTheBootloaderOnlyAfterEightHeldPassesInARow)
{
    const UploadCase&    c      = GetParam();
    const int            passes = static_cast<int>(c.presses.size()) + 2;
    const host::RunEnded ended  = RunPasses(passes, [&](int done) {
        const bool held = done < static_cast<int>(c.presses.size()) && c.presses[done] == 'H';
        host::World::Get().HoldUploadButton(held);
    });
    if(c.reboot_pass == 0)
    {
        EXPECT_EQ(ended.why, host::RunEnded::Why::StopTime);
        EXPECT_EQ(static_cast<int>(StaircaseCodes().size()), passes);
        return;
    }
    EXPECT_EQ(ended.why, host::RunEnded::Why::BootloaderReset);
    EXPECT_EQ(static_cast<int>(StaircaseCodes().size()), c.reboot_pass);
}

const UploadCase kCases[] = {
    {"eight_held_passes_reboot", "HHHHHHHH", 8},
    {"seven_held_passes_do_not", "HHHHHHH", 0},
    {"a_release_in_between_starts_the_count_again", "HHHHHHH.HHHHHHH", 0},
    {"eight_held_passes_after_a_release_reboot", "HHHH.HHHHHHHH", 13},
};

INSTANTIATE_TEST_SUITE_P(BenchTest, UploadButton, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UploadCase>& info) {
                             return std::string(info.param.name);
                         });
}  // namespace
