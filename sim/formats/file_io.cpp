// File reading and all-or-nothing writing.
#include "formats/file_io.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "cli/sim_error.h"

namespace huxsim
{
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

PendingFile::PendingFile(std::string destination)
    : destination_(std::move(destination)), temp_path_(destination_ + ".part-" + std::to_string(getpid()))
{}

PendingFile::~PendingFile()
{
    if(!committed_)
        unlink(temp_path_.c_str());
}

void PendingFile::Commit()
{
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
