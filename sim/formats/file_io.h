// Reading input files whole, and writing output files so that a failed run leaves
// nothing behind: each output goes to a temporary file beside its destination and is
// renamed into place only when the run succeeds.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace huxsim
{
// "-" in place of a file name: standard input or output.
constexpr const char* kStandardStream = "-";

// All of standard input.
std::vector<uint8_t> ReadStandardInput();
// The whole file; SimError naming the file when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string          ReadFileText(const std::string& path);

// An output file in the making. Write to TempPath(); Commit() moves it to its
// destination (for "-", copies it to standard output). Destroyed without Commit(),
// it removes the temporary file.
class PendingFile
{
  public:
    explicit PendingFile(std::string destination);
    ~PendingFile();
    PendingFile(const PendingFile&)            = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::string& Destination() const { return destination_; }
    const std::string& TempPath() const { return temp_path_; }
    // Writes the whole temporary file at once.
    void Write(const std::string& bytes);
    void Commit();

  private:
    std::string destination_;
    std::string temp_path_;
    bool        committed_ = false;
};

// Writes `bytes` to `path` through a PendingFile.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
}  // namespace huxsim
