// huxsim-guide: brings the panel guide's pictures of the display up to date by
// running their press scripts on the firmware, or checks that they are.
#include <iostream>
#include <map>

#include <CLI/CLI.hpp>

#include "cli/cli_main.h"
#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "guide/picture_render.h"

namespace
{
struct GuideOptions
{
    std::string guide;
    std::string huxsim;
    bool        check = false;
};

// Every picture drawn afresh, keyed by the request's line.
std::map<int, std::string> DrawAll(const GuideOptions& options, const std::string& text)
{
    const std::string          dir = std::filesystem::path(options.guide).parent_path().string();
    std::map<int, std::string> drawn;
    for(const huxsim::PictureSlot& slot : huxsim::FindPictures(text))
        drawn[slot.request.guide_line] =
            huxsim::PictureText(huxsim::RenderPicture(options.huxsim, dir.empty() ? "." : dir, slot.request));
    return drawn;
}

int Check(const GuideOptions& options, const std::string& text, const std::map<int, std::string>& drawn)
{
    int stale = 0;
    for(const huxsim::PictureSlot& slot : huxsim::FindPictures(text))
    {
        if(slot.shown == drawn.at(slot.request.guide_line))
            continue;
        ++stale;
        std::cout << options.guide << ":" << slot.request.guide_line << ": the picture of "
                  << slot.request.script
                  << (slot.request.last_line ? ":" + std::to_string(*slot.request.last_line) : "")
                  << " is not what the firmware draws; it draws:\n"
                  << drawn.at(slot.request.guide_line);
    }
    if(stale > 0)
        std::cout << stale << " picture(s) out of date; run huxsim-guide without --check to redraw them\n";
    return stale > 0 ? 1 : 0;
}

int Run(const GuideOptions& options)
{
    try
    {
        const std::string                text  = huxsim::ReadFileText(options.guide);
        const std::map<int, std::string> drawn = DrawAll(options, text);
        if(options.check)
            return Check(options, text, drawn);
        const std::string filled = huxsim::FillPictures(
            text, [&drawn](const huxsim::PictureRequest& request, const std::optional<std::string>&) {
                return drawn.at(request.guide_line);
            });
        if(filled != text)
            huxsim::WriteFileAtomically(options.guide, filled);
        std::cout << options.guide << ": " << drawn.size() << " pictures"
                  << (filled != text ? ", redrawn" : ", all up to date") << "\n";
        return 0;
    }
    catch(const huxsim::GuideError& error)
    {
        throw huxsim::SimError(options.guide + ": " + error.what());
    }
}
}  // namespace

int main(int argc, char** argv)
{
    CLI::App     app("Draws the panel guide's pictures of the display with huxsim.", "huxsim-guide");
    GuideOptions options;
    app.add_option("guide", options.guide, "The guide (Markdown) whose pictures to draw")
        ->type_name("FILE")
        ->required();
    app.add_option("--huxsim", options.huxsim, "The huxsim program that runs the firmware")
        ->type_name("PROGRAM")
        ->required();
    app.add_flag("--check", options.check,
                 "Change nothing; list the pictures that differ from what the firmware draws (exit 1)");
    return huxsim::RunCommandLine(app, argc, argv, [&] { return Run(options); });
}
