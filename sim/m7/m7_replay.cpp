// The events file record by record into the models, then the audio blocks.
#include "m7/m7_replay.h"

#include <string.h>

#include <vector>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/dac.h"
#include "host/display.h"
#include "host/gpio.h"
#include "host/qspi_flash.h"

namespace huxsim
{
namespace
{
// Reads the records and payloads of the events file in order.
class EventReader
{
  public:
    explicit EventReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    bool Next(m7world::Record* record)
    {
        if(at_ == bytes_.size())
            return false;
        Take(record, sizeof *record);
        return true;
    }

    void Take(void* to, size_t size)
    {
        if(bytes_.size() - at_ < size)
            throw SimError("the Cortex-M7 image's events file ends inside a record");
        memcpy(to, bytes_.data() + at_, size);
        at_ += size;
    }

    // Payloads are padded to a multiple of 4 bytes.
    void SkipPadding(size_t payload_size)
    {
        uint8_t padding[3];
        Take(padding, (4 - payload_size % 4) % 4);
    }

  private:
    std::vector<uint8_t> bytes_;
    size_t               at_ = 0;
};

daisy::Pin PinOf(uint8_t id)
{
    return daisy::Pin(static_cast<daisy::GPIOPort>(id / 16), id % 16);
}

host::RunEnded::Why WhyOf(uint8_t reason)
{
    switch(reason)
    {
        case m7world::kReset: return host::RunEnded::Why::Reset;
        case m7world::kBootloaderReset: return host::RunEnded::Why::BootloaderReset;
        default: return host::RunEnded::Why::StopTime;
    }
}

void ReplayFlash(EventReader& reader, const m7world::Record& record)
{
    m7world::FlashRange range;
    reader.Take(&range, sizeof range);
    host::QspiFlash& flash = host::QspiFlash::Get();
    if(record.kind == m7world::kFlashErase)
        return flash.EraseSectors(range.offset, range.size);
    std::vector<uint8_t> data(range.size);
    reader.Take(data.data(), data.size());
    reader.SkipPadding(sizeof range + data.size());
    flash.Program(range.offset, data.data(), range.size);
}

// Applies one record; true for the record that ends the run.
bool Replay(EventReader& reader, const m7world::Record& r, M7Run& run)
{
    host::Display& display = host::Display::Get();
    switch(r.kind)
    {
        case m7world::kDacInit: host::Dac::Get().Init(r.a & 1, r.a & 2, r.b != 0); break;
        case m7world::kDacWrite: host::Dac::Get().Write(r.a, r.b, r.frame); break;
        case m7world::kGpioInit:
            host::Gpio::Get().Init(PinOf(r.a), static_cast<daisy::GPIO::Mode>(r.b & 0xff),
                                   static_cast<daisy::GPIO::Pull>(r.b >> 8));
            break;
        case m7world::kGpioWrite: host::Gpio::Get().Write(PinOf(r.a), r.b != 0, r.frame); break;
        case m7world::kLcdInit: display.Init(r.a != 0, r.b != 0); break;
        case m7world::kLcdClear: display.Clear(); break;
        case m7world::kLcdCursor: display.SetAddress(r.a, static_cast<uint8_t>(r.b)); break;
        case m7world::kLcdChar: display.Write(static_cast<char>(r.a)); break;
        case m7world::kPicture: display.RecordPicture(r.frame); break;
        case m7world::kFlashErase:
        case m7world::kFlashProgram: ReplayFlash(reader, r); break;
        case m7world::kBlockFigures: reader.Take(&run.blocks, sizeof run.blocks); break;
        case m7world::kRunEnd:
            run.ended = {WhyOf(r.a), r.frame};
            return true;
        default: throw SimError("the Cortex-M7 image's events file holds an unknown record");
    }
    return false;
}

void ReplayAudio(const std::vector<uint8_t>& bytes)
{
    constexpr size_t kFloats     = 2 * host::kBlockFrames;
    constexpr size_t kBlockBytes = sizeof(uint32_t) + kFloats * sizeof(float);
    float            samples[kFloats];
    for(size_t at = 0; at + kBlockBytes <= bytes.size(); at += kBlockBytes)
    {
        uint32_t first_frame;
        memcpy(&first_frame, bytes.data() + at, sizeof first_frame);
        memcpy(samples, bytes.data() + at + sizeof first_frame, sizeof samples);
        host::Audio::Get().Replay(samples, first_frame);
    }
}
}  // namespace

M7Run ReplayM7Outputs(const std::string& directory)
{
    M7Run       run{{host::RunEnded::Why::StopTime, 0}, {}};
    EventReader reader(ReadFileBytes(directory + "/" + m7world::kEventsFile));
    m7world::Record record;
    bool            ended = false;
    while(!ended && reader.Next(&record))
        ended = Replay(reader, record, run);
    if(!ended)
        throw SimError("the Cortex-M7 image ended without saying how (its events file is incomplete)");
    ReplayAudio(ReadFileBytes(directory + "/" + m7world::kAudioOutFile));
    return run;
}
}  // namespace huxsim
