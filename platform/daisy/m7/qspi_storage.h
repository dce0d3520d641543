// The flash's contents at power-on, from the flash input file.
#pragma once

namespace m7
{
void LoadFlash();
}  // namespace m7
