// The MIDI handler over the UART model: what Listen delivers, the bounded receive
// buffer and event queue, and recovery from receive errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hid_midi.h"
#include "host/midi_uart.h"

namespace
{
using daisy::MidiEvent;
using daisy::MidiUartHandler;
using host::MidiUart;

class MidiHandler : public testing::Test
{
  protected:
    void SetUp() override
    {
        midi.Init(MidiUartHandler::Config{});
        midi.Listen();
    }

    void Send(const std::vector<uint8_t>& bytes)
    {
        for(uint8_t byte : bytes)
            MidiUart::Get().Arrive(byte);
    }

    std::vector<MidiEvent> PopAll()
    {
        std::vector<MidiEvent> events;
        while(midi.HasEvents())
            events.push_back(midi.PopEvent());
        return events;
    }

    // The notes of the note events waiting in the queue, in order.
    std::vector<int> PopNotes()
    {
        std::vector<int> notes;
        for(const MidiEvent& e : PopAll())
            notes.push_back(e.data[0]);
        return notes;
    }

    MidiUartHandler midi;
};

TEST_F(MidiHandler, SeveralMessagesInOneListenComeOutInArrivalOrder)
{
    Send({0x90, 60, 100, 0xF8, 0xB0, 7, 90, 0x80, 60, 0});
    midi.Listen();
    const std::vector<MidiEvent> events = PopAll();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, daisy::NoteOn);
    EXPECT_EQ(events[1].type, daisy::SystemRealTime);
    EXPECT_EQ(events[2].type, daisy::ControlChange);
    EXPECT_EQ(events[3].type, daisy::NoteOff);
}

TEST_F(MidiHandler, AMessageSplitAcrossTwoListensIsParsedWhole)
{
    Send({0x90, 60});
    midi.Listen();
    EXPECT_FALSE(midi.HasEvents());
    Send({100, 62, 80});
    midi.Listen();
    EXPECT_EQ(PopNotes(), (std::vector<int>{60, 62}));
}

TEST_F(MidiHandler, BytesBeforeTheFirstListenAreLostBecauseReceptionStartsThere)
{
    MidiUartHandler fresh;
    fresh.Init(MidiUartHandler::Config{});
    Send({0x90, 60, 100});
    fresh.Listen();
    EXPECT_FALSE(fresh.HasEvents());
    Send({0x90, 61, 100});
    fresh.Listen();
    EXPECT_TRUE(fresh.HasEvents());
}

TEST_F(MidiHandler, AFullQueueKeepsTheOldestEventsAndCountsTheDroppedOnes)
{
    constexpr int kNotes = 300;
    for(int k = 0; k < kNotes; ++k)
    {
        Send({0x90, uint8_t(k % 128), uint8_t(1 + k / 128)});
        if(k % 50 == 49)
            midi.Listen();
    }
    midi.Listen();
    EXPECT_EQ(midi.DroppedEvents(), uint32_t(kNotes - 256));

    const std::vector<MidiEvent> events = PopAll();
    ASSERT_EQ(events.size(), 256u);
    for(size_t k = 0; k < events.size(); ++k)
    {
        ASSERT_EQ(events[k].data[0], k % 128) << "event " << k;
        ASSERT_EQ(events[k].data[1], 1 + k / 128) << "event " << k;
    }

    Send({0x90, 99, 1});
    midi.Listen();
    EXPECT_EQ(PopNotes(), std::vector<int>{99});
}

TEST_F(MidiHandler, PoppingAnEmptyQueueGivesANonMessage)
{
    const MidiEvent event = midi.PopEvent();
    EXPECT_EQ(event.type, daisy::MessageLast);
    EXPECT_FALSE(midi.HasEvents());
}

TEST_F(MidiHandler, AReceiveErrorLosesBytesInFlightResetsTheParserAndRecovers)
{
    Send({0x90, 60, 100, 0x90, 61});  // a note, then half of one
    midi.Listen();
    Send({0x90, 62, 100});  // received, not yet listened to
    MidiUart::Get().InjectReceiveError();
    Send({0x90, 63, 100});  // arrives while reception is stopped
    midi.Listen();
    EXPECT_EQ(PopNotes(), std::vector<int>{60});

    // The half note and its running status are gone with the reset.
    Send({100, 64, 100});
    midi.Listen();
    EXPECT_FALSE(midi.HasEvents());

    Send({0x80, 65, 0});
    midi.Listen();
    EXPECT_EQ(PopNotes(), std::vector<int>{65});
}

TEST_F(MidiHandler, AFullReceiveBufferDeliversEveryByte)
{
    Send(std::vector<uint8_t>(MidiUart::kReceiveBufferSize, 0xF8));
    midi.Listen();
    EXPECT_EQ(PopAll().size(), MidiUart::kReceiveBufferSize);
}

TEST_F(MidiHandler, AByteOverflowingTheReceiveBufferIsAnOverrunThatIsRecovered)
{
    Send(std::vector<uint8_t>(MidiUart::kReceiveBufferSize + 1, 0xF8));
    midi.Listen();
    EXPECT_FALSE(midi.HasEvents());
    Send({0x90, 60, 100});
    midi.Listen();
    EXPECT_EQ(PopNotes(), std::vector<int>{60});
}

struct LineCase
{
    const char*                                      name;
    std::function<void(daisy::UartHandler::Config&)> change;
    bool                                             receives;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

class UartSetting : public MidiHandler, public testing::WithParamInterface<LineCase>
{};

TEST_P(UartSetting, DecidesWhetherNotesFromTheMidiLineArrive)
{
    MidiUartHandler::Config config;
    GetParam().change(config.transport_config);
    midi.Init(config);
    midi.Listen();
    Send({0x90, 60, 100});
    midi.Listen();
    Send({0x90, 61, 100});
    midi.Listen();
    EXPECT_EQ(midi.HasEvents(), GetParam().receives);
}

using Uart = daisy::UartHandler::Config;

const LineCase kLineCases[] = {
    {"defaults_receive", [](Uart&) {}, true},
    {"receive_only_mode_receives", [](Uart& c) { c.mode = Uart::Mode::RX; }, true},
    {"transmit_only_mode_does_not", [](Uart& c) { c.mode = Uart::Mode::TX; }, false},
    {"another_uart_is_not_on_the_line", [](Uart& c) { c.periph = Uart::Peripheral::USART_2; }, false},
    {"another_receive_pin_is_not_on_the_line",
     [](Uart& c) {
         c.pin_config.rx = daisy::Pin(daisy::PORTB, 15);
     },
     false},
    {"another_baud_rate_sees_framing_errors", [](Uart& c) { c.baudrate = 38400; }, false},
    {"parity_sees_framing_errors", [](Uart& c) { c.parity = Uart::Parity::EVEN; }, false},
};

INSTANTIATE_TEST_SUITE_P(MidiHandler, UartSetting, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
