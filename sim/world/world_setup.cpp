// The flash, the control inputs and the panel presses, put into the world.
#include "world/world_setup.h"

#include <math.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "patch/flash_slots.h"
#include "world/flash_location.h"
#include "host/clock.h"
#include "host/midi_uart.h"
#include "host/qspi_flash.h"
#include "host/world.h"
#include "world/flash_location.h"

namespace huxsim
{
namespace
{
// How a person loads the saved settings from power-on: the "U" cell opens the system
// page, Right twice selects its "L" item, Up loads. Left four times leaves the page
// and selects the first cell again, so a script goes on from the power-on state.
constexpr const char* kLoadSavedSettingsPresses = "Right\nSelect\nRight 2\nUp\nLeft 4\n";

PressScript ParseScriptFile(const std::string& path, double start_seconds)
{
    try
    {
        return ParsePressScript(ReadFileText(path), start_seconds);
    }
    catch(const ScriptError& error)
    {
        throw SimError(path + ": " + error.what());
    }
}

// The flash file's contents in memory only, so that nothing the run does reaches the
// file: a patch from the command line must not take the place of the saved settings.
void LoadScratchCopy(const std::string& path)
{
    std::error_code error;
    if(!std::filesystem::exists(path, error))
        return;
    if(!std::filesystem::is_regular_file(path, error))
        throw SimError(path + ": cannot use as the flash file (not a regular file)");
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    if(bytes.size() > host::QspiFlash::kSize)
        throw SimError(path + ": cannot use as the flash file (larger than the 8 MiB flash)");
    host::QspiFlash::Get().Load(0, bytes);
}

host::PanelButton PanelButtonOf(ScriptButton button)
{
    switch(button)
    {
        case ScriptButton::Up: return host::PanelButton::Up;
        case ScriptButton::Down: return host::PanelButton::Down;
        case ScriptButton::Left: return host::PanelButton::Left;
        case ScriptButton::Right: return host::PanelButton::Right;
        case ScriptButton::Select: return host::PanelButton::Select;
        case ScriptButton::Upload: break;
    }
    return host::PanelButton::None;
}
}  // namespace

uint64_t FrameAt(double seconds)
{
    return static_cast<uint64_t>(llround(seconds * host::kSampleRate));
}

PressScript LoadPresses(bool load_patch, const std::string& script_path)
{
    PressScript presses{{}, kPanelReadySeconds};
    if(load_patch)
        presses = ParsePressScript(kLoadSavedSettingsPresses, kPanelReadySeconds);
    if(script_path.empty())
        return presses;
    PressScript script = ParseScriptFile(script_path, presses.end_seconds);
    presses.presses.insert(presses.presses.end(), script.presses.begin(), script.presses.end());
    presses.end_seconds = script.end_seconds;
    return presses;
}

double PatchLoadedSeconds()
{
    return ParsePressScript(kLoadSavedSettingsPresses, kPanelReadySeconds).end_seconds;
}

namespace
{
// Presses are put into the world one at a time, each once the one before it has
// ended, so a long script holds two events at most, and presses past the end of
// the run are never scheduled at all.
void SchedulePress(const std::vector<ScriptPress>& presses, size_t index)
{
    if(index >= presses.size())
        return;
    host::World&            world  = host::World::Get();
    const ScriptPress&      press  = presses[index];
    const bool              upload = press.button == ScriptButton::Upload;
    const host::PanelButton button = PanelButtonOf(press.button);
    world.At(FrameAt(press.from_seconds), [upload, button] {
        if(upload)
            host::World::Get().HoldUploadButton(true);
        else
            host::World::Get().HoldButton(button);
    });
    world.At(FrameAt(press.until_seconds), [&presses, index, upload] {
        if(upload)
            host::World::Get().HoldUploadButton(false);
        else
            host::World::Get().HoldButton(host::PanelButton::None);
        SchedulePress(presses, index + 1);
    });
}
}  // namespace

void SchedulePresses(const PressScript& presses)
{
    SchedulePress(presses.presses, 0);
}

void MidiLine::Send(double seconds, const std::vector<uint8_t>& bytes)
{
    const double at = std::max(seconds, free_seconds_);
    host::World::Get().SendMidi(FrameAt(at), bytes);
    free_seconds_ = at + bytes.size() * host::MidiUart::kByteSeconds;
}

std::vector<ControlInput> LoadControls(const std::vector<std::string>& constants,
                                       const std::vector<std::string>& curves)
{
    std::vector<ControlInput> controls;
    for(const std::string& assignment : constants)
        controls.push_back(ParseControlConstant(assignment));
    for(const std::string& assignment : curves)
        controls.push_back(LoadControlCurve(assignment));
    return controls;
}

void SetControls(const std::vector<ControlInput>& controls, uint64_t start_frame)
{
    for(const ControlInput& control : controls)
    {
        if(control.points.size() == 1 && control.points[0].seconds == 0.0)
        {
            host::World::Get().SetControlInput(control.index, control.points[0].fraction);
            continue;
        }
        std::vector<host::CurvePoint> points;
        for(const ControlPoint& point : control.points)
            points.push_back({start_frame + FrameAt(point.seconds), point.fraction});
        host::World::Get().SetControlCurve(control.index, std::move(points));
    }
}

void SetUpFlash(bool erased, const std::string& path, const std::optional<SettingsImage>& patch,
                bool keep_patch)
{
    host::QspiFlash& flash = host::QspiFlash::Get();
    if(erased)
        flash.EraseAll();
    else
    {
        std::string file = path;
        if(file.empty())
        {
            file = DefaultFlashPath();
            CreateParentDirectories(file);
        }
        if(patch && !keep_patch)
            LoadScratchCopy(file);
        else
        {
            std::string error;
            if(!flash.AttachFile(file, &error))
                throw SimError(file + ": cannot use as the flash file (" + error + ")");
        }
    }
    if(patch)
    {
        // As a save on the unit would: the slot not holding the current save, which
        // stays as the previous one.
        const SlotWrite save = NextSave(flash.Read(0, SlotsSize()), *patch);
        flash.Load(save.offset, save.bytes);
    }
}

void CheckFlashSaves()
{
    const std::string& error = host::QspiFlash::Get().SaveError();
    if(!error.empty())
        throw SimError(error + "; the settings the firmware saved are not in the file");
}
}  // namespace huxsim
