// The MIDI byte parser and the UART handler's queue against the reference model:
// the same bytes, in bursts of any size between Listen calls, must give the same
// events in the same order and the same count of dropped events.
#include <stdint.h>
#include <stdlib.h>

#include "fuzz_check.h"
#include "hid_midi.h"
#include "host/midi_uart.h"
#include "midi_model.h"

namespace
{
void CheckParser(const uint8_t* data, size_t size)
{
    daisy::MidiParser  parser;
    fuzz_model::Parser model;
    daisy::MidiEvent   event;
    for(size_t i = 0; i < size; i++)
    {
        const bool                              got      = parser.Parse(data[i], &event);
        const std::optional<fuzz_model::Message> expected = model.Feed(data[i]);
        FUZZ_CHECK(got == expected.has_value());
        if(got)
            FUZZ_CHECK(fuzz_model::FromEvent(event) == *expected);
    }
}

// The input read front to back: burst and pop counts, then the bytes themselves.
class Input
{
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool    Empty() const { return at_ == size_; }
    uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
    // 0 to 300, so that some bursts overflow the 256-byte receive buffer.
    size_t Count() { return (static_cast<size_t>(Byte()) * 301) / 256; }

  private:
    const uint8_t* data_;
    size_t         size_;
    size_t         at_ = 0;
};

void CheckLine(const uint8_t* data, size_t size)
{
    Input                  input(data, size);
    daisy::MidiUartHandler midi;
    fuzz_model::Line       model;
    midi.Init(daisy::MidiUartHandler::Config{});
    midi.Listen();
    model.Listen();
    while(!input.Empty())
    {
        // A burst of bytes (more than the receive buffer holds, at times), a Listen,
        // then some of the queued events taken.
        const size_t burst = input.Count();
        for(size_t i = 0; i < burst && !input.Empty(); i++)
        {
            const uint8_t byte = input.Byte();
            host::MidiUart::Get().Arrive(byte);
            model.Arrive(byte);
        }
        midi.Listen();
        model.Listen();
        const size_t pops = input.Count();
        for(size_t i = 0; i < pops; i++)
        {
            const std::optional<fuzz_model::Message> expected = model.Pop();
            FUZZ_CHECK(midi.HasEvents() == expected.has_value());
            const daisy::MidiEvent got = midi.PopEvent();
            if(!expected)
            {
                FUZZ_CHECK(got.type == daisy::MessageLast);
                break;
            }
            FUZZ_CHECK(fuzz_model::FromEvent(got) == *expected);
        }
        FUZZ_CHECK(midi.DroppedEvents() == model.Dropped());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckParser(data, size);
    CheckLine(data, size);
    return 0;
}
