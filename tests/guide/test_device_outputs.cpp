// An output that is no plain file, a named pipe or a device such as /dev/null, is
// written into and never replaced by a plain file of the same name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support_programs.h"

namespace
{
// Reads a named pipe as a program at the other end of a pipe would, on a thread of
// its own, until the writer is done and has closed it. Opened without waiting for a
// writer, so a program that never opens the pipe cannot hang the test.
class PipeReader
{
  public:
    explicit PipeReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK))
    {
        thread_ = std::thread([this] {
            char bytes[4096];
            for(;;)
            {
                const bool    writer_done = done_.load();
                const ssize_t got         = read(fd_, bytes, sizeof bytes);
                if(got > 0)
                    text_.append(bytes, static_cast<size_t>(got));
                else if(writer_done)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PipeReader()
    {
        if(thread_.joinable())
            Text();
        close(fd_);
    }

    // Once the writing program has ended: all it wrote.
    const std::string& Text()
    {
        done_.store(true);
        thread_.join();
        return text_;
    }

  private:
    int               fd_;
    std::atomic<bool> done_{false};
    std::thread       thread_;
    std::string       text_;
};

TEST(DeviceOutputs, ANamedPipeIsWrittenThroughAndStaysAPipe)
{
    struct Case
    {
        const char* flag;
        const char* starts;
    };
    for(const Case c : {Case{"-o", "RIFF"}, Case{"--transcript", "   0.000 s"}, Case{"--picture", "\x89PNG"}})
    {
        sim_test::ScratchDir dir;
        const std::string    pipe = dir.Path(c.flag == std::string("--picture") ? "out.png" : "out");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        PipeReader               reader(pipe);
        std::vector<std::string> args = {"render", "--fresh-flash", "-q", "--stop-at", "0.3", c.flag, pipe};
        if(c.flag != std::string("-o"))
            args.insert(args.end(), {"-o", "out.wav"});
        const sim_test::ProgramRun run = dir.Huxsim(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string text = reader.Text();
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.flag << ": " << text.substr(0, 16);
        struct stat status;
        ASSERT_EQ(stat(pipe.c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << c.flag << ": the pipe was replaced";
        for(const std::string& name : dir.Files())
            EXPECT_EQ(name.find(".part-"), std::string::npos) << name << " was left behind";
    }
}
}  // namespace
