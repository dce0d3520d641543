// The QSPI NOR flash model: contents, the memory-mapped window, the backing file and
// the injected faults.
#include "qspi_flash.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "../nor_flash.h"

// The window is the section the firmware places its flash-resident objects in; the
// linker marks its bounds. Weak, because a program without such an object has no
// section and so no bounds.
extern "C" {
extern char __start_dsy_qspi_bss[] __attribute__((weak));
extern char __stop_dsy_qspi_bss[] __attribute__((weak));
}

namespace host
{
namespace
{
size_t WindowSize()
{
    if(__start_dsy_qspi_bss == nullptr || __stop_dsy_qspi_bss == nullptr)
        return 0;
    return std::min<size_t>(__stop_dsy_qspi_bss - __start_dsy_qspi_bss, QspiFlash::kSize);
}

std::string Describe(const std::string& path, const std::string& problem)
{
    return "flash file " + path + ": " + problem;
}

// Memory-mapped objects read as flash from reset on, as on the board: before main,
// before the constructors of the program's own globals (hence the priority), and in
// a program that never brings the board up.
struct WindowAtStartUp
{
    WindowAtStartUp() { QspiFlash::Get().RefreshWindow(); }
};
const WindowAtStartUp window_at_start_up __attribute__((init_priority(101)));
}  // namespace

QspiFlash& QspiFlash::Get()
{
    static QspiFlash flash;
    return flash;
}

QspiFlash::QspiFlash() : bytes_(kSize, 0xff) {}

bool QspiFlash::AttachFile(const std::string& path, std::string* error)
{
    namespace fs = std::filesystem;
    // A missing file is not an error here (it is created by the first save), so
    // status's own report of it is not looked at.
    std::error_code       status_error;
    const fs::file_status status = fs::status(path, status_error);
    const bool            exists = fs::exists(status);
    if(exists && !fs::is_regular_file(status))
    {
        *error = Describe(path, "not a regular file");
        return false;
    }
    std::error_code size_error;
    const uint64_t  size = exists ? fs::file_size(path, size_error) : 0;
    if(size_error)
    {
        *error = Describe(path, size_error.message());
        return false;
    }
    if(size > kSize)
    {
        *error = Describe(path, std::to_string(size) + " bytes, larger than the 8 MiB flash");
        return false;
    }
    // A file that cannot take the saves is no backing: an existing one must open for
    // writing, a missing one needs a directory it can be created in. It is created only
    // when the flash is first written, so a run that saves nothing leaves no file.
    const fs::path parent = fs::path(path).parent_path();
    if(!exists && access(parent.empty() ? "." : parent.c_str(), W_OK) != 0)
    {
        *error = Describe(path, std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> loaded(kSize, 0xff);
    if(exists)
    {
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        if(file == nullptr)
        {
            *error = Describe(path, std::strerror(errno));
            return false;
        }
        const size_t read        = std::fread(loaded.data(), 1, size, file);
        const bool   read_failed = read != size || std::ferror(file);
        std::fclose(file);
        if(read_failed)
        {
            *error = Describe(path, "could not be read");
            return false;
        }
    }
    bytes_       = std::move(loaded);
    path_        = path;
    file_size_   = size;
    file_exists_ = exists;
    save_error_.clear();
    RefreshWindow();
    return true;
}

const std::string& QspiFlash::SaveError() const
{
    return save_error_;
}

void QspiFlash::EraseAll()
{
    std::fill(bytes_.begin(), bytes_.end(), 0xff);
    Changed(0, kSize);
}

void QspiFlash::Load(uint32_t offset, const std::vector<uint8_t>& bytes)
{
    if(offset >= kSize)
        return;
    const uint32_t size = static_cast<uint32_t>(std::min<size_t>(bytes.size(), kSize - offset));
    std::copy(bytes.begin(), bytes.begin() + size, bytes_.begin() + offset);
    Changed(offset, size);
}

std::vector<uint8_t> QspiFlash::Read(uint32_t offset, uint32_t size) const
{
    if(offset >= kSize)
        return {};
    const uint32_t available = std::min(size, kSize - offset);
    return std::vector<uint8_t>(bytes_.begin() + offset, bytes_.begin() + offset + available);
}

void QspiFlash::EraseSectors(uint32_t first_offset, uint32_t last_offset)
{
    const uint32_t first = nor_flash::SectorsStart(first_offset);
    const uint32_t end   = nor_flash::SectorsEnd(last_offset);
    nor_flash::Erase(bytes_.data(), first_offset, last_offset);
    erases_.push_back({first, end});
    Changed(first, end - first);
    if(lose_power_after_erase_)
    {
        lose_power_after_erase_ = false;
        drop_next_write_        = true;
    }
}

void QspiFlash::Program(uint32_t offset, const uint8_t* data, uint32_t size)
{
    if(drop_next_write_)
    {
        drop_next_write_ = false;
        return;
    }
    if(cut_next_write_after_)
    {
        size = std::min(size, *cut_next_write_after_);
        cut_next_write_after_.reset();
    }
    nor_flash::Program(bytes_.data(), offset, data, size);
    Changed(offset, size);
}

bool QspiFlash::OffsetOf(uintptr_t address, uint32_t* offset) const
{
    const uintptr_t window = reinterpret_cast<uintptr_t>(__start_dsy_qspi_bss);
    if(window != 0 && address >= window && address - window <= WindowSize())
    {
        *offset = static_cast<uint32_t>(address - window);
        return true;
    }
    if(address >= kBase && address - kBase <= kSize)
    {
        *offset = static_cast<uint32_t>(address - kBase);
        return true;
    }
    if(address <= kSize)
    {
        *offset = static_cast<uint32_t>(address);
        return true;
    }
    return false;
}

void QspiFlash::RefreshWindow() const
{
    const size_t size = WindowSize();
    if(size != 0)
        std::memcpy(__start_dsy_qspi_bss, bytes_.data(), size);
}

void QspiFlash::FailWritesAfterNextErase()
{
    lose_power_after_erase_ = true;
}

void QspiFlash::CutNextWriteAfter(uint32_t bytes)
{
    cut_next_write_after_ = bytes;
}

const std::vector<QspiFlash::EraseRecord>& QspiFlash::Erases() const
{
    return erases_;
}

void QspiFlash::Changed(uint32_t offset, uint32_t size)
{
    RefreshWindow();
    if(path_.empty() || size == 0)
        return;
    // Bytes between the end of a short file and this change are erased flash too.
    const uint64_t start = std::min<uint64_t>(offset, file_size_);
    const uint64_t end   = static_cast<uint64_t>(offset) + size;
    std::FILE*     file  = std::fopen(path_.c_str(), file_exists_ ? "r+b" : "w+b");
    const bool     saved = file != nullptr && std::fseek(file, static_cast<long>(start), SEEK_SET) == 0
                       && std::fwrite(bytes_.data() + start, 1, end - start, file) == end - start;
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if(!saved || !closed)
    {
        save_error_ = Describe(path_, "could not be saved");
        return;
    }
    file_size_   = std::max(file_size_, end);
    file_exists_ = true;
    save_error_.clear();
}
}  // namespace host
