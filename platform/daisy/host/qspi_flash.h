// Model of the QSPI NOR flash: 4 KiB sectors erased to 0xFF, programming that can
// only clear bits, the memory-mapped window at 0x90000000 (the dsy_qspi_bss section,
// where fxSettingsFlash lives), an optional backing file, and fault injection.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace host
{
class QspiFlash
{
  public:
    static constexpr uint32_t kBase       = 0x90000000u;
    static constexpr uint32_t kSize       = 8u * 1024u * 1024u;
    static constexpr uint32_t kSectorSize = 4096u;

    static QspiFlash& Get();

    // Contents: an erased chip unless a backing file is attached. Attaching loads the
    // file (a missing or short file reads as erased beyond its end) and every later
    // erase or write is saved back to it, so a save survives a restart.
    bool AttachFile(const std::string& path, std::string* error);
    void EraseAll();
    // Replaces the contents from `offset` with `bytes` (test and simulator set-up; no
    // NOR rules apply).
    void Load(uint32_t offset, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Read(uint32_t offset, uint32_t size) const;

    // Operations as the QSPI handle issues them (offsets into the flash).
    void EraseSectors(uint32_t first_offset, uint32_t last_offset);
    void Program(uint32_t offset, const uint8_t* data, uint32_t size);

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
};
} // namespace host
