// huxsim-bench: the bench-test firmware on the simulated board. It shows four control
// inputs on the display, steps CV output 0 and passes audio through; the render
// command takes the inputs that image reads.
#include "cli/cli_main.h"
#include "render/render_mode.h"

// The bench-test image's main, renamed when its library is built.
int firmware_main();

int main(int argc, char** argv)
{
    CLI::App app("Runs the HuxFX bench-test firmware on a simulated Daisy Seed board.", "huxsim-bench");
    app.require_subcommand(1);
    app.footer(
        "Example:\n"
        "  huxsim-bench render --control C0=0.25 --signal sine:1000 --stop-at 9 "
        "--cv-out cv.csv --transcript -");
    huxsim::RenderMode render(app, huxsim::FirmwareImage::BenchTest);
    return huxsim::RunCommandLine(app, argc, argv, [&] { return render.Run(firmware_main); });
}
