// File reading and all-or-nothing writing.
#include "formats/file_io.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/sim_error.h"

namespace huxsim
{
std::vector<uint8_t> ReadStandardInput()
{
    std::vector<uint8_t> bytes;
    uint8_t              buffer[1 << 16];
    for(size_t read; (read = fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + read);
    if(ferror(stdin))
        throw SimError(std::string("standard input: cannot read (") + strerror(errno) + ")");
    return bytes;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if(!file)
        throw SimError(path + ": cannot open (" + strerror(errno) + ")");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if(file.bad())
        throw SimError(path + ": cannot read (" + strerror(errno) + ")");
    return bytes;
}

std::string ReadFileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

namespace
{
// A destination that exists and is no plain file (a device such as /dev/null, a named
// pipe) is written through, like standard output: renaming over it would put a plain
// file in its place, which for /dev/null breaks the whole machine.
bool WrittenThrough(const std::string& destination)
{
    struct stat status;
    return destination == kStandardStream
           || (stat(destination.c_str(), &status) == 0 && !S_ISREG(status.st_mode)
               && !S_ISDIR(status.st_mode));
}

// Beside its destination, so that the rename stays on one file system; for a
// destination written through, in the temporary directory.
std::string TempPathFor(const std::string& destination)
{
    static int        count = 0;
    const std::string part  = ".part-" + std::to_string(getpid());
    if(!WrittenThrough(destination))
        return destination + part;
    return (std::filesystem::temp_directory_path() / ("huxsim-output-" + std::to_string(++count))).string()
           + part;
}

// Copies the finished file to standard output or to a destination written through,
// which may be a pipe.
void CopyTo(const std::string& path, const std::string& destination)
{
    const bool        to_stdout = destination == kStandardStream;
    const std::string name      = to_stdout ? "standard output" : destination;
    std::FILE*        file      = std::fopen(path.c_str(), "rb");
    std::FILE*        out       = to_stdout ? stdout : std::fopen(destination.c_str(), "wb");
    if(file == nullptr || out == nullptr)
    {
        const int error = errno;
        if(file != nullptr)
            std::fclose(file);
        throw SimError(name + ": cannot write (" + strerror(error) + ")");
    }
    std::vector<char> buffer(1 << 16);
    bool              copied = true;
    for(size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        copied = copied && std::fwrite(buffer.data(), 1, read, out) == read;
    copied = copied && !std::ferror(file) && std::fflush(out) == 0;
    std::fclose(file);
    if(!to_stdout)
        copied = std::fclose(out) == 0 && copied;
    if(!copied)
        throw SimError(name + ": cannot write (" + strerror(errno) + ")");
}
}  // namespace

PendingFile::PendingFile(std::string destination)
    : destination_(std::move(destination)), temp_path_(TempPathFor(destination_))
{}

PendingFile::~PendingFile()
{
    if(!committed_)
        unlink(temp_path_.c_str());
}

void PendingFile::Commit()
{
    if(WrittenThrough(destination_))
    {
        CopyTo(temp_path_, destination_);
        return;  // the destructor removes the temporary file
    }
    if(rename(temp_path_.c_str(), destination_.c_str()) != 0)
        throw SimError(destination_ + ": cannot write (" + strerror(errno) + ")");
    committed_ = true;
}

void PendingFile::Write(const std::string& bytes)
{
    std::ofstream file(temp_path_, std::ios::binary);
    if(!file)
        throw SimError(destination_ + ": cannot write (" + strerror(errno) + ")");
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if(!file)
        throw SimError(destination_ + ": cannot write (" + strerror(errno) + ")");
}

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    PendingFile pending(path);
    pending.Write(bytes);
    pending.Commit();
}
}  // namespace huxsim
