// The settings record as it must stand after engine setup and the six start-up
// writes, built from a table of (offset, type, value) rows rather than from the
// firmware's own code, so that a wrong default or a stray write shows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace engine_test
{
// The expected 692 bytes: every listed field at its default, everything else
// (pad bytes and the fields that start at zero) zero.
std::vector<uint8_t> DefaultSettingsImage();

// The field a byte of the record belongs to ("pad" between fields), for messages.
std::string FieldAt(size_t offset);

// The first byte where two images differ, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The live record's bytes.
std::vector<uint8_t> SettingsBytes();
}  // namespace engine_test
