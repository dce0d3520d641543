// The settings record as a table of its fields (name, offset, type, shape, default),
// the one place patch files take their keys from; checked against the record itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string_view>

namespace huxsim
{
enum class FieldType
{
    Byte,    // uint8_t: plain bytes and mod-source numbers
    Bool,    // one byte, 0 or 1
    Float,   // IEEE 754 single precision
    Int32,   // int
    UInt32,  // the slicer's two counts
};

struct SettingsField
{
    std::string_view name;
    size_t           offset;
    FieldType        type;
    size_t           rows;           // 1, or the first dimension of a two-dimensional array
    size_t           count;          // elements in all (1 for a scalar)
    double           default_value;  // every element's value after power-on
    bool             is_array;
};

constexpr size_t  kRecordSize      = 692;
constexpr uint8_t kSettingsVersion = 3;
constexpr size_t  kFieldCount      = 102;
// Bytes of the record that belong to no field (alignment padding).
constexpr size_t kPadBytes = 53;

constexpr size_t ElementSize(FieldType type)
{
    return type == FieldType::Byte || type == FieldType::Bool ? 1 : 4;
}

// Every field of the record, in offset order.
const std::array<SettingsField, kFieldCount>& SettingsFields();

// The field holding record byte `offset`, or nullptr for a pad byte.
const SettingsField* FieldAt(size_t offset);
}  // namespace huxsim
