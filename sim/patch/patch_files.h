// Patch files (JSON) and settings images (a 692-byte image, or a whole flash file
// whose current save is taken) read from disk, with errors naming the file.
#pragma once

#include <string>

#include "patch/patch_codec.h"

namespace huxsim
{
// A patch file, its values checked against the panel's limits as `check` says.
SettingsImage LoadPatchFile(const std::string& path, RangeCheck check = RangeCheck::Refuse,
                            std::vector<std::string>* warnings = nullptr);
// A 692-byte image, or the record of a flash file's current save.
SettingsImage LoadImageFile(const std::string& path);
// A patch file when the file is a JSON object (any values it holds), an image otherwise.
SettingsImage LoadPatchOrImage(const std::string& path);
// A patch file's text for `image`, one field a line; fails for an image that holds
// no saved settings of the current version.
std::string PatchText(const SettingsImage& image, const std::string& source_name);
}  // namespace huxsim
