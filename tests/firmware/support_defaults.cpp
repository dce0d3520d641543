/*
 * Builds a byte image of the expected settings record and gives the helpers to compare it with the
 * live one. One table serves both directions: DefaultSettingsImage walks it to turn values into
 * bytes, and FieldAt walks it to turn a byte offset back into a field name. The image and the
 * result of SettingsBytes can go to FirstDifference, and an index it returns to FieldAt. The
 * offsets are literal numbers, so a change to the record's layout needs a matching change to the
 * rows.
 */
#include "support_defaults.h"

#include <string.h>

#include "main.h"

namespace engine_test
{
namespace
{
// Selects both the stride of a row's elements (WidthOf) and the way its value is encoded (Put), so
// a new type needs a case in each.
enum class Type
{
    U8,
    Bool,
    F32,
    U32,
    I32,
};

struct DefaultRow
{
    const char* field;
    // In bytes from the start of the record, for the first element. Rows must not overlap: the
    // image would keep the later row's bytes, while FieldAt would name the earlier row.
    size_t      offset;
    Type        type;
    // A double holds each 32-bit integer exactly, so one column serves all the types; Put narrows
    // it to the stored type.
    double      value;
    size_t      count;  // elements of an array, all with the same default
};

// The Default column of the record. The five fields nothing writes at start
// (filterResMod, delayDelayMod, delayFeedbackMod, outGate0Level, outGate1Level) are
// listed with their zero so that the table reads as the whole record.
const DefaultRow kDefaults[] = {
    {"settingsVersion", 0, Type::U8, 3, 1},
    {"inputChannel", 1, Type::U8, 0, 1},
    {"gainInputL", 4, Type::F32, 1.0, 1},
    {"gainInputR", 8, Type::F32, 1.0, 1},
    {"gainOutputL", 12, Type::F32, 1.0, 1},
    {"gainOutputR", 16, Type::F32, 1.0, 1},
    {"oscOn", 20, Type::Bool, 0, 1},
    {"oscFreq", 24, Type::F32, 440.0, 1},
    {"oscDetune", 28, Type::F32, 0.0, 1},
    {"oscFreqMod", 32, Type::U8, 0, 1},
    {"oscWaveform", 33, Type::U8, 0, 1},
    {"oscAmp", 36, Type::F32, 0.2, 1},
    {"oscAmpMod", 40, Type::U8, 0, 1},
    {"oscDetune2", 44, Type::F32, 0.0, 1},
    {"oscDetune2Mod", 48, Type::U8, 0, 1},
    {"oscWaveform2", 49, Type::U8, 0, 1},
    {"oscAmp2", 52, Type::F32, 0.2, 1},
    {"oscAmp2Mod", 56, Type::U8, 0, 1},
    {"adsrOn", 57, Type::Bool, 0, 1},
    {"adsrAttack", 60, Type::F32, 0.01, 1},
    {"adsrDecay", 64, Type::F32, 0.01, 1},
    {"adsrSustain", 68, Type::F32, 1.0, 1},
    {"adsrRelease", 72, Type::F32, 0.1, 1},
    {"adsrGateLevel", 76, Type::F32, 0.5, 1},
    {"adsrSustainMod", 80, Type::U8, 0, 1},
    {"adsrGateMod", 81, Type::U8, 0, 1},
    {"filterOn", 82, Type::Bool, 0, 1},
    {"filterFreq", 84, Type::F32, 1000.0, 1},
    {"filterFreqMod", 88, Type::U8, 0, 1},
    {"filterRes", 92, Type::F32, 0.0, 1},
    {"filterResMod", 96, Type::U8, 0, 1},
    {"filterType", 97, Type::U8, 1, 1},
    {"decimatorOn", 98, Type::Bool, 0, 1},
    {"decimatorDownsampleFactor", 100, Type::F32, 0.5, 1},
    {"decimatorBitcrushFactor", 104, Type::F32, 0.5, 1},
    {"decimatorBitcrushFactorMod", 108, Type::U8, 0, 1},
    {"decimatorBitsToCrush", 112, Type::I32, 8, 1},
    {"overdriveOn", 116, Type::Bool, 0, 1},
    {"overdriveGain", 120, Type::F32, 1.0, 1},
    {"overdriveGainMod", 124, Type::U8, 0, 1},
    {"overdriveDrive", 128, Type::F32, 0.5, 1},
    {"overdriveDriveMod", 132, Type::U8, 0, 1},
    {"panOn", 133, Type::Bool, 0, 1},
    {"panPan", 136, Type::F32, 0.5, 1},
    {"panPanMod", 140, Type::U8, 0, 1},
    {"delayOn", 141, Type::Bool, 0, 1},
    {"delayDelayL", 144, Type::F32, 0.3, 1},
    {"delayDelayR", 148, Type::F32, 0.4, 1},
    {"delayDelayMod", 152, Type::U8, 0, 1},
    {"delayFeedbackL", 156, Type::F32, 0.3, 1},
    {"delayFeedbackR", 160, Type::F32, 0.3, 1},
    {"delayFeedbackMod", 164, Type::U8, 0, 1},
    {"flangerOn", 165, Type::Bool, 0, 1},
    {"chorusOn", 166, Type::Bool, 0, 1},
    {"chorusDelay", 168, Type::F32, 0.5, 1},
    {"chorusFeedback", 172, Type::F32, 0.5, 1},
    {"chorusLfoDepth", 176, Type::F32, 0.5, 1},
    {"chorusLfoFreq", 180, Type::F32, 0.5, 1},
    {"chorusPan", 184, Type::F32, 0.5, 1},
    {"chorusDry", 188, Type::F32, 0.5, 1},
    {"chorusWet", 192, Type::F32, 0.5, 1},
    {"reverbOn", 196, Type::Bool, 0, 1},
    {"reverbFeedback", 200, Type::F32, 0.3, 1},
    {"reverbLPFFreq", 204, Type::F32, 8000.0, 1},
    {"reverbDry", 208, Type::F32, 0.5, 1},
    {"reverbWet", 212, Type::F32, 0.5, 1},
    {"slicerOn", 216, Type::Bool, 1, 1},
    {"slicer_record_samples_max", 220, Type::U32, 24000, 1},
    {"slicerRSMMod", 224, Type::U8, 0, 1},
    {"slicerRSMModGateLevel", 228, Type::F32, 0.5, 1},
    {"slicer_playback_rep_max", 232, Type::U32, 20, 1},
    {"slicerPRMMod", 236, Type::U8, 0, 1},
    {"slicerPRMModGateLevel", 240, Type::F32, 0.5, 1},
    {"slicerTrigMode", 244, Type::Bool, 0, 1},
    {"smType", 245, Type::U8, 0, 3},
    {"smFreq", 248, Type::F32, 100.0, 3},
    {"smAmp", 260, Type::F32, 1.0, 3},
    {"smOffset", 272, Type::F32, 0.0, 3},
    {"smSeqMidi", 284, Type::U8, 36, 48},
    // Note 36 at 1 V/oct on a 3.3 V scale: 36 x 0.0833 / 3.3.
    {"smSeqVal", 332, Type::F32, 0.9087273, 48},
    {"smSeqLen", 524, Type::U8, 1, 3},
    {"smSyncMod", 527, Type::U8, 0, 3},
    {"smSyncLevel", 532, Type::F32, 0.5, 3},
    {"smGateLen", 544, Type::F32, 0.5, 1},
    {"lfoFreq", 548, Type::F32, 10.0, 3},
    {"lfoAmp", 560, Type::F32, 1.0, 3},
    {"lfoWaveform", 572, Type::U8, 0, 3},
    {"lfoOffset", 576, Type::F32, 0.5, 3},
    {"cvAmp", 588, Type::F32, 1.0, 6},
    {"cvOffset", 612, Type::F32, 0.0, 6},
    {"egAttack", 636, Type::F32, 0.01, 2},
    {"egDecay", 644, Type::F32, 0.01, 2},
    {"egSustain", 652, Type::F32, 1.0, 2},
    {"egRelease", 660, Type::F32, 0.1, 2},
    {"egGateMod", 668, Type::U8, 0, 2},
    {"egGateLevel", 672, Type::F32, 0.5, 2},
    {"outCV0Mod", 680, Type::U8, 0, 1},
    {"outCV1Mod", 681, Type::U8, 0, 1},
    {"outGate0Mod", 682, Type::U8, 0, 1},
    {"outGate1Mod", 683, Type::U8, 0, 1},
    {"outGate0Level", 684, Type::F32, 0.0, 1},
    {"outGate1Level", 688, Type::F32, 0.0, 1},
};

// Also the distance between array elements: the 48 floats of smSeqVal start at 332 and take 48 x 4
// = 192 bytes, ending at 524, where smSeqLen begins.
size_t WidthOf(Type type)
{
    return type == Type::U8 || type == Type::Bool ? 1 : 4;
}

// Little-endian, as the record is stored; the host is little-endian too.
void Put(std::vector<uint8_t>& image, size_t offset, Type type, double value)
{
    // Nothing here checks the offset, so the caller's image must reach past the last byte written.
    // The value must fit the type as well, since converting one out of range is undefined.
    switch(type)
    {
        case Type::U8:
        case Type::Bool: image[offset] = (uint8_t)value; break;
        case Type::F32:
        {
            // Rounded to float before the copy, so 0.2 gives the same bytes as 0.2f; the images
            // are compared byte by byte, with no tolerance. memcpy is used because an offset into
            // a byte vector promises no alignment for a float.
            const float f = (float)value;
            memcpy(&image[offset], &f, 4);
            break;
        }
        case Type::U32:
        {
            // For example 24000 is 0x5DC0, stored as the bytes C0 5D 00 00.
            const uint32_t u = (uint32_t)value;
            memcpy(&image[offset], &u, 4);
            break;
        }
        case Type::I32:
        {
            const int32_t i = (int32_t)value;
            memcpy(&image[offset], &i, 4);
            break;
        }
    }
}
}  // namespace

std::vector<uint8_t> DefaultSettingsImage()
{
    std::vector<uint8_t> image(sizeof(HuxFXSettings), 0);
    // The image starts as zeros, so bytes no row covers, such as 2 and 3 before gainInputL, stay
    // zero. The last row ends at 688 + 4 = 692, which the record's size must reach.
    for(const DefaultRow& row : kDefaults)
        for(size_t k = 0; k < row.count; k++)
            Put(image, row.offset + k * WidthOf(row.type), row.type, row.value);
    return image;
}

std::string FieldAt(size_t offset)
{
    for(const DefaultRow& row : kDefaults)
    {
        const size_t width = WidthOf(row.type);
        // The end is exclusive. Offset 340 falls in smSeqVal, and (340 - 332) / 4 = 2 gives
        // "smSeqVal[2]"; offset 530 lies past the three bytes of smSyncMod and before smSyncLevel
        // at 532, so it is "pad".
        if(offset >= row.offset && offset < row.offset + row.count * width)
        {
            std::string name = row.field;
            if(row.count > 1)
                name += "[" + std::to_string((offset - row.offset) / width) + "]";
            return name;
        }
    }
    return "pad";
}

long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for(size_t i = 0; i < n; i++)
        if(a[i] != b[i])
            return (long)i;
    // When one image is a prefix of the other, the shorter length counts as the difference: 690
    // against 692 equal bytes gives 690. Two empty images give -1.
    return a.size() == b.size() ? -1 : (long)n;
}

std::vector<uint8_t> SettingsBytes()
{
    // Copies the whole object, padding included, so the result is a snapshot that later writes to
    // fxSettings don't alter. Padding matches the expected image only if it was zeroed beforehand,
    // as PowerUpEngine does.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&fxSettings);
    return std::vector<uint8_t>(bytes, bytes + sizeof(HuxFXSettings));
}
}  // namespace engine_test
