#include "support_m7.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>

namespace m7_test
{
std::string Image(const std::string& name)
{
    const std::string path = std::string(HUX_M7_IMAGE_DIR) + "/" + name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path))
        << path << " is missing: build the images with cmake --preset m7 && cmake --build --preset m7";
    return path;
}

RenderOutputs Render(const sim_test::ScratchDir& dir, const std::string& target,
                     const std::vector<std::string>& args, bool bench_image)
{
    std::vector<std::string> all = {"render", "--target", target, "-o", target + ".wav", "--transcript",
                                    target + ".txt", "--cv-out", target + ".csv"};
    if(target == "m7")
        all.insert(all.end(), {"--m7-image", Image(bench_image ? "huxfx-bench-m7.elf" : "huxfx-m7.elf")});
    all.insert(all.end(), args.begin(), args.end());
    RenderOutputs outputs;
    outputs.run = bench_image ? dir.HuxsimBench(all) : dir.Huxsim(all);
    if(outputs.run.exit_code != 0)
        return outputs;
    outputs.audio      = sim_test::ReadWav(dir.Path(target + ".wav"));
    outputs.transcript = dir.Read(target + ".txt");
    outputs.cv_csv     = dir.Read(target + ".csv");
    return outputs;
}

namespace
{
void VariableLength(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[5];
    int     count = 0;
    do
    {
        bytes[count++] = value & 0x7f;
        value >>= 7;
    } while(value != 0);
    while(count-- > 0)
        out.push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
}

void BigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for(int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
}  // namespace

std::vector<uint8_t> MidiFile(const std::vector<Note>& notes)
{
    struct Event
    {
        uint32_t tick;
        uint8_t  status, data1, data2;
    };
    constexpr double     kTicksPerSecond = 960.0;  // 480 a beat at two beats a second
    std::vector<Event> events;
    for(const Note& n : notes)
    {
        events.push_back({static_cast<uint32_t>(n.on_seconds * kTicksPerSecond), 0x90, n.note, n.velocity});
        events.push_back({static_cast<uint32_t>(n.off_seconds * kTicksPerSecond), 0x80, n.note, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    uint32_t             last = 0;
    for(const Event& e : events)
    {
        VariableLength(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), {e.status, e.data1, e.data2});
    }
    track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k'};
    BigEndian32(file, static_cast<uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

bool ParseBlockLine(const std::string& summary, BlockLine* line)
{
    const size_t at = summary.find("Cortex-M7 audio interrupt: ");
    if(at == std::string::npos)
        return false;
    return sscanf(summary.c_str() + at,
                  "Cortex-M7 audio interrupt: %lu blocks, %lu mean, %lu max instructions per block (%*[^)]), "
                  "%lu overruns; control loop preempted %lu times",
                  &line->blocks, &line->mean, &line->max, &line->overruns, &line->preemptions)
           == 5;
}
}  // namespace m7_test
