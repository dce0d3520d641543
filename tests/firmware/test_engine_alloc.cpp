// The audio callback runs in an interrupt: it must never reach the heap. This
// program counts every allocation made while the callback runs, through replaced
// global operator new and malloc (or the sanitizer's allocator hooks, which see
// every allocation when AddressSanitizer owns malloc).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <vector>

#include "main.h"
#include "support_engine.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator hooks (declared here: not every toolchain ships
// the sanitizer headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void  __libc_free(void* pointer);
#endif

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void Count()
{
    if(counting.load())
        allocations.fetch_add(1);
}

// Allocations made while `action` runs.
template <typename Action>
long AllocationsDuring(Action action)
{
    allocations = 0;
    counting    = true;
    action();
    counting = false;
    return allocations.load();
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace
{
void OnMalloc(const volatile void*, size_t)
{
    Count();
}
void                       OnFree(const volatile void*) {}
[[maybe_unused]] const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
extern "C" void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    Count();
    return __libc_realloc(pointer, size);
}

void* operator new(size_t size)
{
    Count();
    void* p = __libc_malloc(size == 0 ? 1 : size);
    if(p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    __libc_free(p);
}

void operator delete[](void* p) noexcept
{
    __libc_free(p);
}

void operator delete(void* p, size_t) noexcept
{
    __libc_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    __libc_free(p);
}
#endif

using namespace engine_test;

namespace
{
// Every stage on and every modulation following a moving source: the paths that
// call setters and powf at every frame.
void EverythingOnAndModulated()
{
    PowerUpEngine();
    HuxFXSettings& s = fxSettings;
    s.oscOn = s.adsrOn = s.filterOn = s.decimatorOn = s.overdriveOn = s.panOn = true;
    s.delayOn = s.chorusOn = s.reverbOn = s.slicerOn = true;
    s.oscFreqMod                                     = 1;
    s.oscAmpMod = s.oscDetune2Mod = s.oscAmp2Mod = 2;
    s.oscDetune2                                 = 3.0f;
    s.adsrSustainMod                             = 3;
    s.adsrGateMod                                = 12;
    s.filterFreqMod = s.filterResMod = 1;
    s.decimatorBitcrushFactorMod = s.overdriveGainMod = s.overdriveDriveMod = 2;
    s.panPanMod                                                             = 3;
    s.delayDelayMod = s.delayFeedbackMod = 19;
    s.slicerTrigMode                     = true;
    FXSlicerSet();
    s.slicerRSMMod = 15;
    s.slicerPRMMod = 16;
    s.egGateMod[0] = 1;
    s.egGateMod[1] = 15;
}

TEST(AudioCallbackHeap, TheCountingCanSeeAnAllocation)
{
    const long seen = AllocationsDuring([] {
        std::vector<int>* v = new std::vector<int>(100);
        delete v;
    });
    EXPECT_GE(seen, 2);
}

TEST(AudioCallbackHeap, NothingIsAllocatedWithDefaultSettings)
{
    PowerUpEngine();
    std::vector<float> in(96, 0.25f), out(96);
    EXPECT_EQ(AllocationsDuring([&] {
                  for(int block = 0; block < 2000; block++)
                      AudioCallback(in.data(), out.data(), in.size());
              }),
              0);
}

TEST(AudioCallbackHeap, NothingIsAllocatedWithEveryStageOnAndModulated)
{
    EverythingOnAndModulated();
    std::vector<float> in(96, 0.25f), out(96);
    EXPECT_EQ(AllocationsDuring([&] {
                  for(int block = 0; block < 2000; block++)
                      AudioCallback(in.data(), out.data(), in.size());
              }),
              0);
}
}  // namespace
