// huxsim: the main firmware, unchanged, on the simulated board.
#include "cli/cli_main.h"
#include "patch/patch_mode.h"
#include "play/play_mode.h"
#include "render/render_mode.h"

// The firmware's main, renamed when the firmware library is built.
int firmware_main();

int main(int argc, char** argv)
{
    CLI::App app("Runs the HuxFX firmware on a simulated Daisy Seed board.", "huxsim");
    app.require_subcommand(1);
    app.footer(
        "Examples:\n"
        "  huxsim render --signal sine:220:0.5 --stop-at 3 -o out.wav --transcript -\n"
        "  huxsim render -i in.wav --script filter.press --midi song.mid -o out.wav\n"
        "  huxsim play --midi-in keystation\n"
        "  huxsim patch dump ~/.local/share/huxsim/flash.bin -o patch.json\n"
        "  huxsim patch build patch.json -o patch.img");
    huxsim::RenderMode render(app, huxsim::FirmwareImage::Main);
    huxsim::PlayMode   play(app);
    huxsim::PatchMode  patch(app);
    return huxsim::RunCommandLine(app, argc, argv, [&] {
        if(render.Selected())
            return render.Run(firmware_main);
        return play.Selected() ? play.Run(firmware_main) : patch.Run();
    });
}
