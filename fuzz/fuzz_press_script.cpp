// The press-script parser on any text: a bad line is a ScriptError naming a line
// of the script, never a crash; an accepted script is a list of presses at finite,
// ordered times, each a press that starts before it ends and after the one before.
#include <stdint.h>

#include <cmath>
#include <string>

#include "formats/press_script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double      start = 0.2;
    huxsim::PressScript script;
    try
    {
        script = huxsim::ParsePressScript(text, start);
    }
    catch(const huxsim::ScriptError& e)
    {
        FUZZ_CHECK(e.line >= 1);
        return 0;
    }
    double previous_end = start;
    for(const huxsim::ScriptPress& p : script.presses)
    {
        FUZZ_CHECK(std::isfinite(p.from_seconds) && std::isfinite(p.until_seconds));
        FUZZ_CHECK(p.from_seconds >= previous_end && p.until_seconds > p.from_seconds);
        previous_end = p.until_seconds;
    }
    FUZZ_CHECK(std::isfinite(script.end_seconds) && script.end_seconds >= previous_end);
    return 0;
}
