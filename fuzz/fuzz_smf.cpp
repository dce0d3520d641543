// The standard MIDI file reader on any bytes: a damaged file is a SmfError, never a
// crash or another exception; what it accepts is a list of channel messages in time
// order, each complete, at finite times from zero on.
#include <stdint.h>

#include <cmath>
#include <vector>

#include "formats/smf_reader.h"
#include "fuzz_check.h"

namespace
{
size_t DataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<huxsim::TimedMidiMessage> messages;
    try
    {
        messages = huxsim::ReadStandardMidiFile(std::vector<uint8_t>(data, data + size));
    }
    catch(const huxsim::SmfError&)
    {
        return 0;
    }
    double previous = 0.0;
    for(const huxsim::TimedMidiMessage& m : messages)
    {
        FUZZ_CHECK(std::isfinite(m.seconds) && m.seconds >= previous);
        previous = m.seconds;
        FUZZ_CHECK(!m.bytes.empty());
        const uint8_t status = m.bytes[0];
        FUZZ_CHECK(status >= 0x80 && status < 0xF0);
        FUZZ_CHECK(m.bytes.size() == 1 + DataBytes(status));
        for(size_t i = 1; i < m.bytes.size(); i++)
            FUZZ_CHECK(m.bytes[i] < 0x80);
    }
    return 0;
}
