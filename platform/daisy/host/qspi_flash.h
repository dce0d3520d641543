// Model of the QSPI NOR flash: 4 KiB sectors erased to 0xFF, programming that can
// only clear bits, the memory-mapped window at 0x90000000 (the dsy_qspi_bss section,
// where fxSettingsFlash lives), an optional backing file, and fault injection.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "../nor_flash.h"

namespace host
{
class QspiFlash
{
  public:
    static constexpr uint32_t kBase       = nor_flash::kBase;
    static constexpr uint32_t kSize       = nor_flash::kSize;
    static constexpr uint32_t kSectorSize = nor_flash::kSectorSize;

    static QspiFlash& Get();

    // Contents: an erased chip unless a backing file is attached. Attaching loads the
    // file (a missing or short file reads as erased beyond its end; a missing file is
    // created by the first erase or write) and every later erase or write is saved
    // back to it, so a save survives a restart. On failure returns false with the reason in `error` and leaves the
    // contents and any earlier attachment as they were.
    bool AttachFile(const std::string& path, std::string* error);
    // Why the last save to the backing file failed; empty while saves succeed.
    const std::string& SaveError() const;
    void               EraseAll();
    // Replaces the contents from `offset` with `bytes` (test and simulator set-up; no
    // NOR rules apply; bytes past the end of the flash are dropped).
    void Load(uint32_t offset, const std::vector<uint8_t>& bytes);
    // Bytes past the end of the flash are not returned.
    std::vector<uint8_t> Read(uint32_t offset, uint32_t size) const;

    // Operations as the QSPI handle issues them (offsets into the flash, already
    // checked against its size).
    void EraseSectors(uint32_t first_offset, uint32_t last_offset);
    void Program(uint32_t offset, const uint8_t* data, uint32_t size);

    // The flash offset of an address as the firmware passes it: memory-mapped
    // (0x90000000 and up), a host address inside the window (its end included, as
    // the end of a range), or a plain offset. False if it is none of these.
    bool OffsetOf(uintptr_t address, uint32_t* offset) const;
    // Copies the first bytes of the flash into the window, as memory-mapped reading
    // shows them.
    void RefreshWindow() const;

    // Faults for tests: power lost right after the next erase (the following write
    // does nothing), or the next write cut short after `bytes` bytes.
    void FailWritesAfterNextErase();
    void CutNextWriteAfter(uint32_t bytes);

    // Operation log, for tests: each erase as the sector range it covered.
    struct EraseRecord
    {
        uint32_t first_offset, last_offset_exclusive;
    };
    const std::vector<EraseRecord>& Erases() const;

  private:
    QspiFlash();
    void Changed(uint32_t offset, uint32_t size);

    std::vector<uint8_t>     bytes_;
    std::string              path_;
    uint64_t                 file_size_   = 0;
    bool                     file_exists_ = false;
    std::string              save_error_;
    bool                     lose_power_after_erase_ = false;
    bool                     drop_next_write_        = false;
    std::optional<uint32_t>  cut_next_write_after_;
    std::vector<EraseRecord> erases_;
};
}  // namespace host
