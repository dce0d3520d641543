#include "m7/m7_options.h"

#include "m7/m7_target.h"

namespace huxsim
{
namespace
{
std::string ImageOf(const RenderOptions& options)
{
    if(!options.m7_image.empty())
        return options.m7_image;
    const char* name = options.image == FirmwareImage::Main ? "/huxfx-m7.elf" : "/huxfx-bench-m7.elf";
    return DefaultM7ImageDirectory() + name;
}
}  // namespace

void AddM7TargetOptions(CLI::App& render, RenderOptions& options)
{
    render
        .add_option("--target", options.target,
                    "Where the firmware runs: host (the simulated MCU) or m7 (a Cortex-M7 image on QEMU's "
                    "mps2-an500; the summary gives instructions per block)")
        ->type_name("TARGET")
        ->check(CLI::IsMember({"host", "m7"}))
        ->capture_default_str();
    render.add_option("--m7-image", options.m7_image, "The Cortex-M7 image (default: the one the m7 preset builds)")
        ->type_name("FILE");
    render
        .add_option("--m7-wake-delay", options.m7_wake_delay,
                    "Instructions from a block boundary until a wait ending there returns: the control "
                    "loop's phase against the audio interrupt")
        ->type_name("INSTRUCTIONS")
        ->check(CLI::Range(0, 399999))
        ->capture_default_str();
}

std::optional<M7Run> RunOnM7TargetIfAsked(const RenderOptions& options)
{
    if(options.target != "m7")
        return std::nullopt;
    return RunOnM7Target(ImageOf(options), options.m7_wake_delay);
}
}  // namespace huxsim
