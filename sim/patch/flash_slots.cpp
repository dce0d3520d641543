// The firmware's slot layout, read and written through its own declarations (main.h),
// so the two cannot drift apart.
#include "patch/flash_slots.h"

#include <string.h>

#include "main.h"

namespace huxsim
{
namespace
{
struct Slots
{
    HuxFlashSlot slot[2];
};

Slots SlotsOf(const std::vector<uint8_t>& flash)
{
    Slots slots;
    memset(&slots, 0xFF, sizeof(slots));
    memcpy(&slots, flash.data(), flash.size() < sizeof(slots) ? flash.size() : sizeof(slots));
    return slots;
}
}  // namespace

uint32_t SlotsSize()
{
    return sizeof(Slots);
}

SettingsImage CurrentSave(const std::vector<uint8_t>& flash)
{
    static_assert(sizeof(HuxFXSettings) == kRecordSize, "the record the patch format describes");
    const Slots   slots  = SlotsOf(flash);
    const int     newest = UtilFlashNewestSlot(slots.slot);
    SettingsImage image;
    memcpy(image.data(), &slots.slot[newest < 0 ? 0 : newest].record, kRecordSize);
    return image;
}

SlotWrite NextSave(const std::vector<uint8_t>& flash, const SettingsImage& record)
{
    const Slots  slots  = SlotsOf(flash);
    const int    newest = UtilFlashNewestSlot(slots.slot);
    HuxFlashSlot slot;
    memset(&slot, 0xFF, sizeof(slot));
    memcpy(&slot.record, record.data(), kRecordSize);
    slot.commit.magic     = kFlashCommitMagic;
    slot.commit.sequence  = newest >= 0 ? slots.slot[newest].commit.sequence + 1 : 1;
    slot.commit.checksum  = UtilFlashChecksum(slot.record, slot.commit.magic, slot.commit.sequence);
    const uint8_t* bytes  = reinterpret_cast<const uint8_t*>(&slot);
    const uint32_t offset = newest == 1 ? 0u : (uint32_t)sizeof(HuxFlashSlot);
    return SlotWrite{offset, std::vector<uint8_t>(bytes, bytes + sizeof(slot))};
}
}  // namespace huxsim
