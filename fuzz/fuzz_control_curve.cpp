// The control-input readers on any text: a constant ("C0=1.2V") and a curve file of
// "SECONDS LEVEL" lines. Bad input is a SimError, never a crash; what is accepted
// is an input 0-5 whose points are finite levels within full scale, in time order.
#include <stdint.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "cli/sim_error.h"
#include "fuzz_check.h"
#include "world/control_inputs.h"

namespace
{
void CheckInput(const huxsim::ControlInput& input)
{
    FUZZ_CHECK(input.index >= 0 && input.index < 6);
    FUZZ_CHECK(!input.points.empty());
    double previous = -INFINITY;
    for(const huxsim::ControlPoint& p : input.points)
    {
        FUZZ_CHECK(std::isfinite(p.seconds) && p.seconds >= previous);
        FUZZ_CHECK(std::isfinite(p.fraction) && p.fraction >= 0.0f && p.fraction <= 1.0f);
        previous = p.seconds;
    }
}

// The curve reader takes a file name, so the text goes through one scratch file
// that this process keeps for all its runs.
const std::string& CurvePath()
{
    static const std::string path = "/tmp/hux-fuzz-curve-" + std::to_string(getpid()) + ".txt";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        CheckInput(huxsim::ParseControlConstant(text));
    }
    catch(const huxsim::SimError&)
    {
    }

    FILE* file = fopen(CurvePath().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    fwrite(data, 1, size, file);
    fclose(file);
    try
    {
        CheckInput(huxsim::LoadControlCurve("G0=" + CurvePath()));
    }
    catch(const huxsim::SimError&)
    {
    }
    return 0;
}
