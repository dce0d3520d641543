// The host's files and console through ARM semihosting (QEMU with
// -semihosting-config enable=on,target=native): the image opens, reads and writes
// files of the directory QEMU runs in, and ends the run with an exit status.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace m7
{
enum class OpenMode
{
    Read,      // "rb"
    Write,     // "wb": created or truncated
    ReadWrite  // "r+b"
};

// A handle, or -1 when the file cannot be opened.
int Open(const char* path, OpenMode mode);
void Close(int handle);
// Bytes read (fewer at the end of the file).
size_t Read(int handle, void* buffer, size_t size);
// True when every byte was written.
bool Write(int handle, const void* buffer, size_t size);
bool Seek(int handle, uint32_t position);
// Text on QEMU's standard output.
void Print(const char* text);
// Ends the run; QEMU exits with `status`.
[[noreturn]] void Exit(int status);
}  // namespace m7
