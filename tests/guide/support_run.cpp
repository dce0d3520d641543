// posix_spawn with the output in files beside the program's working folder.
#include "support_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace guide_test
{
namespace
{
std::string ReadAndRemove(const std::string& path)
{
    std::ifstream     in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path.c_str());
    return text.str();
}
}  // namespace

sim_test::ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                                const std::vector<std::string>& environment)
{
    std::vector<std::string> entries = environment;
    for(char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('=') + 1);
        bool              over = false;
        for(const std::string& given : environment)
            over = over || given.rfind(name, 0) == 0;
        if(!over)
            entries.push_back(*entry);
    }
    std::vector<char*> envp;
    for(std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> words = argv;
    std::vector<char*>       args;
    for(std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);

    const std::string          out_path = dir + "/.run-stdout", err_path = dir + "/.run-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t     pid    = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if(failed != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, ReadAndRemove(out_path), ReadAndRemove(err_path)};
}
}  // namespace guide_test
