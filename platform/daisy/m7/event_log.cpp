// The events file, written through a buffer so that a display redraw costs one
// semihosting call rather than one per character.
#include "event_log.h"

#include <string.h>

#include "cortex_m7.h"
#include "semihosting.h"

namespace m7
{
namespace
{
constexpr size_t kBufferSize = 16384;

int     handle = -1;
uint8_t buffer[kBufferSize];
size_t  used = 0;

void Flush()
{
    if(handle >= 0 && used > 0)
        Write(handle, buffer, used);
    used = 0;
}

void Append(const void* bytes, size_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    while(size > 0)
    {
        if(used == kBufferSize)
            Flush();
        const size_t room  = kBufferSize - used;
        const size_t chunk = size < room ? size : room;
        memcpy(buffer + used, from, chunk);
        used += chunk;
        from += chunk;
        size -= chunk;
    }
}
}  // namespace

void OpenEventLog()
{
    handle = Open(m7world::kEventsFile, OpenMode::Write);
}

void LogEvent(uint32_t frame, m7world::EventKind kind, uint8_t a, uint16_t b)
{
    // The audio interrupt may log while the program is half-way through a record.
    InterruptsMasked      masked;
    const m7world::Record record{frame, kind, a, b};
    Append(&record, sizeof record);
}

void LogEventWithPayload(uint32_t frame, m7world::EventKind kind, const void* head, size_t head_size,
                         const void* tail, size_t tail_size)
{
    InterruptsMasked      masked;
    const m7world::Record record{frame, kind, 0, 0};
    Append(&record, sizeof record);
    Append(head, head_size);
    Append(tail, tail_size);
    static const uint8_t kPadding[3] = {0, 0, 0};
    Append(kPadding, (4 - (head_size + tail_size) % 4) % 4);
}

void CloseEventLog()
{
    InterruptsMasked masked;
    Flush();
    if(handle >= 0)
        Close(handle);
    handle = -1;
}
}  // namespace m7
