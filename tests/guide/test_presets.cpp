// The presets: each one loads by name, plays a MIDI phrase over a drum loop without
// going silent, non-finite or past full scale; together they use every stage and
// every modulation source; patch list shows each with its description.
#include <math.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support_programs.h"

namespace
{
namespace fs = std::filesystem;

const std::string kPresets = std::string(HUX_SOURCE_DIR) + "/presets";

std::vector<std::string> PresetNames()
{
    std::vector<std::string> names;
    for(const fs::directory_entry& entry : fs::directory_iterator(kPresets))
        if(entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

nlohmann::json PresetJson(const std::string& name)
{
    std::ifstream in(kPresets + "/" + name + ".json");
    return nlohmann::json::parse(in);
}

// Two bars of kick, snare and hats at 112 BPM, for the presets that work on the input.
std::vector<float> DrumLoop()
{
    constexpr double   kRate = 48000.0, kBeat = 60.0 / 112.0;
    const size_t       frames = static_cast<size_t>(8 * kBeat * kRate);
    std::vector<float> mono(frames, 0.0f);
    uint32_t           noise = 1;
    auto               white = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / (1u << 23) - 1.0;
    };
    auto hit = [&](double at, double length, const std::function<double(double)>& sound) {
        for(size_t k = static_cast<size_t>(at * kRate);
            k < std::min(frames, static_cast<size_t>((at + length) * kRate)); ++k)
            mono[k] += static_cast<float>(sound(k / kRate - at));
    };
    for(int beat = 0; beat < 8; ++beat)
    {
        hit(beat * kBeat, 0.05, [&](double t) { return 0.12 * white() * exp(-t * 60); });
        hit((beat + 0.5) * kBeat, 0.05, [&](double t) { return 0.12 * white() * exp(-t * 60); });
        if(beat % 2 == 0)
            hit(beat * kBeat, 0.4, [](double t) {
                return 0.8 * sin(2 * M_PI * (50 * t + 2 * (1 - exp(-t * 30)))) * exp(-t * 9);
            });
        else
            hit(beat * kBeat, 0.3,
                [&](double t) { return (0.35 * white() + 0.2 * sin(2 * M_PI * 190 * t)) * exp(-t * 18); });
    }
    std::vector<float> stereo;
    for(float x : mono)
        stereo.insert(stereo.end(), {x, x});
    return stereo;
}

class EveryPreset : public testing::TestWithParam<std::string>
{};

TEST_P(EveryPreset, PlaysAPhraseOverADrumLoopFiniteAudibleAndBelowFullScale)
{
    sim_test::ScratchDir dir;
    sim_test::WriteWav(dir.Path("drums.wav"), 48000, 2, DrumLoop());
    const sim_test::ProgramRun run =
        dir.Huxsim({"render", "--preset", GetParam(), "--demo-midi", "-i", "drums.wav", "--fresh-flash", "-q",
                    "--stop-at", "6", "-o", "out.wav"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const sim_test::Wav out = sim_test::ReadWav(dir.Path("out.wav"));
    ASSERT_EQ(out.Frames(), 6u * 48000);
    double sum_squares = 0.0;
    float  peak        = 0.0f;
    for(float x : out.samples)
    {
        ASSERT_TRUE(std::isfinite(x));
        sum_squares += static_cast<double>(x) * x;
        peak = std::max(peak, fabsf(x));
    }
    const double rms_db = 10.0 * log10(sum_squares / out.samples.size());
    EXPECT_GT(rms_db, -40.0) << "all but silent";
    EXPECT_LT(peak, 1.0f) << "clips";
    // Headroom a musician can count on: no preset peaks within 1 dB of full scale.
    EXPECT_LT(20.0 * log10(peak), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Presets, EveryPreset, testing::ValuesIn(PresetNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Presets, ADozenOrMoreEachNamedAndDescribedInOneLine)
{
    const std::vector<std::string> names = PresetNames();
    EXPECT_GE(names.size(), 12u);
    for(const std::string& name : names)
    {
        const nlohmann::json preset = PresetJson(name);
        ASSERT_TRUE(preset.contains("name") && preset["name"].is_string()) << name;
        ASSERT_TRUE(preset.contains("description") && preset["description"].is_string()) << name;
        const std::string description = preset["description"];
        EXPECT_EQ(description.find('\n'), std::string::npos) << name;
        EXPECT_LE(description.size(), 120u) << name;
        EXPECT_TRUE(preset.contains("notes") && preset["notes"].is_array() && !preset["notes"].empty())
            << name;
    }
}

// The panel sets a step's value from its note; a preset written by hand must agree,
// or its sequence plays other notes than the sequence page shows.
TEST(Presets, EverySequenceStepsValueIsItsNotesValue)
{
    for(const std::string& name : PresetNames())
    {
        const nlohmann::json preset = PresetJson(name);
        if(!preset.contains("smSeqMidi"))
            continue;
        ASSERT_TRUE(preset.contains("smSeqVal")) << name;
        for(size_t sm = 0; sm < 3; ++sm)
            for(size_t step = 0; step < 16; ++step)
            {
                const float note  = preset["smSeqMidi"][sm][step].get<float>();
                const float value = preset["smSeqVal"][sm][step].get<float>();
                EXPECT_EQ(value, note * 0.0833f / 3.3f) << name << " modulator " << sm << " step " << step;
            }
    }
}

TEST(Presets, TogetherTheyUseEveryStageAndEveryModulationSource)
{
    const std::set<std::string> stages  = {"oscOn",  "slicerOn", "decimatorOn", "overdriveOn", "filterOn",
                                           "adsrOn", "panOn",    "delayOn",     "chorusOn",    "reverbOn"};
    const std::set<std::string> sources = {"L0", "L1", "L2", "C0", "C1", "G0", "G1", "P0", "P1", "MP",
                                           "MV", "S0", "S1", "S2", "T0", "T1", "T2", "AU", "E0", "E1"};
    std::set<std::string>       stages_on, sources_used;
    for(const std::string& name : PresetNames())
    {
        const nlohmann::json preset = PresetJson(name);
        for(auto field = preset.begin(); field != preset.end(); ++field)
        {
            const std::string& key = field.key();
            if(stages.count(key) && field.value() == true)
                stages_on.insert(key);
            const bool source_field = key.size() > 3 && key.compare(key.size() - 3, 3, "Mod") == 0;
            if(!source_field)
                continue;
            nlohmann::json used = nlohmann::json::array();
            if(field.value().is_array())
                used = field.value();
            else
                used.push_back(field.value());
            for(const nlohmann::json& source : used)
                if(source.is_string())
                    sources_used.insert(source.get<std::string>());
        }
    }
    for(const std::string& stage : stages)
        EXPECT_TRUE(stages_on.count(stage)) << stage << " is on in no preset";
    for(const std::string& source : sources)
        EXPECT_TRUE(sources_used.count(source)) << source << " is used by no preset";
}

TEST(Presets, PatchListShowsEveryPresetWithItsDescription)
{
    sim_test::ScratchDir       dir;
    const sim_test::ProgramRun list = dir.Huxsim({"patch", "list"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    const std::string listing = "\n" + list.out;
    for(const std::string& name : PresetNames())
    {
        const size_t line = listing.find("\n" + name + " ") + 1;
        ASSERT_NE(line, 0u) << name << " is not listed:" << listing;
        const std::string text = listing.substr(line, listing.find('\n', line) - line);
        EXPECT_NE(text.find(PresetJson(name)["description"].get<std::string>()), std::string::npos) << text;
    }
}

TEST(Presets, AnUnknownNameOrAPresetWithAPatchIsRefused)
{
    struct Case
    {
        std::vector<std::string> args;
        const char*              message;
    };
    const Case cases[] = {
        {{"render", "--preset", "warm-pd"}, "no preset named \"warm-pd\"; did you mean \"warm-pad\"?"},
        {{"render", "--preset", "zzzzzzzz"},
         "no preset named \"zzzzzzzz\" (huxsim patch list shows them all)"},
        {{"play", "--audio", "none", "--preset", "nope"}, "no preset named \"nope\""},
        {{"render", "--preset", "warm-pad", "--patch", "x.json"}, "excludes"},
    };
    for(const Case& c : cases)
    {
        sim_test::ScratchDir       dir;
        const sim_test::ProgramRun run = dir.Huxsim(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.args[2];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(dir.Files(), std::vector<std::string>{}) << "a refused run left files behind";
    }
}

TEST(Presets, APresetsNameDescriptionAndNotesAreReadAndLeftOutOfTheRecord)
{
    sim_test::ScratchDir dir;
    dir.Write("mine.json", std::string(R"({"name": "Mine", "description": "one line", "notes": ["a", "b"],
                                         "settingsVersion": 3, "filterOn": true})"));
    dir.Write("plain.json", std::string(R"({"settingsVersion": 3, "filterOn": true})"));
    ASSERT_EQ(dir.Huxsim({"patch", "build", "mine.json", "-o", "mine.img"}).exit_code, 0);
    ASSERT_EQ(dir.Huxsim({"patch", "build", "plain.json", "-o", "plain.img"}).exit_code, 0);
    EXPECT_EQ(dir.Read("mine.img"), dir.Read("plain.img"));

    const std::pair<const char*, const char*> bad[] = {
        {R"({"settingsVersion": 3, "name": 7})", "name: must be a string"},
        {R"({"settingsVersion": 3, "notes": "one string"})", "notes: must be an array of strings"},
    };
    for(const auto& [text, message] : bad)
    {
        dir.Write("bad.json", std::string(text));
        const sim_test::ProgramRun run = dir.Huxsim({"patch", "build", "bad.json", "-o", "bad.img"});
        EXPECT_EQ(run.exit_code, 2) << text;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}
}  // namespace
