// Command-line parsing and error reporting for the simulator programs.
#include "cli/cli_main.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/interruption.h"
#include "cli/nearest_name.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
// The innermost mode the command line chose (the program itself if none).
CLI::App* ChosenMode(CLI::App& app)
{
    CLI::App* mode = &app;
    for(std::vector<CLI::App*> parsed = mode->get_subcommands(); !parsed.empty();
        parsed                        = mode->get_subcommands())
        mode = parsed.front();
    return mode;
}

// "did you mean ...?" for each flag the chosen mode does not know and for a mode
// name that is none of its modes, when a known one is near.
std::string Hints(CLI::App& app, int argc, char** argv)
{
    CLI::App*                mode = ChosenMode(app);
    std::vector<std::string> flags, modes;
    for(const CLI::Option* option : mode->get_options())
        for(const std::string& name : option->get_lnames())
            flags.push_back("--" + name);
    for(const CLI::App* sub : mode->get_subcommands([](CLI::App*) { return true; }))
        modes.push_back(sub->get_name());
    std::string hints;
    for(int i = 1; i < argc; ++i)
    {
        const std::string               word  = argv[i];
        const bool                      flag  = word.rfind("--", 0) == 0;
        const std::string               name  = flag ? word.substr(0, word.find('=')) : word;
        const std::vector<std::string>& known = flag ? flags : modes;
        if(known.empty() || std::find(known.begin(), known.end(), name) != known.end())
            continue;
        if(const std::optional<std::string> nearest = NearestName(name, known))
            hints += "did you mean \"" + *nearest + "\" for \"" + name + "\"?\n";
    }
    return hints;
}
}  // namespace

int RunCommandLine(CLI::App& app, int argc, char** argv, const std::function<int()>& run)
{
    try
    {
        app.parse(argc, argv);
    }
    catch(const CLI::CallForHelp& help)
    {
        return app.exit(help);
    }
    catch(const CLI::ParseError& error)
    {
        std::cerr << app.get_name() << ": error: " << error.what() << "\n"
                  << Hints(app, argc, argv) << "Run with --help for more information.\n";
        return kExitFailure;
    }
    try
    {
        return run();
    }
    catch(const SimError& error)
    {
        std::cerr << app.get_name() << ": error: " << error.what() << "\n";
        return kExitFailure;
    }
    catch(const Interrupted& interrupted)
    {
        std::cerr << app.get_name() << ": " << interrupted.what() << "\n";
        return 128 + interrupted.signal;
    }
    catch(const std::exception& error)
    {
        // A failure no check foresaw (a file system error, memory): still one message
        // and the failure status, not an abort.
        std::cerr << app.get_name() << ": error: " << error.what() << "\n";
        return kExitFailure;
    }
}
}  // namespace huxsim
