// The instruction-count benchmark runs on QEMU and measures something: every case and
// module has a count, the three engine cases in their order of work, all well inside
// the audio interrupt's budget. The margins are wide on purpose: the figures
// themselves belong to the benchmark and the README, not to a test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "support_m7.h"

namespace
{
// The mean of each line "  NAME   MEAN   MAX ..." of the benchmark's report.
std::map<std::string, unsigned long> Means(const std::string& report)
{
    std::map<std::string, unsigned long> means;
    std::istringstream                   lines(report);
    std::string                          line;
    while(std::getline(lines, line))
    {
        const size_t digits = line.find_first_of("0123456789", 2);
        if(line.rfind("  ", 0) != 0 || digits == std::string::npos || digits < 20)
            continue;
        std::string name = line.substr(2, digits - 2);
        name.erase(name.find_last_not_of(' ') + 1);
        means[name] = std::strtoul(line.c_str() + digits, nullptr, 10);
    }
    return means;
}

TEST(Bench, ReportsEveryCaseWithinTheBudget)
{
    sim_test::ScratchDir dir;
    // QEMU writes the image's semihosting console to its standard error.
    const std::string    command = "qemu-system-arm -M mps2-an500 -cpu cortex-m7 -nographic "
                                "-semihosting-config enable=on,target=native -icount shift=0,sleep=off -kernel '" +
                                m7_test::Image("bench_m7.elf") + "' </dev/null 2>'" + dir.Path("report.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::map<std::string, unsigned long> means = Means(dir.Read("report.txt"));

    const unsigned long defaults = means.at("power-on defaults");
    const unsigned long all_on   = means.at("every stage on");
    const unsigned long worst    = means.at("worst case (all modulated)");
    EXPECT_GT(defaults, 2000u);
    EXPECT_GT(all_on, defaults);
    EXPECT_GT(worst, all_on);
    EXPECT_LT(worst, 400000u);
    for(const char* module : {"overdrive, drive set every sample", "delay line, time set every sample",
                              "band-limited saw, frequency every sample", "ADSR, sustain set every sample"})
    {
        EXPECT_GT(means.at(module), 48u) << module << ": at least an instruction a sample";
        EXPECT_LT(means.at(module), 100000u) << module;
    }
}
}  // namespace
