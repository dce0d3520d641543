// Patch files in the page, through the simulator's own codec, so the browser reads and
// writes exactly the JSON huxsim does.
#include <emscripten.h>

#include <string.h>

#include <exception>

#include "patch/patch_codec.h"
#include "patch/patch_files.h"
#include "scratch.h"

namespace
{
huxsim::SettingsImage image;
}

// The patch text in the scratch buffer (NUL-terminated) to a settings image. Returns
// an empty string on success (the image is then at hux_patch_image) or the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_patch_to_image(const char* name)
{
    const std::string text(reinterpret_cast<const char*>(web::Scratch().data()));
    nlohmann::json    patch;
    try
    {
        patch = nlohmann::json::parse(text);
    }
    catch(const nlohmann::json::parse_error& error)
    {
        return web::AnswerText(std::string(name) + ": not valid JSON: " + error.what());
    }
    try
    {
        image = huxsim::PatchToImage(patch);
    }
    catch(const huxsim::PatchError& error)
    {
        return web::AnswerText(std::string(name) + ": " + error.what());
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

// The image in the scratch buffer (at least the record's size) as patch text, as
// `huxsim patch dump` writes it. Returns the text, or "!" and the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_image_to_patch(const char* name)
{
    if(web::Scratch().size() < huxsim::kRecordSize)
        return web::AnswerText("!not a settings image: too short");
    memcpy(image.data(), web::Scratch().data(), huxsim::kRecordSize);
    try
    {
        return web::AnswerText(huxsim::PatchText(image, name));
    }
    catch(const std::exception& error)
    {
        return web::AnswerText(std::string("!") + error.what());
    }
}
