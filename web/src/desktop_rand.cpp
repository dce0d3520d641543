// rand() and srand() as the desktop's C library (glibc) has them, in place of
// emscripten's, so the firmware's random choices (the slicer's lengths and repeats, the
// sequencers' random steps) follow the same sequence in the browser as in huxsim on
// the host, and a render gives the same samples.
//
// glibc's generator is an additive lagged Fibonacci one, r[i] = r[i-3] + r[i-31]
// (mod 2^32), each output the new value shifted right by one; its 31 words of state are
// seeded with 16807-multiplier Lehmer steps and the first 310 outputs are dropped.
#include <stdint.h>
#include <stdlib.h>

namespace
{
constexpr int kLongLag  = 31;
constexpr int kShortLag = 3;
constexpr int kDropped  = 310;

struct AdditiveGenerator
{
    uint32_t state[kLongLag];
    int      front = kShortLag;  // state[front] is r[i-31], the oldest word

    explicit AdditiveGenerator(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed)
    {
        // The words are 32-bit and signed, as in the C library; a product that leaves
        // that range wraps as it does there.
        int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
        state[0]     = static_cast<uint32_t>(word);
        for(int i = 1; i < kLongLag; ++i)
        {
            // 16807 * word mod (2^31 - 1) by Schrage's method.
            const int64_t step = 16807LL * (word % 127773) - 2836LL * (word / 127773);
            word               = static_cast<int32_t>(static_cast<uint32_t>(step));
            if(word < 0)
                word += 2147483647;
            state[i] = static_cast<uint32_t>(word);
        }
        front = kShortLag;
        for(int i = 0; i < kDropped; ++i)
            Next();
    }

    int Next()
    {
        // r[i-3] sits 28 places after the oldest word in the ring.
        const uint32_t sum = state[front] + state[(front + kLongLag - kShortLag) % kLongLag];
        state[front]       = sum;
        front              = (front + 1) % kLongLag;
        return static_cast<int>(sum >> 1);
    }
};

AdditiveGenerator& Generator()
{
    static AdditiveGenerator generator(1);
    return generator;
}
}  // namespace

extern "C" int rand(void)
{
    return Generator().Next();
}

extern "C" void srand(unsigned seed)
{
    Generator().Seed(seed);
}
