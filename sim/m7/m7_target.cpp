// A temporary folder with the world's files, QEMU run in it, the outputs read back.
#include "m7/m7_target.h"

#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "cli/sim_error.h"
#include "m7/m7_world_link.h"

namespace huxsim
{
namespace
{
// The board's 1 ms at 400 MHz, as the image's clock counts it.
constexpr double kBudgetInstructions = 400000.0;

// Removes the folder and everything in it when it goes out of scope.
class TemporaryFolder
{
  public:
    TemporaryFolder()
    {
        const std::string pattern = (std::filesystem::temp_directory_path() / "huxsim-m7-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if(mkdtemp(name.data()) == nullptr)
            throw SimError("cannot create a temporary folder for the Cortex-M7 run");
        path_ = name.data();
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&)            = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// QEMU with one instruction per nanosecond of virtual time and no real-time sleeping,
// so that the run is deterministic; its console (the image's messages) on stderr. A
// run abandoned half-way (an error on the host's side) is killed, not left behind.
class QemuRun
{
  public:
    QemuRun(const std::string& image, const std::string& folder) : pid_(fork())
    {
        if(pid_ < 0)
            throw SimError("cannot start qemu-system-arm");
        if(pid_ != 0)
            return;
        if(chdir(folder.c_str()) != 0 || freopen("/dev/null", "r", stdin) == nullptr)
            _exit(126);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("qemu-system-arm", "qemu-system-arm", "-M", "mps2-an500", "-cpu", "cortex-m7", "-nographic",
               "-semihosting-config", "enable=on,target=native", "-icount", "shift=0,sleep=off", "-kernel",
               image.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~QemuRun()
    {
        if(pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    QemuRun(const QemuRun&)            = delete;
    QemuRun& operator=(const QemuRun&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits for QEMU to end; its exit status, or -1 when it did not exit by itself.
    int ExitStatus()
    {
        int        status = 0;
        const bool exited = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status);
        pid_              = 0;
        return exited ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_;
};
}  // namespace

std::string DefaultM7ImageDirectory()
{
    return HUX_M7_IMAGE_DIR;
}

M7Run RunOnM7Target(const std::string& image, uint32_t wake_delay)
{
    std::error_code missing;
    if(!std::filesystem::is_regular_file(image, missing))
        throw SimError(image + ": no Cortex-M7 image there (build it with: cmake --preset m7 && cmake --build --preset m7)");
    const std::string absolute = std::filesystem::absolute(image).string();
    TemporaryFolder   folder;
    M7WorldLink       world(folder.Path(), wake_delay);
    QemuRun           qemu(absolute, folder.Path());
    world.Serve(qemu.Pid());
    const int status = qemu.ExitStatus();
    if(status == 127)
        throw SimError("cannot run qemu-system-arm (install the qemu-system-arm package)");
    if(status != 0)
        throw SimError(image + ": the Cortex-M7 run failed (QEMU exit status " + std::to_string(status) + ")");
    if(!std::filesystem::exists(folder.Path() + "/" + m7world::kEventsFile, missing))
        throw SimError(image + ": the Cortex-M7 run failed: the image wrote none of a render's outputs (is it a "
                               "firmware image built for this target?)");
    return ReplayM7Outputs(folder.Path());
}

std::string M7BlockSummary(const m7world::BlockFigures& f)
{
    char text[400];
    if(f.blocks == 0)
    {
        snprintf(text, sizeof text, "  Cortex-M7 audio interrupt: never ran\n");
        return text;
    }
    const double total = static_cast<double>((static_cast<uint64_t>(f.total_high) << 32) | f.total_low);
    const double mean  = total / f.blocks;
    snprintf(text, sizeof text,
             "  Cortex-M7 audio interrupt: %u blocks, %.0f mean, %u max instructions per block "
             "(%.1f%% and %.1f%% of the 400,000 budget), %u overruns; control loop preempted %u times; "
             "bring-up before the first wait %u instructions\n",
             f.blocks, mean, f.max, 100.0 * mean / kBudgetInstructions, 100.0 * f.max / kBudgetInstructions,
             f.overruns, f.preemptions, f.bring_up);
    return text;
}
}  // namespace huxsim
