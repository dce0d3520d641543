// The saved settings in a flash image, laid out as the firmware keeps them: two slots
// of one 4 KiB sector each, a record and the commit that marks it complete. The newest
// committed slot holds the current save; with none, the record at the start of the
// flash (where the firmware before the slots kept its single save) stands for it.
#pragma once

#include <stdint.h>

#include <vector>

#include "patch/patch_codec.h"

namespace huxsim
{
// The first bytes of a flash image that hold the two slots.
uint32_t SlotsSize();

// The current save's record in `flash` (bytes past its end read as erased).
SettingsImage CurrentSave(const std::vector<uint8_t>& flash);

// A save of `record` as the firmware would make it next: the slot that does not hold
// the current save, committed with the next sequence number.
struct SlotWrite
{
    uint32_t             offset;
    std::vector<uint8_t> bytes;
};
SlotWrite NextSave(const std::vector<uint8_t>& flash, const SettingsImage& record);
}  // namespace huxsim
