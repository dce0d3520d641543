// Command-line parsing and error reporting for the simulator programs.
#include "cli/cli_main.h"

#include <iostream>

#include "cli/interruption.h"
#include "cli/sim_error.h"

namespace huxsim
{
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
                  << "Run with --help for more information.\n";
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
}
}  // namespace huxsim
