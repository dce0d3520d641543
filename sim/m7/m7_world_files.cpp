// From the host's models to the image's input files.
#include "m7/m7_world_files.h"

#include <algorithm>
#include <vector>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "daisy_seed_board.h"
#include "host/adc.h"
#include "host/clock.h"
#include "host/gpio.h"
#include "host/midi_uart.h"
#include "host/qspi_flash.h"
#include "host/world.h"
#include "m7/world_records.h"

namespace huxsim
{
namespace
{
constexpr int     kPins     = 16;
constexpr uint8_t kUploadSeedPin = 26;

// The records the world's changes make, from power-on to the stop time.
class InputRecorder
{
  public:
    InputRecorder() : upload_pin_(daisy::DaisySeed::GetPin(kUploadSeedPin))
    {
        // The firmware opens the MIDI UART with the line's settings and reads the
        // upload button with its pull-up; the host's models are opened the same way
        // here, so they report what the board's peripherals would receive.
        host::MidiUart::Get().Open(daisy::UartHandler::Config());
        host::MidiUart::Get().RestartReception();
        host::Gpio::Get().Init(upload_pin_, daisy::GPIO::Mode::INPUT, daisy::GPIO::Pull::PULLUP);
        codes_.assign(daisy::PORTX * kPins, 0);
    }

    // What changed by `frame`: everything that differs from power-on at frame 0.
    void Sample(uint32_t frame, bool power_on)
    {
        for(int port = 0; port < daisy::PORTX; ++port)
            for(int pin = 0; pin < kPins; ++pin)
            {
                const uint16_t code = host::Adc::Get().Convert(daisy::Pin(static_cast<daisy::GPIOPort>(port), pin));
                uint16_t&      last = codes_[port * kPins + pin];
                if(code != last || (power_on && code != 0))
                    Add(frame, m7world::kAdcCode, m7world::PinId(port, pin), code);
                last = code;
            }
        const uint8_t level = host::Gpio::Get().InputLevel(upload_pin_.port, upload_pin_.pin);
        if(power_on || level != upload_level_)
            Add(frame, m7world::kPinLevel, m7world::PinId(upload_pin_.port, upload_pin_.pin), level);
        upload_level_ = level;
        uint8_t byte;
        while(host::MidiUart::Get().Read(&byte))
            Add(frame, m7world::kMidiByte, byte, 0);
    }

    const std::vector<m7world::Record>& Records() const { return records_; }

  private:
    void Add(uint32_t frame, uint8_t kind, uint8_t a, uint16_t b) { records_.push_back({frame, kind, a, b}); }

    daisy::Pin                   upload_pin_;
    std::vector<uint16_t>        codes_;
    uint8_t                      upload_level_ = 1;
    std::vector<m7world::Record> records_;
};

std::string Bytes(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

uint32_t StopFrame()
{
    const uint64_t stop = host::World::Get().StopFrame();
    if(stop > UINT32_MAX - host::kBlockFrames)
        throw SimError("the Cortex-M7 target counts frames in 32 bits: stop the render within 24 hours");
    return static_cast<uint32_t>(stop);
}
}  // namespace

void WriteM7WorldFiles(const std::string& directory, const AudioInput& audio, uint32_t wake_delay)
{
    const uint32_t stop = StopFrame();
    InputRecorder  recorder;
    recorder.Sample(0, true);
    host::World& world = host::World::Get();
    uint32_t     frame = 0;
    while(!world.StopReached(frame))
    {
        frame += host::kBlockFrames;
        world.RunDue(frame);
        recorder.Sample(frame, false);
    }
    const m7world::WorldHeader header{m7world::kMagic, stop, wake_delay};
    const std::vector<m7world::Record>& records = recorder.Records();
    WriteFileAtomically(directory + "/" + m7world::kInputsFile,
                   Bytes(&header, sizeof header) + Bytes(records.data(), records.size() * sizeof(m7world::Record)));

    // The codec's input up to the last block boundary the run reaches.
    std::vector<float> samples(2 * static_cast<size_t>(frame));
    audio.Fill(samples.data(), frame, 0);
    WriteFileAtomically(directory + "/" + m7world::kAudioInFile, Bytes(samples.data(), samples.size() * sizeof(float)));

    const std::vector<uint8_t> flash = host::QspiFlash::Get().Read(0, host::QspiFlash::kSize);
    WriteFileAtomically(directory + "/" + m7world::kFlashInFile, Bytes(flash.data(), flash.size()));
}
}  // namespace huxsim
