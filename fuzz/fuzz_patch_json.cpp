// Patch JSON on any text: bad JSON or a bad field is an error, never a crash; an
// accepted patch builds an image whose dump builds the same image again, byte for
// byte, and dumps to the same JSON.
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_check.h"
#include "patch/patch_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string   text(reinterpret_cast<const char*>(data), size);
    nlohmann::json      patch;
    huxsim::SettingsImage image;
    try
    {
        patch = nlohmann::json::parse(text);
        image = huxsim::PatchToImage(patch);
    }
    catch(const nlohmann::json::exception&)
    {
        return 0;
    }
    catch(const huxsim::PatchError&)
    {
        return 0;
    }
    const nlohmann::ordered_json dump  = huxsim::ImageToPatch(image);
    const huxsim::SettingsImage  again = huxsim::PatchToImage(nlohmann::json::parse(dump.dump()));
    FUZZ_CHECK(again == image);
    FUZZ_CHECK(huxsim::ImageToPatch(again) == dump);
    return 0;
}
