// The two save slots of the flash as tests set them up and read them: a slot image
// with its commit, the record of the newest complete save, and the firmware's save
// and load cut short by the flash model's faults.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "main.h"

namespace engine_test
{
constexpr uint32_t kSlotSize = sizeof(HuxFlashSlot);
// What one save programs: the record, the erased gap and the commit.
constexpr uint32_t kSaveBytes = offsetof(HuxFlashSlot, commit) + sizeof(HuxFlashCommit);

// A whole slot (4096 bytes) holding `record`, committed with `sequence`, or with an
// erased commit when `committed` is false.
std::vector<uint8_t> SlotImage(const std::vector<uint8_t>& record, uint32_t sequence, bool committed = true);

// Puts a slot image into slot 0 or 1, as an earlier save would have left it.
void PutSlot(int slot, const std::vector<uint8_t>& image);

// The 692 bytes of the newest committed slot's record, or empty when none is.
std::vector<uint8_t> NewestSavedRecord();
}  // namespace engine_test
