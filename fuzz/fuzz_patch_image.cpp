// Settings images on any bytes: an image of the current version that the dump
// accepts comes back byte for byte from its patch, pad bytes and odd bool bytes
// included; one it refuses is a PatchError, never a crash.
#include <stdint.h>
#include <string.h>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "patch/patch_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    huxsim::SettingsImage image;
    image.fill(0xFF);
    memcpy(image.data(), data, size < image.size() ? size : image.size());
    nlohmann::ordered_json patch;
    try
    {
        patch = huxsim::ImageToPatch(image);
    }
    catch(const huxsim::PatchError&)
    {
        return 0;
    }
    // Only the current version builds back; a dump of any other is for reading.
    if(image[0] != 3)
        return 0;
    // A damaged image holds values the panel cannot set; the round trip is about
    // bytes, so they are taken as they are.
    const huxsim::SettingsImage back =
        huxsim::PatchToImage(nlohmann::json::parse(patch.dump()), huxsim::RangeCheck::Skip);
    FUZZ_CHECK(back == image);
    return 0;
}
