// Choosing the MIDI input port that --midi-in names, by number or by part of a name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/midi_input.h"
#include "cli/sim_error.h"

using huxsim::ChooseMidiPort;

namespace
{
const std::vector<std::string> kPorts = {"Midi Through:Midi Through Port-0 14:0",
                                         "Keystation 49 MK3:MIDI 1 20:0", "Keystation 88:MIDI 1 24:0"};

struct PortCase
{
    const char* name;
    const char* wanted;
    int         port;     // -1: an error
    const char* message;  // a part of the error
};

void PrintTo(const PortCase& c, std::ostream* os)
{
    *os << c.name;
}

const PortCase kCases[] = {
    {"ByNumber", "2", 2, ""},
    {"ByPartOfTheName", "MK3", 1, ""},
    {"NameInAnyCase", "midi through", 0, ""},
    {"NumberOutOfRange", "3", -1, "--midi-in 3: no such port"},
    {"NameNoPortHolds", "launchpad", -1, "--midi-in launchpad: no port's name holds it"},
    {"NameSeveralPortsHold", "keystation", -1, "more than one port"},
};

class MidiPortChoice : public testing::TestWithParam<PortCase>
{};
}  // namespace

TEST_P(MidiPortChoice, NamesOnePortOrSaysWhyNot)
{
    const PortCase& c = GetParam();
    if(c.port >= 0)
    {
        EXPECT_EQ(ChooseMidiPort(kPorts, c.wanted), static_cast<size_t>(c.port));
        return;
    }
    try
    {
        ChooseMidiPort(kPorts, c.wanted);
        ADD_FAILURE() << "no error";
    }
    catch(const huxsim::SimError& error)
    {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        // The ports are listed, so the person can pick one.
        EXPECT_NE(std::string(error.what()).find("Keystation"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Play, MidiPortChoice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PortCase>& info) { return info.param.name; });

TEST(MidiPortChoice, NoPortsAtAllIsAnError)
{
    EXPECT_THROW(ChooseMidiPort({}, "0"), huxsim::SimError);
}
