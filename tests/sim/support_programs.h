// Running the simulator programs from a test, in a scratch directory of its own, and
// reading what they wrote.
#pragma once

#include <stdint.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace sim_test
{
struct ProgramRun
{
    int         exit_code;
    std::string out;  // standard output
    std::string err;  // standard error
};

// A fresh directory, removed with everything in it at the end of the test. The
// programs run with their data directory (XDG_DATA_HOME) inside it, so no test
// touches the real default flash file.
class ScratchDir
{
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&)            = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const;
    // Names of the files in the directory, sorted.
    std::vector<std::string> Files() const;
    bool                     Exists(const std::string& name) const;
    void                     Write(const std::string& name, const std::string& content) const;
    void                     Write(const std::string& name, const std::vector<uint8_t>& content) const;
    std::string              Read(const std::string& name) const;

    // Runs huxsim (or huxsim-bench) with `args`, in this directory, standard input
    // empty or, for the first, `input` read from a file.
    ProgramRun Huxsim(const std::vector<std::string>& args) const;
    ProgramRun Huxsim(const std::vector<std::string>& args, const std::string& input) const;
    ProgramRun HuxsimBench(const std::vector<std::string>& args) const;
    // Any other program, by its full path, as the two above.
    ProgramRun Program(const std::string& path, const std::vector<std::string>& args) const;
    // Runs huxsim and sends it `signal` once a file whose name starts with `prefix`
    // has appeared in the directory (the run is under way).
    ProgramRun HuxsimSignalled(const std::vector<std::string>& args, const std::string& prefix,
                               int signal) const;

  private:
    ProgramRun Run(const std::string& program, const std::vector<std::string>& args,
                   const std::string&                input_path    = "/dev/null",
                   const std::function<void(pid_t)>& while_running = nullptr) const;

    std::string path_;
};

struct Wav
{
    int                rate     = 0;
    int                channels = 0;
    std::vector<float> samples;  // interleaved
    size_t             Frames() const { return channels ? samples.size() / channels : 0; }
    // One channel of frames [from, to).
    std::vector<float> Channel(int channel, size_t from, size_t to) const;
};

Wav  ReadWav(const std::string& path);
void WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& samples);

// A code the --cv-out CSV shows written to one output.
struct CvCode
{
    double seconds;
    int    code;
};

// The codes written to `output` ("cv0", "cv1", "gate0", "gate1"), in time order.
// The CSV's header line is checked on the way.
std::vector<CvCode> CvCodes(const std::string& csv, const std::string& output);

// Sign changes per second of a signal at 48 kHz: twice its frequency for a tone.
double ZeroCrossingsPerSecond(const std::vector<float>& signal);
// Mean square of the first difference: the energy of a signal's high frequencies.
double HighFrequencyEnergy(const std::vector<float>& signal);
}  // namespace sim_test
