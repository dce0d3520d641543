// The install step: cmake --install to a prefix gives a huxsim that finds its presets
// without a path, and the install manifest removes all of it again.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support_programs.h"
#include "support_run.h"

namespace
{
namespace fs = std::filesystem;

// The line of `listing` that names preset `name`, without the padding after the name.
std::string ListedAs(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for(std::string line; std::getline(lines, line);)
        if(line.rfind(name + " ", 0) == 0)
            return name + " " + line.substr(line.find_first_not_of(' ', name.size()));
    return "";
}

class Installed : public testing::Test
{
  protected:
    void SetUp() override
    {
        const sim_test::ProgramRun install = guide_test::RunProgram(
            {HUX_CMAKE_COMMAND, "--install", HUX_BUILD_DIR, "--prefix", Prefix()}, dir_.Path(""));
        ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    }

    std::string Prefix() const { return dir_.Path("prefix"); }
    // The installed huxsim, run from a folder of its own with its own data folder.
    sim_test::ProgramRun Huxsim(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv = {Prefix() + "/bin/huxsim"};
        argv.insert(argv.end(), args.begin(), args.end());
        fs::create_directories(dir_.Path("work"));
        return guide_test::RunProgram(argv, dir_.Path("work"), {"XDG_DATA_HOME=" + dir_.Path("data")});
    }

    sim_test::ScratchDir dir_;
};

TEST_F(Installed, HuxsimListsThePresetsAndRendersOneByName)
{
    EXPECT_TRUE(fs::is_regular_file(Prefix() + "/share/huxsim/presets/warm-pad.json"));
    EXPECT_TRUE(fs::is_regular_file(Prefix() + "/share/doc/huxsim/panel-guide.md"));

    const sim_test::ProgramRun list = Huxsim({"patch", "list"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(
        ListedAs(list.out, "warm-pad"),
        "warm-pad Two slowly beating sawtooths through a soft low-pass, chorus and a long reverb; play it "
        "from MIDI")
        << list.out;

    const sim_test::ProgramRun render = Huxsim(
        {"render", "--preset", "warm-pad", "--fresh-flash", "-q", "--stop-at", "0.3", "-o", "out.wav"});
    ASSERT_EQ(render.exit_code, 0) << render.err;
    EXPECT_TRUE(fs::is_regular_file(dir_.Path("work/out.wav")));
}

TEST_F(Installed, AUsersOwnPresetComesFirstAndHidesAShippedOneOfItsName)
{
    fs::create_directories(dir_.Path("data/huxsim/presets"));
    dir_.Write("data/huxsim/presets/warm-pad.json",
               std::string(R"({"description": "my own pad", "settingsVersion": 3})"));
    dir_.Write("data/huxsim/presets/aaa-mine.json",
               std::string(R"({"description": "mine", "settingsVersion": 3})"));
    const sim_test::ProgramRun list = Huxsim({"patch", "list"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_EQ(list.out.find("aaa-mine"), 0u) << list.out;
    EXPECT_EQ(ListedAs(list.out, "warm-pad"), "warm-pad my own pad") << list.out;
}

TEST_F(Installed, TheManifestRemovesEverythingInstalled)
{
    std::ifstream manifest(std::string(HUX_BUILD_DIR) + "/install_manifest.txt");
    ASSERT_TRUE(manifest) << "cmake --install wrote no manifest";
    int removed = 0;
    for(std::string path; std::getline(manifest, path);)
    {
        EXPECT_EQ(path.rfind(Prefix(), 0), 0u) << path << " lies outside the prefix";
        removed += fs::remove(path);
    }
    EXPECT_GE(removed, 5);  // two programs, a preset at least, two guides
    for(const fs::directory_entry& entry : fs::recursive_directory_iterator(Prefix()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " was left behind";
}
}  // namespace
