// Semihosting calls: the operation number in r0, a pointer to its arguments in r1,
// then the breakpoint that QEMU serves; the result comes back in r0.
#include "semihosting.h"

#include <string.h>

namespace m7
{
namespace
{
enum Operation : uint32_t
{
    kOpen         = 0x01,
    kClose        = 0x02,
    kWrite0       = 0x04,
    kWrite        = 0x05,
    kRead         = 0x06,
    kSeek         = 0x0A,
    kExitExtended = 0x20,
};

// The mode numbers SYS_OPEN takes for the fopen modes "rb", "wb" and "r+b".
constexpr uint32_t kModeNumber[] = {1, 5, 3};

constexpr uint32_t kApplicationExit = 0x20026;

uint32_t Call(uint32_t operation, const void* arguments)
{
    register uint32_t r0 __asm("r0") = operation;
    register const void* r1 __asm("r1") = arguments;
    __asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}
}  // namespace

int Open(const char* path, OpenMode mode)
{
    const uint32_t arguments[3] = {reinterpret_cast<uint32_t>(path), kModeNumber[static_cast<int>(mode)],
                                   static_cast<uint32_t>(strlen(path))};
    return static_cast<int>(Call(kOpen, arguments));
}

void Close(int handle)
{
    const uint32_t arguments[1] = {static_cast<uint32_t>(handle)};
    Call(kClose, arguments);
}

size_t Read(int handle, void* buffer, size_t size)
{
    const uint32_t arguments[3] = {static_cast<uint32_t>(handle), reinterpret_cast<uint32_t>(buffer), size};
    // The call answers with the number of bytes it did not read.
    return size - Call(kRead, arguments);
}

bool Write(int handle, const void* buffer, size_t size)
{
    const uint32_t arguments[3] = {static_cast<uint32_t>(handle), reinterpret_cast<uint32_t>(buffer), size};
    return Call(kWrite, arguments) == 0;
}

bool Seek(int handle, uint32_t position)
{
    const uint32_t arguments[2] = {static_cast<uint32_t>(handle), position};
    return Call(kSeek, arguments) == 0;
}

void Print(const char* text)
{
    Call(kWrite0, text);
}

void Exit(int status)
{
    const uint32_t arguments[2] = {kApplicationExit, static_cast<uint32_t>(status)};
    for(;;)
        Call(kExitExtended, arguments);
}
}  // namespace m7
