// Replays the inputs kept for one fuzz target (its seed corpus and every input that
// once broke it) through the target's own checks, so an ordinary build tests them
// without libFuzzer. One test per file; a broken property aborts its test.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
class Replay : public testing::Test
{
  public:
    explicit Replay(std::filesystem::path path) : path_(std::move(path)) {}
    void TestBody() override
    {
        std::ifstream              file(path_, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        ASSERT_TRUE(file.good() || file.eof()) << path_;
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }

  private:
    std::filesystem::path path_;
};

// A test name from a file name: letters and digits only.
std::string TestName(const std::filesystem::path& path)
{
    std::string name;
    for(char c : path.filename().string())
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

void RegisterFolder(const char* suite, const std::filesystem::path& folder)
{
    if(!std::filesystem::is_directory(folder))
        return;
    std::vector<std::filesystem::path> files;
    for(const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for(const std::filesystem::path& path : files)
        testing::RegisterTest(suite, TestName(path).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [path]() -> testing::Test* { return new Replay(path); });
}
}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    RegisterFolder("Seeds", std::filesystem::path(FUZZ_DIR) / "corpus" / FUZZ_TARGET);
    RegisterFolder("Regressions", std::filesystem::path(FUZZ_DIR) / "regressions" / FUZZ_TARGET);
    return RUN_ALL_TESTS();
}
