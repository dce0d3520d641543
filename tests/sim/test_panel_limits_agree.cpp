// The simulator's table of what the panel can set (which patch files are checked
// against) and the firmware's load check are two tables of the same limits: at each
// of the simulator's limits, of every element of every field, the firmware must load
// the record, and one step beyond it must refuse it.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/qspi_flash.h"
#include "main.h"
#include "patch/field_limits.h"
#include "patch/patch_codec.h"

namespace
{
using huxsim::FieldType;
using huxsim::SettingsField;

// The power-on settings with one element of one field set to `value`, as stored.
huxsim::SettingsImage WithElement(const SettingsField& field, size_t element, double value)
{
    huxsim::SettingsImage image  = huxsim::DefaultImage();
    uint8_t*              target = image.data() + field.offset + element * huxsim::ElementSize(field.type);
    switch(field.type)
    {
        case FieldType::Float:
        {
            const float f = static_cast<float>(value);
            memcpy(target, &f, sizeof f);
            break;
        }
        case FieldType::Int32:
        case FieldType::UInt32:
        {
            const int32_t word = static_cast<int32_t>(value);
            memcpy(target, &word, sizeof word);
            break;
        }
        default: *target = static_cast<uint8_t>(value); break;
    }
    return image;
}

// What the firmware's load says of a record left as the bare record at the start of
// the flash.
HuxFlashResult Load(const huxsim::SettingsImage& image)
{
    sysSampleRate = 48000.0f;
    host::QspiFlash::Get().EraseAll();
    host::QspiFlash::Get().Load(0, std::vector<uint8_t>(image.begin(), image.end()));
    host::QspiFlash::Get().RefreshWindow();
    UtilFlashLoad();
    return sysFlashResult;
}

// The next value past `limit` the field can hold, or NaN when it holds none (a byte
// at 0 or 255).
double Beyond(const SettingsField& field, double limit, double direction)
{
    if(field.type == FieldType::Float)
        return std::nextafter(static_cast<float>(limit), static_cast<float>(direction * INFINITY));
    const double next = limit + direction;
    const bool   is_byte = field.type == FieldType::Byte || field.type == FieldType::Bool;
    if(is_byte && (next < 0.0 || next > 255.0))
        return NAN;
    return next;
}
}  // namespace

TEST(PanelLimits, TheFirmwaresLoadTakesWhatPatchFilesMaySetAndNothingBeyond)
{
    sysSampleRate = 48000.0f;
    SetupFX();
    for(const SettingsField& field : huxsim::SettingsFields())
    {
        const auto limits = huxsim::LimitsOf(field);
        ASSERT_TRUE(limits) << field.name;
        for(size_t element = 0; element < field.count; ++element)
        {
            const std::string name = std::string(field.name) + "[" + std::to_string(element) + "]";
            for(double edge : {limits->low, limits->high})
                EXPECT_EQ(Load(WithElement(field, element, edge)), FLASH_DONE) << name << " = " << edge;
            for(const auto& [edge, direction] : {std::pair{limits->low, -1.0}, std::pair{limits->high, 1.0}})
            {
                const double beyond = Beyond(field, edge, direction);
                if(!std::isnan(beyond))
                {
                    EXPECT_EQ(Load(WithElement(field, element, beyond)), FLASH_REFUSED)
                        << name << " = " << beyond;
                }
            }
        }
    }
}
