// The pipes, and the host's models read at each boundary.
#include "m7/m7_world_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "cli/sim_error.h"
#include "daisy_seed_board.h"
#include "formats/file_io.h"
#include "host/adc.h"
#include "host/audio.h"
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
constexpr int     kPins          = 16;
constexpr uint8_t kUploadSeedPin = 26;
constexpr size_t  kBlockFloats   = 2 * host::kBlockFrames;

// What changed on the board's inputs since the last boundary, as records.
class InputSampler
{
  public:
    InputSampler() : upload_pin_(daisy::DaisySeed::GetPin(kUploadSeedPin)), codes_(daisy::PORTX * kPins, 0)
    {
        // The firmware opens the MIDI UART with the line's settings and reads the
        // upload button with its pull-up; the host's models are opened the same way
        // here, so they report what the board's peripherals receive.
        host::MidiUart::Get().Open(daisy::UartHandler::Config());
        host::MidiUart::Get().RestartReception();
        host::Gpio::Get().Init(upload_pin_, daisy::GPIO::Mode::INPUT, daisy::GPIO::Pull::PULLUP);
    }

    // At power-on every pin that is not at 0 V and the upload button's level.
    std::vector<m7world::Record> Sample(uint32_t frame, bool power_on)
    {
        std::vector<m7world::Record> records;
        for(int port = 0; port < daisy::PORTX; ++port)
            for(int pin = 0; pin < kPins; ++pin)
            {
                const daisy::Pin at(static_cast<daisy::GPIOPort>(port), static_cast<uint8_t>(pin));
                const uint16_t   code = host::Adc::Get().Convert(at);
                uint16_t&        last = codes_[port * kPins + pin];
                if(code != last || (power_on && code != 0))
                    records.push_back({frame, m7world::kAdcCode, m7world::PinId(port, pin), code});
                last = code;
            }
        const uint8_t level = host::Gpio::Get().InputLevel(upload_pin_.port, upload_pin_.pin);
        if(power_on || level != upload_level_)
            records.push_back({frame, m7world::kPinLevel, m7world::PinId(upload_pin_.port, upload_pin_.pin), level});
        upload_level_ = level;
        uint8_t byte;
        while(host::MidiUart::Get().Read(&byte))
            records.push_back({frame, m7world::kMidiByte, byte, 0});
        return records;
    }

  private:
    daisy::Pin            upload_pin_;
    std::vector<uint16_t> codes_;
    uint8_t               upload_level_ = 1;
};

// Linux opens a FIFO for reading and writing at once without waiting for the other
// end, so neither side can block the other at the start.
int OpenPipe(const std::string& path)
{
    if(mkfifo(path.c_str(), 0600) != 0)
        throw SimError(path + ": cannot make the pipe to the Cortex-M7 image");
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if(fd < 0)
        throw SimError(path + ": cannot open the pipe to the Cortex-M7 image");
    return fd;
}

// Without reaping it: the caller collects its exit status.
bool Alive(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Reads `size` bytes, checking every 100 ms of silence that QEMU still runs.
bool ReadFully(int fd, void* to, size_t size, pid_t qemu)
{
    uint8_t* bytes = static_cast<uint8_t*>(to);
    while(size > 0)
    {
        pollfd waiting{fd, POLLIN, 0};
        if(poll(&waiting, 1, 100) == 0)
        {
            if(!Alive(qemu))
                return false;
            continue;
        }
        const ssize_t got = read(fd, bytes, size);
        if(got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void WriteFully(int fd, const void* from, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    while(size > 0)
    {
        const ssize_t put = write(fd, bytes, size);
        if(put <= 0)
            throw SimError("the pipe to the Cortex-M7 image broke");
        bytes += put;
        size -= static_cast<size_t>(put);
    }
}
}  // namespace

M7WorldLink::M7WorldLink(const std::string& directory, uint32_t wake_delay) : wake_delay_(wake_delay)
{
    const std::vector<uint8_t> flash = host::QspiFlash::Get().Read(0, host::QspiFlash::kSize);
    WriteFileAtomically(directory + "/" + m7world::kFlashInFile, std::string(flash.begin(), flash.end()));
    request_ = OpenPipe(directory + "/" + m7world::kRequestPipe);
    reply_   = OpenPipe(directory + "/" + m7world::kReplyPipe);
}

M7WorldLink::~M7WorldLink()
{
    close(request_);
    close(reply_);
}

void M7WorldLink::Serve(pid_t qemu)
{
    InputSampler sampler;
    host::World& world = host::World::Get();
    for(;;)
    {
        m7world::BoundaryRequest asked;
        if(!ReadFully(request_, &asked, sizeof asked, qemu))
            return;
        const bool power_on = asked.frame == 0;
        float      in[kBlockFloats];
        // As the host's clock runs a boundary: the world's events due, then the block's
        // input from the source (which may schedule more), then the stop time.
        if(!power_on)
        {
            host::Clock::MoveTo(asked.frame);
            world.RunDue(asked.frame);
            if(asked.audio_started)
                host::Audio::Get().Input(in, asked.frame - host::kBlockFrames);
        }
        const std::vector<m7world::Record> records = sampler.Sample(asked.frame, power_on);
        const m7world::BoundaryReply       answer{static_cast<uint32_t>(records.size()),
                                            !power_on && asked.audio_started ? 1u : 0u,
                                            !power_on && world.StopReached(asked.frame) ? 1u : 0u, wake_delay_};
        WriteFully(reply_, &answer, sizeof answer);
        WriteFully(reply_, records.data(), records.size() * sizeof(m7world::Record));
        if(answer.has_audio)
            WriteFully(reply_, in, sizeof in);
        if(answer.stop)
            return;
    }
}
}  // namespace huxsim
