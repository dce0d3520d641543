// The QSPI NOR flash: sector erase, bit-clearing writes, the memory-mapped window,
// the backing file and the injected faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "daisy_seed.h"
#include "host/qspi_flash.h"

namespace
{
using daisy::QSPIHandle;
using host::QspiFlash;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSector = QspiFlash::kSectorSize;

// An object in the memory-mapped window, as the firmware's saved settings are.
struct WindowObject
{
    uint8_t bytes[2 * kSector];
};
WindowObject DSY_QSPI_BSS window_object;

daisy::DaisySeed board;

uintptr_t WindowAddress(uint32_t offset)
{
    return reinterpret_cast<uintptr_t>(&window_object) + offset;
}

Bytes Filled(size_t size, uint8_t value)
{
    return Bytes(size, value);
}

std::string TempPath(const std::string& name)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "qspi_" + test->name() + "_" + name;
}

Bytes FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(QspiFlashWindow, ANeverWrittenFlashReadsErasedBeforeAnythingRuns)
{
    EXPECT_TRUE(std::all_of(std::begin(window_object.bytes), std::end(window_object.bytes),
                            [](uint8_t b) { return b == 0xff; }));
}

TEST(QspiFlashWindow, ShowsAWriteAtOnce)
{
    Bytes record = {3, 1, 2, 0x80};
    ASSERT_EQ(board.qspi.Write(QspiFlash::kBase + 10, 4, record.data()), QSPIHandle::OK);
    EXPECT_EQ(Bytes(window_object.bytes + 10, window_object.bytes + 14), record);
    EXPECT_EQ(window_object.bytes[14], 0xff);
}

struct EraseCase
{
    const char* name;
    uintptr_t   start, end;
};

class QspiFlashErase : public ::testing::TestWithParam<EraseCase>
{};

TEST_P(QspiFlashErase, ErasesTheSectorsHoldingStartToEndAndNothingBeyond)
{
    QspiFlash& flash = QspiFlash::Get();
    flash.Load(0, Filled(3 * kSector, 0x00));

    ASSERT_EQ(board.qspi.Erase(GetParam().start, GetParam().end), QSPIHandle::OK);

    EXPECT_EQ(flash.Read(0, 2 * kSector), Filled(2 * kSector, 0xff));
    EXPECT_EQ(flash.Read(2 * kSector, kSector), Filled(kSector, 0x00));
    ASSERT_EQ(flash.Erases().size(), 1u);
    EXPECT_EQ(flash.Erases()[0].first_offset, 0u);
    EXPECT_EQ(flash.Erases()[0].last_offset_exclusive, 2 * kSector);
    EXPECT_EQ(window_object.bytes[kSector + 7], 0xff);
}

INSTANTIATE_TEST_SUITE_P(
    AddressForms, QspiFlashErase,
    ::testing::Values(EraseCase{"MemoryMapped", QspiFlash::kBase + 100, QspiFlash::kBase + kSector + 5},
                      EraseCase{"Offsets", 0, kSector + kSector - 1},
                      EraseCase{"WindowAddresses", WindowAddress(kSector - 1), WindowAddress(kSector)},
                      EraseCase{"WindowEndAsRangeEnd", WindowAddress(0), WindowAddress(2 * kSector - 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QspiFlash, ASaveOfTheSettingsRecordErasesExactlyTheFirstSector)
{
    QspiFlash& flash = QspiFlash::Get();
    flash.Load(0, Filled(2 * kSector, 0x00));
    ASSERT_EQ(board.qspi.Erase(QspiFlash::kBase, QspiFlash::kBase + 692), QSPIHandle::OK);
    EXPECT_EQ(flash.Read(0, kSector), Filled(kSector, 0xff));
    EXPECT_EQ(flash.Read(kSector, 1), Bytes{0x00});
}

TEST(QspiFlash, ProgrammingOnlyClearsBits)
{
    uint8_t first = 0xf0, second = 0x3c;
    board.qspi.Write(5, 1, &first);
    board.qspi.Write(5, 1, &second);
    EXPECT_EQ(QspiFlash::Get().Read(5, 1), Bytes{0x30});
    board.qspi.Erase(5, 5);
    EXPECT_EQ(QspiFlash::Get().Read(5, 1), Bytes{0xff});
}

TEST(QspiFlash, RejectsRangesOutsideTheFlash)
{
    QspiFlash& flash    = QspiFlash::Get();
    uint8_t    zeros[8] = {};
    EXPECT_EQ(board.qspi.Write(QspiFlash::kBase + QspiFlash::kSize - 4, 8, zeros), QSPIHandle::ERR);
    EXPECT_EQ(board.qspi.Write(0x80000000u, 1, zeros), QSPIHandle::ERR);
    EXPECT_EQ(board.qspi.Erase(QspiFlash::kBase + kSector, QspiFlash::kBase), QSPIHandle::ERR);
    EXPECT_EQ(board.qspi.Erase(QspiFlash::kBase + QspiFlash::kSize, QspiFlash::kBase + QspiFlash::kSize),
              QSPIHandle::ERR);
    EXPECT_EQ(flash.Read(QspiFlash::kSize - 4, 4), Filled(4, 0xff));
    EXPECT_TRUE(flash.Erases().empty());
}

TEST(QspiFlash, AnEraseEndingOnePastTheFlashTakesItsLastSector)
{
    QspiFlash& flash = QspiFlash::Get();
    flash.Load(QspiFlash::kSize - 2 * kSector, Filled(2 * kSector, 0));
    EXPECT_EQ(board.qspi.Erase(QspiFlash::kBase + QspiFlash::kSize - 1, QspiFlash::kBase + QspiFlash::kSize),
              QSPIHandle::OK);
    EXPECT_EQ(flash.Read(QspiFlash::kSize - kSector, kSector), Filled(kSector, 0xff));
    EXPECT_EQ(flash.Read(QspiFlash::kSize - kSector - 1, 1), Bytes{0});
}

TEST(QspiFlashFaults, PowerLostAfterTheEraseLeavesTheSlotErased)
{
    QspiFlash& flash  = QspiFlash::Get();
    Bytes      record = Filled(692, 0x03);
    flash.Load(0, record);
    flash.FailWritesAfterNextErase();

    board.qspi.Erase(QspiFlash::kBase, QspiFlash::kBase + 692);
    board.qspi.Write(QspiFlash::kBase, 692, record.data());
    EXPECT_EQ(flash.Read(0, 692), Filled(692, 0xff));
    EXPECT_EQ(window_object.bytes[0], 0xff);

    board.qspi.Write(QspiFlash::kBase, 692, record.data());
    EXPECT_EQ(flash.Read(0, 692), record);
}

TEST(QspiFlashFaults, ACutWriteProgramsOnlyItsFirstBytes)
{
    QspiFlash& flash = QspiFlash::Get();
    Bytes      zeros = Filled(20, 0x00);
    flash.CutNextWriteAfter(10);
    board.qspi.Write(QspiFlash::kBase, 20, zeros.data());
    EXPECT_EQ(flash.Read(0, 10), Filled(10, 0x00));
    EXPECT_EQ(flash.Read(10, 10), Filled(10, 0xff));

    board.qspi.Write(QspiFlash::kBase, 20, zeros.data());
    EXPECT_EQ(flash.Read(0, 20), zeros);
}

class QspiFlashFile : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        for(const std::string& path : created_)
            std::filesystem::remove(path);
    }
    std::string Path(const std::string& name)
    {
        created_.push_back(TempPath(name));
        std::filesystem::remove(created_.back());
        return created_.back();
    }

    QspiFlash&               flash_ = QspiFlash::Get();
    std::string              error_;
    std::vector<std::string> created_;
};

TEST_F(QspiFlashFile, ASaveSurvivesAReattach)
{
    const std::string saved  = Path("saved.bin");
    const std::string other  = Path("other.bin");
    Bytes             record = {3, 0x12, 0x34};
    ASSERT_TRUE(flash_.AttachFile(saved, &error_)) << error_;
    board.qspi.Erase(QspiFlash::kBase, QspiFlash::kBase + 692);
    board.qspi.Write(QspiFlash::kBase + kSector, 3, record.data());

    ASSERT_TRUE(flash_.AttachFile(other, &error_)) << error_;
    EXPECT_EQ(flash_.Read(kSector, 3), Filled(3, 0xff));

    ASSERT_TRUE(flash_.AttachFile(saved, &error_)) << error_;
    EXPECT_EQ(flash_.Read(kSector, 3), record);
    EXPECT_EQ(window_object.bytes[kSector], 3);
    EXPECT_TRUE(flash_.SaveError().empty());
}

TEST_F(QspiFlashFile, ThePartOfAShortFileNotYetWrittenReadsErased)
{
    const std::string path = Path("short.bin");
    std::ofstream(path, std::ios::binary) << std::string(3, '\0');
    ASSERT_TRUE(flash_.AttachFile(path, &error_)) << error_;
    EXPECT_EQ(flash_.Read(0, 4), (Bytes{0, 0, 0, 0xff}));

    uint8_t zero = 0;
    board.qspi.Write(QspiFlash::kBase + 10, 1, &zero);
    EXPECT_EQ(FileBytes(path), (Bytes{0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0}));
}

TEST_F(QspiFlashFile, AMissingFileIsAnErasedFlashCreatedByTheFirstWrite)
{
    const std::string path = Path("new.bin");
    flash_.Load(0, Filled(4, 0));
    ASSERT_TRUE(flash_.AttachFile(path, &error_)) << error_;
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing written, no file";
    EXPECT_EQ(flash_.Read(0, 4), Filled(4, 0xff));

    uint8_t zero = 0;
    board.qspi.Write(QspiFlash::kBase + 2, 1, &zero);
    EXPECT_EQ(FileBytes(path), (Bytes{0xff, 0xff, 0}));
}

TEST_F(QspiFlashFile, AnUnusablePathIsRefusedAndChangesNothing)
{
    const std::string too_big = Path("too_big.bin");
    std::ofstream(too_big, std::ios::binary) << std::string(QspiFlash::kSize + 1, '\0');
    flash_.Load(0, {0x42});

    for(const std::string& path : {::testing::TempDir(), TempPath("no/such/dir.bin"), too_big})
    {
        error_.clear();
        EXPECT_FALSE(flash_.AttachFile(path, &error_)) << path;
        EXPECT_NE(error_.find(path), std::string::npos) << error_;
    }
    EXPECT_EQ(flash_.Read(0, 1), Bytes{0x42});
}
}  // namespace
