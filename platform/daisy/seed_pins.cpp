// The Daisy Seed's header pin table, the same on every target.
#include "daisy_seed_board.h"

namespace daisy
{
namespace
{
constexpr uint8_t kHeaderPins = 31;

// Header pin (index) to MCU pin.
constexpr Pin kSeedPins[kHeaderPins] = {
    seed::D0,  seed::D1,  seed::D2,  seed::D3,  seed::D4,  seed::D5,  seed::D6,  seed::D7,
    seed::D8,  seed::D9,  seed::D10, seed::D11, seed::D12, seed::D13, seed::D14, seed::D15,
    seed::D16, seed::D17, seed::D18, seed::D19, seed::D20, seed::D21, seed::D22, seed::D23,
    seed::D24, seed::D25, seed::D26, seed::D27, seed::D28, seed::D29, seed::D30,
};
}  // namespace

Pin DaisySeed::GetPin(uint8_t pin_idx)
{
    if(pin_idx >= kHeaderPins)
        return Pin();
    return kSeedPins[pin_idx];
}
}  // namespace daisy
