// Drawing one of the guide's pictures with huxsim: the press script (or its first
// lines) runs on the real firmware from power-on, with an erased flash, and the last
// thing the display showed is the picture.
#pragma once

#include <string>

#include "guide/guide_pictures.h"

namespace huxsim
{
// `guide_dir`: the folder the request's script is relative to. Throws GuideError
// naming the script when it cannot be read or the render fails.
DisplayPicture RenderPicture(const std::string& huxsim, const std::string& guide_dir,
                             const PictureRequest& request);
}  // namespace huxsim
