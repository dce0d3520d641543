// Computes every function of libm_values.h at every argument with the image's C
// library (newlib) and writes the results in order: floats for the single-precision
// functions, doubles for the others.
#include "libm_values.h"

#include "semihosting.h"

using namespace libm_values;

int main()
{
    const int handle = m7::Open(kOutputFile, m7::OpenMode::Write);
    if(handle < 0)
        return 1;
    for(int function = 0; function < kFunctions; ++function)
        for(int i = 0; i < kPoints; ++i)
        {
            const double y = Evaluate(function, Argument(function, i));
            if(function <= kSinf)
            {
                const float yf = static_cast<float>(y);
                m7::Write(handle, &yf, sizeof yf);
            }
            else
                m7::Write(handle, &y, sizeof y);
        }
    m7::Close(handle);
    return 0;
}
