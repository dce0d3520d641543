// The display transcript: every picture the 16x2 display showed, with its time, as
// its two rows and the cursor position.
#pragma once

#include <string>
#include <vector>

#include "host/display.h"

namespace huxsim
{
// One picture takes two lines:
//      0.125 s  |SUEESSSLLLCCGGPP|  cursor 0,0
//               |-S--------      |
std::string DisplayTranscript(const std::vector<host::DisplayFrame>& frames);
// A row as a terminal can show it: characters outside printable ASCII as "?".
std::string VisibleRow(const std::string& row);
}  // namespace huxsim
