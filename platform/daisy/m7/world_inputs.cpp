// The inputs file streamed through a small buffer: records are read as their time
// comes, so a long render needs no more memory than a short one.
#include "world_inputs.h"

#include "../host/midi_uart.h"
#include "board_time.h"
#include "pins.h"
#include "semihosting.h"
#include "world_records.h"

namespace m7
{
namespace
{
constexpr size_t kBufferRecords = 512;

int             handle     = -1;
uint32_t        stop_frame = 0;
m7world::Record buffer[kBufferRecords];
size_t          next  = 0;
size_t          count = 0;

bool Peek(m7world::Record* record)
{
    if(next == count)
    {
        next  = 0;
        count = handle >= 0 ? Read(handle, buffer, sizeof buffer) / sizeof(m7world::Record) : 0;
        if(count == 0)
            return false;
    }
    *record = buffer[next];
    return true;
}

void Apply(const m7world::Record& record)
{
    switch(record.kind)
    {
        case m7world::kAdcCode: SetAdcCode(record.a, record.b); break;
        case m7world::kPinLevel: SetInputLevel(record.a, record.b != 0); break;
        case m7world::kMidiByte: host::MidiUart::Get().Arrive(record.a); break;
        default: break;
    }
}
}  // namespace

void OpenWorldInputs()
{
    handle = Open(m7world::kInputsFile, OpenMode::Read);
    m7world::WorldHeader header{0, 0, 0};
    if(handle < 0 || Read(handle, &header, sizeof header) != sizeof header || header.magic != m7world::kMagic)
    {
        Print("m7: cannot read the world's inputs (world.in)\n");
        Exit(2);
    }
    stop_frame = header.stop_frame;
    SetWakeDelay(header.wake_delay);
    ApplyWorldInputs(0);
}

void ApplyWorldInputs(uint32_t now_frame)
{
    m7world::Record record;
    while(Peek(&record) && record.frame <= now_frame)
    {
        Apply(record);
        ++next;
    }
}

bool StopReached(uint32_t now_frame)
{
    return now_frame >= stop_frame;
}
}  // namespace m7
