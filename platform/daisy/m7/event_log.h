// What the program did to the board's outputs, in order, written to the events file
// for the host to read back: DAC and pin writes, the display's commands, flash
// operations, and how the run ended. Safe to call from the program and from the
// audio interrupt alike.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "world_records.h"

namespace m7
{
void OpenEventLog();
void LogEvent(uint32_t frame, m7world::EventKind kind, uint8_t a, uint16_t b);
// A record followed by a payload of one or two parts, padded to a multiple of 4 bytes.
void LogEventWithPayload(uint32_t frame, m7world::EventKind kind, const void* head, size_t head_size,
                         const void* tail = nullptr, size_t tail_size = 0);
void CloseEventLog();
}  // namespace m7
