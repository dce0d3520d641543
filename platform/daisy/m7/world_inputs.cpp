// One request and one reply per boundary through the host's pipes.
#include "world_inputs.h"

#include <string.h>

#include "../host/midi_uart.h"
#include "board_time.h"
#include "pins.h"
#include "semihosting.h"
#include "world_records.h"

namespace m7
{
namespace
{
constexpr size_t kBlockFloats = 2 * kBlockFrames;

int request = -1;
int reply   = -1;

[[noreturn]] void LostTheWorld()
{
    Print("m7: the host's world is gone (world.request, world.reply)\n");
    Exit(2);
}

// A pipe may hand over fewer bytes than asked at a time.
void ReadFully(void* to, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(to);
    while(size > 0)
    {
        const size_t got = Read(reply, bytes, size);
        if(got == 0)
            LostTheWorld();
        bytes += got;
        size -= got;
    }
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

m7world::BoundaryReply Exchange(uint32_t frame, bool audio_started)
{
    const m7world::BoundaryRequest asked{frame, audio_started ? 1u : 0u};
    if(!Write(request, &asked, sizeof asked))
        LostTheWorld();
    m7world::BoundaryReply answer;
    ReadFully(&answer, sizeof answer);
    for(uint32_t i = 0; i < answer.records; ++i)
    {
        m7world::Record record;
        ReadFully(&record, sizeof record);
        Apply(record);
    }
    return answer;
}
}  // namespace

void OpenWorldInputs()
{
    request = Open(m7world::kRequestPipe, OpenMode::Write);
    reply   = Open(m7world::kReplyPipe, OpenMode::Read);
    if(request < 0 || reply < 0)
        LostTheWorld();
    SetWakeDelay(Exchange(0, false).wake_delay);
}

bool ExchangeWithWorld(uint32_t now_frame, bool audio_started, float* in)
{
    const m7world::BoundaryReply answer = Exchange(now_frame, audio_started);
    if(answer.has_audio)
        ReadFully(in, kBlockFloats * sizeof(float));
    else
        memset(in, 0, kBlockFloats * sizeof(float));
    return answer.stop != 0;
}
}  // namespace m7
