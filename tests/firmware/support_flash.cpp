#include "support_flash.h"

#include <string.h>

#include "host/qspi_flash.h"

namespace engine_test
{
std::vector<uint8_t> SlotImage(const std::vector<uint8_t>& record, uint32_t sequence, bool committed)
{
    HuxFlashSlot slot;
    memset(&slot, 0xFF, sizeof(slot));
    memcpy(&slot.record, record.data(), sizeof(HuxFXSettings));
    if(committed)
    {
        slot.commit.magic    = kFlashCommitMagic;
        slot.commit.sequence = sequence;
        slot.commit.checksum = UtilFlashChecksum(slot.record, slot.commit.magic, sequence);
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&slot);
    return std::vector<uint8_t>(bytes, bytes + sizeof(slot));
}

void PutSlot(int slot, const std::vector<uint8_t>& image)
{
    host::QspiFlash::Get().Load((uint32_t)slot * kSlotSize, image);
}

std::vector<uint8_t> NewestSavedRecord()
{
    const std::vector<uint8_t> flash = host::QspiFlash::Get().Read(0, 2 * kSlotSize);
    HuxFlashSlot               slots[2];
    memcpy(slots, flash.data(), sizeof(slots));
    const int newest = UtilFlashNewestSlot(slots);
    if(newest < 0)
        return {};
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&slots[newest].record);
    return std::vector<uint8_t>(record, record + sizeof(HuxFXSettings));
}
}  // namespace engine_test
