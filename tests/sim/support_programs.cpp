// Running programs with posix_spawn, and WAV files through libsndfile.
#include "support_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include <sndfile.h>

extern char** environ;

namespace sim_test
{
namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "huxsim-test-XXXXXX").string();
    if(mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::Path(const std::string& name) const
{
    return path_ + "/" + name;
}

std::vector<std::string> ScratchDir::Files() const
{
    std::vector<std::string> names;
    for(const fs::directory_entry& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool ScratchDir::Exists(const std::string& name) const
{
    return fs::exists(Path(name));
}

void ScratchDir::Write(const std::string& name, const std::string& content) const
{
    std::ofstream(Path(name), std::ios::binary) << content;
}

void ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& content) const
{
    Write(name, std::string(content.begin(), content.end()));
}

std::string ScratchDir::Read(const std::string& name) const
{
    std::ifstream file(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

ProgramRun ScratchDir::Huxsim(const std::vector<std::string>& args) const
{
    return Run(HUXSIM_PROGRAM, args);
}

ProgramRun ScratchDir::Huxsim(const std::vector<std::string>& args, const std::string& input) const
{
    Write(".stdin", input);
    ProgramRun run = Run(HUXSIM_PROGRAM, args, Path(".stdin"));
    fs::remove(Path(".stdin"));
    return run;
}

ProgramRun ScratchDir::HuxsimBench(const std::vector<std::string>& args) const
{
    return Run(HUXSIM_BENCH_PROGRAM, args);
}

ProgramRun ScratchDir::Run(const std::string& program, const std::vector<std::string>& args,
                           const std::string&                input_path,
                           const std::function<void(pid_t)>& while_running) const
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for(std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = {"XDG_DATA_HOME=" + Path("data")};
    for(char** entry = environ; *entry != nullptr; ++entry)
        if(std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
            environment.push_back(*entry);
    std::vector<char*> envp;
    for(std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string          out_path = Path(".stdout"), err_path = Path(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, path_.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t     pid    = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if(failed != 0)
        throw std::runtime_error("cannot start " + program);
    if(while_running)
        while_running(pid);
    int status = 0;
    waitpid(pid, &status, 0);

    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Read(".stdout"),
                   Read(".stderr")};
    fs::remove(out_path);
    fs::remove(err_path);
    return run;
}

ProgramRun ScratchDir::Program(const std::string& path, const std::vector<std::string>& args) const
{
    return Run(path, args);
}

ProgramRun ScratchDir::HuxsimSignalled(const std::vector<std::string>& args, const std::string& prefix,
                                       int signal) const
{
    return Run(HUXSIM_PROGRAM, args, "/dev/null", [&](pid_t pid) {
        // Waiting, not timing: the file shows that the run has begun. The bound only
        // keeps a broken program from hanging the test.
        for(int poll = 0; poll < 60000; ++poll)
        {
            const std::vector<std::string> names = Files();
            if(std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return name.rfind(prefix, 0) == 0; }))
                break;
            usleep(1000);
        }
        kill(pid, signal);
    });
}

std::vector<float> Wav::Channel(int channel, size_t from, size_t to) const
{
    std::vector<float> one;
    for(size_t frame = from; frame < std::min(to, Frames()); ++frame)
        one.push_back(samples[frame * channels + channel]);
    return one;
}

Wav ReadWav(const std::string& path)
{
    SF_INFO  info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if(file == nullptr)
        throw std::runtime_error("cannot read " + path);
    Wav wav;
    wav.rate     = info.samplerate;
    wav.channels = info.channels;
    wav.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

void WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels   = channels;
    info.format     = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file   = sf_open(path.c_str(), SFM_WRITE, &info);
    if(file == nullptr)
        throw std::runtime_error("cannot write " + path);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

std::vector<CvCode> CvCodes(const std::string& csv, const std::string& output)
{
    std::vector<CvCode> codes;
    std::istringstream  lines(csv);
    std::string         line;
    std::getline(lines, line);
    EXPECT_EQ(line, "seconds,output,code,volts");
    while(std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string        seconds, name, code;
        std::getline(fields, seconds, ',');
        std::getline(fields, name, ',');
        std::getline(fields, code, ',');
        if(name == output)
            codes.push_back({std::stod(seconds), std::stoi(code)});
    }
    return codes;
}

double ZeroCrossingsPerSecond(const std::vector<float>& signal)
{
    size_t crossings = 0;
    for(size_t i = 1; i < signal.size(); ++i)
        if((signal[i - 1] < 0.0f) != (signal[i] < 0.0f))
            ++crossings;
    return crossings * 48000.0 / signal.size();
}

double HighFrequencyEnergy(const std::vector<float>& signal)
{
    double energy = 0.0;
    for(size_t i = 1; i < signal.size(); ++i)
    {
        const double step = signal[i] - signal[i - 1];
        energy += step * step;
    }
    return signal.size() > 1 ? energy / (signal.size() - 1) : 0.0;
}
}  // namespace sim_test
