// The error every part of the simulator reports with: a message that names the bad
// flag, file, line or field, printed once by the program and ending it non-zero.
#pragma once

#include <stdexcept>

namespace huxsim
{
class SimError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};
}  // namespace huxsim
