// The patch command: dump an image to JSON, build an image from JSON, diff two.
#include "patch/patch_mode.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "formats/file_io.h"
#include "patch/patch_files.h"
#include "presets/preset_library.h"

namespace huxsim
{
PatchMode::PatchMode(CLI::App& app)
{
    patch_ = app.add_subcommand("patch", "Convert settings images to patch files (JSON) and back");
    patch_->require_subcommand(1);

    dump_ = patch_->add_subcommand("dump", "Write the settings saved in a flash file or image as JSON");
    dump_->add_option("image", dump_input_, "Flash file or settings image (its first 692 bytes)")
        ->type_name("FILE")
        ->required();
    dump_->add_option("-o,--output", dump_output_, "Patch file to write (default: standard output)")
        ->type_name("FILE");

    build_ = patch_->add_subcommand("build", "Build a settings image from a patch file");
    build_
        ->add_option("patch", build_request_.path,
                     "Patch file (JSON); missing fields take the power-on settings, as do all of them "
                     "without a file")
        ->type_name("FILE");
    build_
        ->add_option("--set", build_request_.sets,
                     "Change one field, e.g. oscFreq=220, oscWaveform=SAW, lfoFreq[1]=2 (repeatable)")
        ->type_name("FIELD=VALUE");
    build_->add_flag("--allow-out-of-range", build_request_.allow_out_of_range,
                     "Take values beyond what the panel can set, with a warning for each");
    build_->add_option("-o,--output", build_output_, "Image file to write (692 bytes)")
        ->type_name("FILE")
        ->required();

    diff_ = patch_->add_subcommand(
        "diff", "List the fields that differ between two patches or images (exit 1 if any)");
    diff_->add_option("a", diff_a_, "Patch file or image")->type_name("FILE")->required();
    diff_->add_option("b", diff_b_, "Patch file or image")->type_name("FILE")->required();

    list_ = patch_->add_subcommand("list", "List the presets that --preset NAME loads, with what each is");
}

bool PatchMode::Selected() const
{
    return patch_->parsed();
}

int PatchMode::Run() const
{
    if(dump_->parsed())
        return Dump();
    if(build_->parsed())
        return Build();
    if(list_->parsed())
    {
        std::cout << PresetListing();
        return 0;
    }
    return Diff();
}

namespace
{
// What a missing or empty flash file, or one whose slot is erased, stands for: an
// erased flash, from which the unit loads nothing and keeps its power-on settings.
std::optional<std::string> ErasedFlashNote(const std::string& path)
{
    std::error_code error;
    if(!std::filesystem::exists(path, error))
        return path + " does not exist";
    if(std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
        return path + " is empty";
    if(std::filesystem::is_regular_file(path, error) && LoadImageFile(path)[0] == 0xFF)
        return path + " holds an erased slot";
    return std::nullopt;
}
}  // namespace

int PatchMode::Dump() const
{
    std::string text;
    if(const std::optional<std::string> note = ErasedFlashNote(dump_input_))
    {
        std::cerr << "note: " << *note
                  << ": an erased flash, which holds no saved settings (the unit keeps its power-on "
                     "settings when it loads from it); written: the power-on settings\n";
        text = PatchText(DefaultImage(), dump_input_);
    }
    else
        text = PatchText(LoadImageFile(dump_input_), dump_input_);
    if(dump_output_ == "-")
        std::cout << text;
    else
        WriteFileAtomically(dump_output_, text);
    return 0;
}

int PatchMode::Build() const
{
    const SettingsImage image =
        build_request_.Any() ? *LoadRequestedPatch(build_request_, std::cerr) : DefaultImage();
    WriteFileAtomically(build_output_, std::string(image.begin(), image.end()));
    return 0;
}

int PatchMode::Diff() const
{
    const std::vector<std::string> lines = DiffImages(LoadPatchOrImage(diff_a_), LoadPatchOrImage(diff_b_));
    for(const std::string& line : lines)
        std::cout << line << "\n";
    return lines.empty() ? 0 : 1;
}
}  // namespace huxsim
