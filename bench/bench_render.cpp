// Whole renders through the huxsim program, as a user runs them: the real-time
// factor on one core (simulated seconds per second of wall time) and the program's
// peak memory. "AllStagesAndMidi" is 60 s of a MIDI song with every stage of the
// chain on, and a tail for the delay and the reverb to ring out; "PowerOn" is the
// firmware at power-on with a silent input, the cost of the simulator around it.
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr double kSongSeconds = 60.0;
constexpr double kTailSeconds = 3.0;

void VariableLength(std::string& out, uint32_t value)
{
    std::string groups(1, static_cast<char>(value & 0x7F));
    while((value >>= 7) != 0)
        groups.insert(groups.begin(), static_cast<char>((value & 0x7F) | 0x80));
    out += groups;
}

void BigEndian(std::string& out, uint32_t value, int bytes)
{
    for(int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift);
}

// Format 0 at 120 beats per minute: 240 eighth notes of an arpeggio, 60 s.
std::string Song()
{
    const uint8_t notes[] = {45, 52, 57, 60, 64, 60, 57, 52, 41, 48, 53, 57, 60, 57, 53, 48};
    std::string   track;
    for(int i = 0; i < 240; ++i)
    {
        const char note = static_cast<char>(notes[i % 16]);
        VariableLength(track, i == 0 ? 0 : 60);
        track += {'\x90', note, 100};
        VariableLength(track, 180);
        track += {'\x80', note, 0};
    }
    track += {'\x00', '\xFF', '\x2F', '\x00'};
    std::string file = "MThd";
    BigEndian(file, 6, 4);
    BigEndian(file, 0, 2);
    BigEndian(file, 1, 2);
    BigEndian(file, 480, 2);
    file += "MTrk";
    BigEndian(file, static_cast<uint32_t>(track.size()), 4);
    return file + track;
}

struct Scratch
{
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "huxsim-bench-XXXXXX").string();
        path                = mkdtemp(pattern.data()) ? pattern : "";
        std::ofstream(path + "/song.mid", std::ios::binary) << Song();
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string path;
};

// Runs huxsim in `dir`; the child's peak resident memory in bytes, or 0 if it failed.
long RunHuxsim(const std::string& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), HUXSIM_PROGRAM);
    std::vector<char*> argv;
    for(std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t      pid    = 0;
    const bool failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0;
    posix_spawn_file_actions_destroy(&actions);
    int    status = 0;
    rusage usage{};
    if(failed || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return usage.ru_maxrss * 1024;
}

void Render(benchmark::State& state, const std::vector<std::string>& args, double simulated_seconds)
{
    Scratch scratch;
    long    peak = 0;
    for(auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        peak             = RunHuxsim(scratch.path, args);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if(peak == 0)
        {
            state.SkipWithError("huxsim render failed");
            return;
        }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(simulated_seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_memory_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void AllStagesAndMidi(benchmark::State& state)
{
    std::vector<std::string> args = {"render", "--fresh-flash", "-q", "--midi", "song.mid", "-o", "out.wav"};
    for(const char* set :
        {"oscOn=true", "oscFreqMod=MP", "oscWaveform=SAW", "adsrOn=true", "adsrGateMod=MV", "filterOn=true",
         "filterFreq=2000", "filterRes=0.3", "decimatorOn=true", "overdriveOn=true", "panOn=true",
         "delayOn=true", "chorusOn=true", "reverbOn=true", "slicerOn=true"})
        args.insert(args.end(), {"--set", set});
    Render(state, args, kSongSeconds + kTailSeconds);
}

void PowerOn(benchmark::State& state)
{
    Render(state, {"render", "--fresh-flash", "-q", "--stop-at", "60", "-o", "out.wav"}, 60.0);
}
}  // namespace

BENCHMARK(AllStagesAndMidi)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(PowerOn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
