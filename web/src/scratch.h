// A byte buffer both sides of the module boundary use to hand over data: JavaScript
// asks for room, writes into the module's memory there, and calls the entry that reads
// it; entries that answer with bytes or text leave them here too.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace web
{
std::vector<uint8_t>& Scratch();
// Leaves `text` in the scratch buffer, NUL-terminated, and returns its address.
const char* AnswerText(const std::string& text);
}  // namespace web
