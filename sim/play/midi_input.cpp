// RtMidi's input: choosing a port, and its callback thread feeding the queue.
#include "play/midi_input.h"

#include <algorithm>
#include <cctype>

#include <RtMidi.h>

#include "play/quiet_stderr.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
std::string Lower(std::string text)
{
    for(char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsNumber(const std::string& text)
{
    return !text.empty()
           && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string PortList(const std::vector<std::string>& names)
{
    std::string list;
    for(size_t k = 0; k < names.size(); ++k)
        list += "  " + std::to_string(k) + ": " + names[k] + "\n";
    return list;
}

// The first MIDI system (ALSA, then JACK on Linux) that has input ports, or the
// first that is there at all. `context` starts the error's message: the flag that asked.
std::unique_ptr<RtMidiIn> OpenMidiSystem(const std::string& context)
{
    QuietStderr               quiet;
    std::vector<RtMidi::Api>  apis;
    std::unique_ptr<RtMidiIn> first;
    std::string               why;
    RtMidi::getCompiledApi(apis);
    for(const RtMidi::Api api : apis)
    {
        try
        {
            auto midi = std::make_unique<RtMidiIn>(api, "huxsim");
            if(midi->getPortCount() > 0)
                return midi;
            if(!first)
                first = std::move(midi);
        }
        catch(const RtMidiError& error)
        {
            why += (why.empty() ? "" : "; ") + error.getMessage();
        }
    }
    if(!first)
        throw SimError(context + "no MIDI system to take input from (" + why + ")");
    return first;
}

std::vector<std::string> PortNames(RtMidiIn& midi)
{
    QuietStderr              quiet;
    std::vector<std::string> names;
    const unsigned int       count = midi.getPortCount();
    for(unsigned int k = 0; k < count; ++k)
        names.push_back(midi.getPortName(k));
    return names;
}
}  // namespace

size_t ChooseMidiPort(const std::vector<std::string>& names, const std::string& wanted)
{
    const std::string flag = "--midi-in " + wanted + ": ";
    if(names.empty())
        throw SimError(flag + "there are no MIDI input ports");
    if(IsNumber(wanted))
    {
        const size_t index = std::stoul(wanted);
        if(index >= names.size())
            throw SimError(flag + "no such port; the ports are\n" + PortList(names));
        return index;
    }
    std::vector<size_t> matches;
    for(size_t k = 0; k < names.size(); ++k)
        if(Lower(names[k]).find(Lower(wanted)) != std::string::npos)
            matches.push_back(k);
    if(matches.size() == 1)
        return matches.front();
    if(matches.empty())
        throw SimError(flag + "no port's name holds it; the ports are\n" + PortList(names));
    std::vector<std::string> matching;
    for(size_t k : matches)
        matching.push_back(names[k]);
    throw SimError(flag + "more than one port's name holds it\n" + PortList(matching));
}

std::string ListMidiInputs()
{
    const std::unique_ptr<RtMidiIn> midi  = OpenMidiSystem("--list-midi: ");
    const std::vector<std::string>  names = PortNames(*midi);
    return names.empty() ? std::string("no MIDI input ports\n") : PortList(names);
}

MidiInput::MidiInput(const std::string& wanted, SpscQueue<MidiMessage>& messages)
    : messages_(messages), port_(OpenMidiSystem("--midi-in " + wanted + ": "))
{
    const std::vector<std::string> names = PortNames(*port_);
    const size_t                   index = ChooseMidiPort(names, wanted);
    port_name_                           = names[index];
    QuietStderr quiet;
    try
    {
        port_->setCallback(&MidiInput::Arrived, this);
        port_->ignoreTypes(true, true, true);
        port_->openPort(static_cast<unsigned int>(index), "huxsim input");
    }
    catch(const RtMidiError& error)
    {
        throw SimError("--midi-in " + wanted + ": cannot open " + port_name_ + " (" + error.getMessage()
                       + ")");
    }
}

MidiInput::~MidiInput() = default;

void MidiInput::Arrived(double, std::vector<unsigned char>* message, void* self)
{
    if(message->empty() || message->size() > 3)
        return;
    MidiMessage arrived{};
    std::copy(message->begin(), message->end(), arrived.bytes);
    arrived.size = static_cast<uint8_t>(message->size());
    static_cast<MidiInput*>(self)->messages_.Push(arrived);
}
}  // namespace huxsim
