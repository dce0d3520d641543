// One render per picture, in a scratch folder of its own.
#include "guide/picture_render.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "formats/press_script.h"
#include "world/world_setup.h"

extern char** environ;

namespace huxsim
{
namespace
{
namespace fs = std::filesystem;

// Time after the last press for the firmware's next pass to draw its answer.
constexpr double kSettleSeconds = 0.2;

class ScratchFolder
{
  public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "huxsim-guide-XXXXXX").string();
        if(mkdtemp(pattern.data()) == nullptr)
            throw GuideError("cannot create a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&)            = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs `argv` with its output in `log`; its exit status.
int Run(std::vector<std::string> argv, const std::string& log)
{
    std::vector<char*> words;
    for(std::string& word : argv)
        words.push_back(word.data());
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t     pid    = 0;
    const int failed = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if(failed != 0)
        throw GuideError("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

DisplayPicture RenderPicture(const std::string& huxsim, const std::string& guide_dir,
                             const PictureRequest& request)
{
    const std::string where = request.script + " (guide line " + std::to_string(request.guide_line) + ")";
    std::string       script;
    double            stop_seconds = 0.0;
    try
    {
        script       = ScriptLines(ReadFileText(guide_dir + "/" + request.script), request.last_line);
        stop_seconds = ParsePressScript(script, kPanelReadySeconds).end_seconds + kSettleSeconds;
    }
    catch(const std::exception& error)
    {
        throw GuideError(where + ": " + error.what());
    }

    ScratchFolder scratch;
    WriteFileAtomically(scratch.Path("script.press"), script);
    const int status = Run({huxsim, "render", "--fresh-flash", "--quiet", "--script",
                            scratch.Path("script.press"), "--stop-at", std::to_string(stop_seconds), "-o",
                            scratch.Path("out.wav"), "--transcript", scratch.Path("display.txt")},
                           scratch.Path("log.txt"));
    if(status != 0)
        throw GuideError(where + ": huxsim failed: " + ReadFileText(scratch.Path("log.txt")));
    return LastPictureOf(ReadFileText(scratch.Path("display.txt")));
}
}  // namespace huxsim
