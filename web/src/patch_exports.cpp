// Patch files in the page, through the simulator's own codec and flash layout, so the
// browser reads and writes exactly the JSON huxsim does and puts a patch where the
// firmware's next save would.
#include <emscripten.h>

#include <string.h>

#include <exception>
#include <fstream>
#include <sstream>

#include "host/qspi_flash.h"
#include "patch/flash_slots.h"
#include "patch/patch_files.h"
#include "patch/patch_request.h"
#include "scratch.h"

namespace
{
huxsim::SettingsImage image;

// The file's name without any folder, so the codec's messages name it as the person
// chose it (the module's file system keeps it in its working folder).
std::string PlainName(const char* name)
{
    const std::string text(name);
    const size_t      slash = text.find_last_of('/');
    const std::string plain = slash == std::string::npos ? text : text.substr(slash + 1);
    return plain.empty() ? "patch.json" : plain;
}
}  // namespace

// The patch text in the scratch buffer (NUL-terminated), read as huxsim reads a
// --patch file: missing keys take the power-on settings, values the panel cannot set
// are refused. Returns an empty string on success (the image is then at
// hux_patch_image) or the reason, naming the file and the field.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_patch_to_image(const char* name)
{
    const std::string file = PlainName(name);
    std::ofstream(file, std::ios::binary) << reinterpret_cast<const char*>(web::Scratch().data());
    try
    {
        huxsim::PatchRequest request;
        request.path = file;
        std::ostringstream notes;
        image = *huxsim::LoadRequestedPatch(request, notes);
    }
    catch(const std::exception& error)
    {
        return web::AnswerText(error.what());
    }
    return web::AnswerText("");
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* hux_patch_image()
{
    return image.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_patch_image_size()
{
    return huxsim::kRecordSize;
}

// The bytes of the flash's settings slots, as many as the scratch buffer holds (the
// rest read as erased), to the patch text of their current save, as `huxsim patch
// dump` writes it. Returns the text, or "!" and the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_flash_to_patch(const char* name)
{
    try
    {
        return web::AnswerText(huxsim::PatchText(huxsim::CurrentSave(web::Scratch()), name));
    }
    catch(const std::exception& error)
    {
        return web::AnswerText(std::string("!") + error.what());
    }
}

// How many bytes from the start of the flash hold the settings slots.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_flash_slots_size()
{
    return huxsim::SlotsSize();
}

// Before power-on: the image in the scratch buffer into the flash as the firmware's
// next save would put it, for the load presses to find.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_flash_put_patch()
{
    memcpy(image.data(), web::Scratch().data(), huxsim::kRecordSize);
    host::QspiFlash&        flash = host::QspiFlash::Get();
    const huxsim::SlotWrite save  = huxsim::NextSave(flash.Read(0, huxsim::SlotsSize()), image);
    flash.Load(save.offset, save.bytes);
}
