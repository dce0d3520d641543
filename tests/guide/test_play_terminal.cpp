// huxsim play as a person at a terminal meets it: on a pseudo-terminal, quick taps of
// an arrow key each move the cursor; the key legend fits 80 columns; --loop plays the
// input file round and round.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "play/screen.h"
#include "support_programs.h"
#include "world/audio_input.h"

extern char** environ;

namespace
{
// huxsim play with a pseudo-terminal as its standard input and output, as in a
// terminal window; what it printed, escape sequences and all.
class TerminalSession
{
  public:
    explicit TerminalSession(const std::vector<std::string>& args)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if(master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        const std::string        terminal = ptsname(master_);
        std::vector<std::string> words    = {HUXSIM_PROGRAM};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for(std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if(failed != 0)
            throw std::runtime_error("cannot start huxsim");
    }
    ~TerminalSession()
    {
        if(pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }

    void Type(const std::string& keys)
    {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads what it prints (so it never waits on a full terminal) for `time`.
    void Drain(std::chrono::milliseconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while(std::chrono::steady_clock::now() < until)
            ReadSome(10);
    }

    // Reads until the program ends; its exit status.
    int Finish()
    {
        int status = 0;
        while(waitpid(pid_, &status, WNOHANG) == 0)
            ReadSome(20);
        pid_ = 0;
        while(ReadSome(0))
        {}
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& Output() const { return output_; }

  private:
    bool ReadSome(int timeout_ms)
    {
        pollfd ready = {master_, POLLIN, 0};
        if(poll(&ready, 1, timeout_ms) <= 0)
            return false;
        char          bytes[4096];
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if(got <= 0)
            return false;
        output_.append(bytes, got);
        return true;
    }

    int         master_ = -1;
    pid_t       pid_    = 0;
    std::string output_;
};

TEST(PlayAtATerminal, TenQuickTapsOfRightMoveTheCursorTenCells)
{
    // 30 ms apart: faster than the panel takes taps, so they wait their turn.
    TerminalSession session({"play", "--audio", "none", "--fresh-flash", "--stop-at", "2.5"});
    session.Drain(std::chrono::milliseconds(300));
    for(int tap = 0; tap < 10; ++tap)
    {
        session.Type("\x1b[C");
        session.Drain(std::chrono::milliseconds(30));
    }
    ASSERT_EQ(session.Finish(), 0) << session.Output();
    // The final picture, printed once the terminal is put back.
    EXPECT_NE(session.Output().find("|SUEESSSLLLCCGGPP|  cursor 0,10\r\n"), std::string::npos)
        << session.Output();
}

TEST(PlayAtATerminal, TheKeyLegendFitsAnEightyColumnTerminal)
{
    std::istringstream lines(huxsim::kKeysHelp);
    for(std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    sim_test::ScratchDir       dir;
    const sim_test::ProgramRun help = dir.Huxsim({"play", "--help"});
    std::istringstream         footer(help.out.substr(help.out.find("Keys:")));
    for(std::string line; std::getline(footer, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

TEST(PlayLoop, TheInputFileStartsAgainEachTimeItEnds)
{
    sim_test::ScratchDir dir;
    std::vector<float>   ramp;
    for(int frame = 0; frame < 100; ++frame)
        ramp.insert(ramp.end(), {frame / 100.0f, -frame / 100.0f});
    sim_test::WriteWav(dir.Path("ramp.wav"), 48000, 2, ramp);

    std::ostringstream notes;
    huxsim::AudioInput once   = huxsim::AudioInput::FromFile(dir.Path("ramp.wav"), notes);
    huxsim::AudioInput looped = once;
    looped.Loop();
    std::vector<float> a(2 * 250), b(2 * 250);
    once.Fill(a.data(), 250, 0);
    looped.Fill(b.data(), 250, 0);
    for(int frame = 0; frame < 250; ++frame)
    {
        EXPECT_FLOAT_EQ(b[2 * frame], ramp[2 * (frame % 100)]) << frame;
        EXPECT_FLOAT_EQ(b[2 * frame + 1], ramp[2 * (frame % 100) + 1]) << frame;
        EXPECT_FLOAT_EQ(a[2 * frame], frame < 100 ? ramp[2 * frame] : 0.0f) << frame;
    }
}

TEST(PlayLoop, PlaysAFileInALoopAndAsksForAFile)
{
    sim_test::ScratchDir dir;
    sim_test::WriteWav(dir.Path("short.wav"), 48000, 2, std::vector<float>(2 * 480, 0.25f));
    const sim_test::ProgramRun looped = dir.Huxsim(
        {"play", "-i", "short.wav", "--loop", "--audio", "none", "--fresh-flash", "--stop-at", "0.3"});
    EXPECT_EQ(looped.exit_code, 0) << looped.err;
    EXPECT_NE(looped.out.find("stopped at 0.300 s"), std::string::npos) << looped.out << looped.err;

    const sim_test::ProgramRun alone = dir.Huxsim({"play", "--loop", "--audio", "none", "--stop-at", "0.3"});
    EXPECT_EQ(alone.exit_code, 2);
    EXPECT_NE(alone.err.find("--loop requires --input"), std::string::npos) << alone.err;
}
}  // namespace
