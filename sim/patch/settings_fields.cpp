// The field table of the settings record. Offsets, element types and shapes come
// from the record's declaration itself (offsetof, decltype), and compile-time checks
// make sure the table covers every byte that is not padding, so the table cannot
// drift from the stored format.
#include "patch/settings_fields.h"

#include <type_traits>

#include "main.h"

namespace huxsim
{
namespace
{
template <typename Member>
constexpr FieldType TypeOf()
{
    using Element = std::remove_all_extents_t<Member>;
    static_assert(
        std::is_same_v<
            Element,
            uint8_t> || std::is_same_v<Element, bool> || std::is_same_v<Element, float> || std::is_same_v<Element, int32_t> || std::is_same_v<Element, uint32_t>,
        "a settings field of a type the patch format does not know");
    if constexpr(std::is_same_v<Element, bool>)
        return FieldType::Bool;
    else if constexpr(std::is_same_v<Element, float>)
        return FieldType::Float;
    else if constexpr(std::is_same_v<Element, int32_t>)
        return FieldType::Int32;
    else if constexpr(std::is_same_v<Element, uint32_t>)
        return FieldType::UInt32;
    else
        return FieldType::Byte;
}

template <typename Member>
constexpr size_t RowsOf()
{
    return std::rank_v<Member> == 2 ? std::extent_v<Member, 0> : 1;
}

template <typename Member>
constexpr SettingsField Field(std::string_view name, size_t offset, double default_value)
{
    return SettingsField{name,
                         offset,
                         TypeOf<Member>(),
                         RowsOf<Member>(),
                         sizeof(Member) / sizeof(std::remove_all_extents_t<Member>),
                         default_value,
                         std::rank_v<Member> > 0};
}

// offsetof and decltype need the member's name, which only a macro can pass on.
#define HUX_SETTINGS_FIELD(member, default_value) \
    Field<decltype(HuxFXSettings::member)>(#member, offsetof(HuxFXSettings, member), (default_value))

// The sequence steps start at note 36; their values are that note through mtoval,
// computed in single precision as the firmware does.
constexpr float kNote36Value = 36.0f * 0.0833f / 3.3f;

constexpr std::array<SettingsField, kFieldCount> kFields = {{
    HUX_SETTINGS_FIELD(settingsVersion, kSettingsVersion),
    HUX_SETTINGS_FIELD(inputChannel, 0),
    HUX_SETTINGS_FIELD(gainInputL, 1.0),
    HUX_SETTINGS_FIELD(gainInputR, 1.0),
    HUX_SETTINGS_FIELD(gainOutputL, 1.0),
    HUX_SETTINGS_FIELD(gainOutputR, 1.0),
    HUX_SETTINGS_FIELD(oscOn, 0),
    HUX_SETTINGS_FIELD(oscFreq, 440.0),
    HUX_SETTINGS_FIELD(oscDetune, 0.0),
    HUX_SETTINGS_FIELD(oscFreqMod, 0),
    HUX_SETTINGS_FIELD(oscWaveform, 0),
    HUX_SETTINGS_FIELD(oscAmp, 0.2),
    HUX_SETTINGS_FIELD(oscAmpMod, 0),
    HUX_SETTINGS_FIELD(oscDetune2, 0.0),
    HUX_SETTINGS_FIELD(oscDetune2Mod, 0),
    HUX_SETTINGS_FIELD(oscWaveform2, 0),
    HUX_SETTINGS_FIELD(oscAmp2, 0.2),
    HUX_SETTINGS_FIELD(oscAmp2Mod, 0),
    HUX_SETTINGS_FIELD(adsrOn, 0),
    HUX_SETTINGS_FIELD(adsrAttack, 0.01),
    HUX_SETTINGS_FIELD(adsrDecay, 0.01),
    HUX_SETTINGS_FIELD(adsrSustain, 1.0),
    HUX_SETTINGS_FIELD(adsrRelease, 0.1),
    HUX_SETTINGS_FIELD(adsrGateLevel, 0.5),
    HUX_SETTINGS_FIELD(adsrSustainMod, 0),
    HUX_SETTINGS_FIELD(adsrGateMod, 0),
    HUX_SETTINGS_FIELD(filterOn, 0),
    HUX_SETTINGS_FIELD(filterFreq, 1000.0),
    HUX_SETTINGS_FIELD(filterFreqMod, 0),
    HUX_SETTINGS_FIELD(filterRes, 0.0),
    HUX_SETTINGS_FIELD(filterResMod, 0),
    HUX_SETTINGS_FIELD(filterType, 1),
    HUX_SETTINGS_FIELD(decimatorOn, 0),
    HUX_SETTINGS_FIELD(decimatorDownsampleFactor, 0.5),
    HUX_SETTINGS_FIELD(decimatorBitcrushFactor, 0.5),
    HUX_SETTINGS_FIELD(decimatorBitcrushFactorMod, 0),
    HUX_SETTINGS_FIELD(decimatorBitsToCrush, 8),
    HUX_SETTINGS_FIELD(overdriveOn, 0),
    HUX_SETTINGS_FIELD(overdriveGain, 1.0),
    HUX_SETTINGS_FIELD(overdriveGainMod, 0),
    HUX_SETTINGS_FIELD(overdriveDrive, 0.5),
    HUX_SETTINGS_FIELD(overdriveDriveMod, 0),
    HUX_SETTINGS_FIELD(panOn, 0),
    HUX_SETTINGS_FIELD(panPan, 0.5),
    HUX_SETTINGS_FIELD(panPanMod, 0),
    HUX_SETTINGS_FIELD(delayOn, 0),
    HUX_SETTINGS_FIELD(delayDelayL, 0.3),
    HUX_SETTINGS_FIELD(delayDelayR, 0.4),
    HUX_SETTINGS_FIELD(delayDelayMod, 0),
    HUX_SETTINGS_FIELD(delayFeedbackL, 0.3),
    HUX_SETTINGS_FIELD(delayFeedbackR, 0.3),
    HUX_SETTINGS_FIELD(delayFeedbackMod, 0),
    HUX_SETTINGS_FIELD(flangerOn, 0),
    HUX_SETTINGS_FIELD(chorusOn, 0),
    HUX_SETTINGS_FIELD(chorusDelay, 0.5),
    HUX_SETTINGS_FIELD(chorusFeedback, 0.5),
    HUX_SETTINGS_FIELD(chorusLfoDepth, 0.5),
    HUX_SETTINGS_FIELD(chorusLfoFreq, 0.5),
    HUX_SETTINGS_FIELD(chorusPan, 0.5),
    HUX_SETTINGS_FIELD(chorusDry, 0.5),
    HUX_SETTINGS_FIELD(chorusWet, 0.5),
    HUX_SETTINGS_FIELD(reverbOn, 0),
    HUX_SETTINGS_FIELD(reverbFeedback, 0.3),
    HUX_SETTINGS_FIELD(reverbLPFFreq, 8000.0),
    HUX_SETTINGS_FIELD(reverbDry, 0.5),
    HUX_SETTINGS_FIELD(reverbWet, 0.5),
    HUX_SETTINGS_FIELD(slicerOn, 1),
    HUX_SETTINGS_FIELD(slicer_record_samples_max, 24000),
    HUX_SETTINGS_FIELD(slicerRSMMod, 0),
    HUX_SETTINGS_FIELD(slicerRSMModGateLevel, 0.5),
    HUX_SETTINGS_FIELD(slicer_playback_rep_max, 20),
    HUX_SETTINGS_FIELD(slicerPRMMod, 0),
    HUX_SETTINGS_FIELD(slicerPRMModGateLevel, 0.5),
    HUX_SETTINGS_FIELD(slicerTrigMode, 0),
    HUX_SETTINGS_FIELD(smType, 0),
    HUX_SETTINGS_FIELD(smFreq, 100.0),
    HUX_SETTINGS_FIELD(smAmp, 1.0),
    HUX_SETTINGS_FIELD(smOffset, 0.0),
    HUX_SETTINGS_FIELD(smSeqMidi, 36),
    HUX_SETTINGS_FIELD(smSeqVal, kNote36Value),
    HUX_SETTINGS_FIELD(smSeqLen, 1),
    HUX_SETTINGS_FIELD(smSyncMod, 0),
    HUX_SETTINGS_FIELD(smSyncLevel, 0.5),
    HUX_SETTINGS_FIELD(smGateLen, 0.5),
    HUX_SETTINGS_FIELD(lfoFreq, 10.0),
    HUX_SETTINGS_FIELD(lfoAmp, 1.0),
    HUX_SETTINGS_FIELD(lfoWaveform, 0),
    HUX_SETTINGS_FIELD(lfoOffset, 0.5),
    HUX_SETTINGS_FIELD(cvAmp, 1.0),
    HUX_SETTINGS_FIELD(cvOffset, 0.0),
    HUX_SETTINGS_FIELD(egAttack, 0.01),
    HUX_SETTINGS_FIELD(egDecay, 0.01),
    HUX_SETTINGS_FIELD(egSustain, 1.0),
    HUX_SETTINGS_FIELD(egRelease, 0.1),
    HUX_SETTINGS_FIELD(egGateMod, 0),
    HUX_SETTINGS_FIELD(egGateLevel, 0.5),
    HUX_SETTINGS_FIELD(outCV0Mod, 0),
    HUX_SETTINGS_FIELD(outCV1Mod, 0),
    HUX_SETTINGS_FIELD(outGate0Mod, 0),
    HUX_SETTINGS_FIELD(outGate1Mod, 0),
    HUX_SETTINGS_FIELD(outGate0Level, 0.0),
    HUX_SETTINGS_FIELD(outGate1Level, 0.0),
}};
#undef HUX_SETTINGS_FIELD

constexpr size_t AlignUp(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

constexpr size_t EndOf(const SettingsField& field)
{
    return field.offset + field.count * ElementSize(field.type);
}

// Each field starts exactly where the previous one ends, rounded up to its own
// alignment: a field left out of the table shows up as a gap that no padding explains.
constexpr bool FieldsFollowEachOther()
{
    size_t end = 0;
    for(const SettingsField& field : kFields)
    {
        if(field.offset != AlignUp(end, ElementSize(field.type)))
            return false;
        end = EndOf(field);
    }
    return AlignUp(end, 4) == kRecordSize;
}

// A left-out byte field in front of a 4-aligned field still looks like padding, so
// the padding of the stored format is counted as well.
constexpr size_t PadBytesOfTable()
{
    size_t field_bytes = 0;
    for(const SettingsField& field : kFields)
        field_bytes += field.count * ElementSize(field.type);
    return kRecordSize - field_bytes;
}

static_assert(sizeof(HuxFXSettings) == kRecordSize, "the record is the stored 692 bytes");
static_assert(FieldsFollowEachOther(), "the field table has a gap or is out of order");
static_assert(PadBytesOfTable() == kPadBytes, "the field table misses a field");
static_assert(kFields.front().name == "settingsVersion" && kFields.front().offset == 0,
              "the version comes first");
}  // namespace

const std::array<SettingsField, kFieldCount>& SettingsFields()
{
    return kFields;
}

const SettingsField* FieldAt(size_t offset)
{
    // Byte by byte, once: the codec asks for every byte of the record.
    static const std::array<const SettingsField*, kRecordSize> kOwners = [] {
        std::array<const SettingsField*, kRecordSize> owners{};
        for(const SettingsField& field : kFields)
            for(size_t byte = field.offset; byte < EndOf(field); ++byte)
                owners[byte] = &field;
        return owners;
    }();
    return offset < kRecordSize ? kOwners[offset] : nullptr;
}
}  // namespace huxsim
