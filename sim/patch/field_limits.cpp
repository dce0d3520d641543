// The panel's limits of every settings field. They are the limits of the front
// panel's editing code: a number stops at them, a choice steps through its names,
// and where the panel tests before it steps (the gains, the delay times) one step
// past the limit is reachable too. Frequencies end at half the 48 kHz sample rate,
// the modulators' rates at a tenth of that.
#include "patch/field_limits.h"

#include <ctype.h>

#include <algorithm>
#include <map>

namespace huxsim
{
namespace
{
constexpr double kNyquist = 24000.0;
constexpr double kRate    = kNyquist / 10.0;

// The panel's tables (modSourceNames, oscWaveNames, smTypeNames), and the letters its
// main and filter pages draw for the input routing and the filter type.
const ChoiceNames kSources = {
    "modulation source", 0, {"--", "L0", "L1", "L2", "C0", "C1", "G0", "G1", "P0", "P1", "MP",
                             "MV", "S0", "S1", "S2", "T0", "T1", "T2", "AU", "E0", "E1"}};
const ChoiceNames kWaveforms = {"waveform", 0, {"SIN", "TRI", "SAW", "RAM", "SQU", "TRP", "SAP", "SQP"}};
const ChoiceNames kSmTypes   = {"stepped-modulator type", 0, {"NOI", "CRA", "INT", "CHA", "SEQ"}};
const ChoiceNames kFilters   = {"filter type", 1, {"L", "H", "B"}};
const ChoiceNames kRoutings  = {"input routing", 0, {"S", "L", "R", "M"}};

FieldLimits Range(double low, double high)
{
    return {low, high, nullptr};
}

FieldLimits Choice(const ChoiceNames& names)
{
    return {static_cast<double>(names.first), static_cast<double>(names.first + names.names.size() - 1),
            &names};
}

const std::map<std::string_view, FieldLimits>& Table()
{
    static const std::map<std::string_view, FieldLimits> kTable = {
        {"settingsVersion", Range(kSettingsVersion, kSettingsVersion)},
        {"inputChannel", Choice(kRoutings)},
        // Up while below 5.0 and Down while above 0 step by 0.1.
        {"gainInputL", Range(-0.1, 5.1)},
        {"gainInputR", Range(-0.1, 5.1)},
        {"gainOutputL", Range(-0.1, 5.1)},
        {"gainOutputR", Range(-0.1, 5.1)},
        {"oscFreq", Range(1.0, kNyquist)},
        {"oscDetune", Range(0.0, kNyquist)},
        {"oscWaveform", Choice(kWaveforms)},
        {"oscAmp", Range(0.0, 0.99)},
        {"oscDetune2", Range(0.0, kNyquist)},
        {"oscWaveform2", Choice(kWaveforms)},
        {"oscAmp2", Range(0.0, 0.99)},
        {"adsrAttack", Range(0.0, 9.0)},
        {"adsrDecay", Range(0.0, 9.0)},
        {"adsrSustain", Range(0.0, 0.99)},
        {"adsrRelease", Range(0.0, 9.99)},
        {"adsrGateLevel", Range(0.0, 0.99)},
        {"filterFreq", Range(0.0, kNyquist)},
        {"filterRes", Range(0.0, 0.99)},
        {"filterType", Choice(kFilters)},
        {"decimatorDownsampleFactor", Range(0.0, 0.99)},
        {"decimatorBitcrushFactor", Range(0.0, 0.99)},
        {"decimatorBitsToCrush", Range(0, 16)},
        {"overdriveGain", Range(0.0, 2.0)},
        {"overdriveDrive", Range(0.0, 1.0)},
        {"panPan", Range(0.0, 0.99)},
        // Up while below 2.0 and Down while at 0.1 or more step by 0.1.
        {"delayDelayL", Range(0.0, 2.1)},
        {"delayDelayR", Range(0.0, 2.1)},
        {"delayFeedbackL", Range(0.0, 0.99)},
        {"delayFeedbackR", Range(0.0, 0.99)},
        {"chorusDelay", Range(0.0, 0.99)},
        {"chorusFeedback", Range(0.0, 0.99)},
        {"chorusLfoDepth", Range(0.0, 0.99)},
        {"chorusLfoFreq", Range(0.0, 10000.0)},
        // No page edits the chorus placement; it is a share of the stereo field.
        {"chorusPan", Range(0.0, 1.0)},
        {"chorusDry", Range(0.0, 0.99)},
        {"chorusWet", Range(0.0, 0.99)},
        {"reverbFeedback", Range(0.0, 0.99)},
        {"reverbLPFFreq", Range(0.0, kNyquist)},
        {"reverbDry", Range(0.0, 0.99)},
        {"reverbWet", Range(0.0, 0.99)},
        {"slicer_record_samples_max", Range(1, 479999)},
        {"slicerRSMModGateLevel", Range(0.0, 0.99)},
        {"slicer_playback_rep_max", Range(1, 998)},
        {"slicerPRMModGateLevel", Range(0.0, 0.99)},
        {"smType", Choice(kSmTypes)},
        {"smFreq", Range(0.0, kRate)},
        {"smAmp", Range(0.0, 9.99)},
        {"smOffset", Range(0.0, 0.99)},
        {"smSeqMidi", Range(0, 127)},
        {"smSeqVal", Range(0.0, 4.0)},
        {"smSeqLen", Range(1, 16)},
        {"smSyncLevel", Range(0.0, 1.0)},
        {"smGateLen", Range(0.0, 0.99)},
        {"lfoFreq", Range(0.0, kRate)},
        {"lfoAmp", Range(0.0, 9.99)},
        {"lfoWaveform", Choice(kWaveforms)},
        {"lfoOffset", Range(0.0, 0.99)},
        {"cvAmp", Range(0.0, 9.99)},
        {"cvOffset", Range(-0.99, 0.99)},
        {"egAttack", Range(0.0, 9.0)},
        {"egDecay", Range(0.0, 9.0)},
        {"egSustain", Range(0.0, 0.99)},
        {"egRelease", Range(0.0, 9.99)},
        {"egGateLevel", Range(0.0, 0.99)},
        {"outGate0Level", Range(0.0, 0.99)},
        {"outGate1Level", Range(0.0, 0.99)},
    };
    return kTable;
}

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return toupper(x) == toupper(y);
           });
}
}  // namespace

std::optional<FieldLimits> LimitsOf(const SettingsField& field)
{
    // The unit has no flanger: no page switches it on, and the firmware refuses to
    // load a record with it set.
    if(field.name == "flangerOn")
        return Range(0, 0);
    if(field.type == FieldType::Bool)
        return Range(0, 1);
    // Every modulation-source selector is named for what it modulates, "...Mod".
    if(EndsWith(field.name, "Mod"))
        return Choice(kSources);
    const auto found = Table().find(field.name);
    if(found == Table().end())
        return std::nullopt;
    // The power-on value is one the unit holds, whether or not a button reaches it
    // (sustain levels start at 1.0, one step above what Up stops at).
    FieldLimits limits = found->second;
    limits.low         = std::min(limits.low, field.default_value);
    limits.high        = std::max(limits.high, field.default_value);
    return limits;
}

std::optional<std::string_view> ChoiceName(const ChoiceNames& choice, int64_t value)
{
    if(value < choice.first || value >= choice.first + static_cast<int64_t>(choice.names.size()))
        return std::nullopt;
    return choice.names[static_cast<size_t>(value - choice.first)];
}

std::optional<int> ChoiceValue(const ChoiceNames& choice, std::string_view name)
{
    for(size_t i = 0; i < choice.names.size(); ++i)
        if(SameLetters(choice.names[i], name))
            return choice.first + static_cast<int>(i);
    return std::nullopt;
}

std::string NameList(const ChoiceNames& choice)
{
    std::string list;
    for(std::string_view name : choice.names)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

const ChoiceNames& ModulationSourceNames()
{
    return kSources;
}

const ChoiceNames& WaveformNames()
{
    return kWaveforms;
}

const ChoiceNames& SteppedModulatorTypeNames()
{
    return kSmTypes;
}
}  // namespace huxsim
