// The panel guide's pictures are drawn by the firmware: huxsim-guide finds them,
// redraws them, and tells when the guide no longer shows what the firmware draws.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "guide/guide_pictures.h"
#include "support_programs.h"
#include "support_run.h"

namespace
{
namespace fs = std::filesystem;
using huxsim::DisplayPicture;

const std::string kGuide = std::string(HUX_SOURCE_DIR) + "/docs/panel-guide.md";

sim_test::ProgramRun Guide(const sim_test::ScratchDir& dir, const std::string& guide, bool check)
{
    std::vector<std::string> argv = {HUXSIM_GUIDE_PROGRAM, guide, "--huxsim", HUXSIM_PROGRAM};
    if(check)
        argv.push_back("--check");
    return guide_test::RunProgram(argv, dir.Path(""));
}

// A copy of the guide and its press scripts in a scratch folder.
void CopyGuide(const sim_test::ScratchDir& dir)
{
    fs::copy(kGuide, dir.Path("panel-guide.md"));
    fs::copy(std::string(HUX_SOURCE_DIR) + "/docs/panel", dir.Path("panel"));
}

TEST(PanelGuide, EveryPictureIsWhatTheFirmwareDraws)
{
    sim_test::ScratchDir       dir;
    const sim_test::ProgramRun run = Guide(dir, kGuide, true);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

TEST(PanelGuide, EveryPressScriptOfTheGuideIsShownAndEveryPageHasAPicture)
{
    std::ifstream         in(kGuide);
    const std::string     text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> used;
    for(const huxsim::PictureSlot& slot : huxsim::FindPictures(text))
    {
        used.insert(slot.request.script);
        EXPECT_TRUE(slot.shown) << "no picture after line " << slot.request.guide_line;
    }
    for(const fs::directory_entry& entry :
        fs::directory_iterator(std::string(HUX_SOURCE_DIR) + "/docs/panel"))
        EXPECT_TRUE(used.count("panel/" + entry.path().filename().string()))
            << entry.path() << " is shown nowhere in the guide";
    // The main page and the twenty pages it leads to.
    EXPECT_GE(used.size(), 21u);
}

TEST(PanelGuide, AStalePictureIsNamedAndRedrawingMendsIt)
{
    sim_test::ScratchDir dir;
    CopyGuide(dir);
    std::string text = dir.Read("panel-guide.md");
    // The filter page's cutoff as an older firmware might have drawn it.
    const size_t at = text.find(">0 |L 1000  0       |");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 21, ">0 |L 1000 00       |");
    dir.Write("panel-guide.md", text);

    const sim_test::ProgramRun stale = Guide(dir, dir.Path("panel-guide.md"), true);
    EXPECT_EQ(stale.exit_code, 1);
    EXPECT_NE(stale.out.find("panel/filter.press is not what the firmware draws"), std::string::npos)
        << stale.out;
    EXPECT_NE(stale.out.find("1 picture(s) out of date"), std::string::npos) << stale.out;
    EXPECT_EQ(dir.Read("panel-guide.md"), text) << "--check changed the guide";

    ASSERT_EQ(Guide(dir, dir.Path("panel-guide.md"), false).exit_code, 0);
    std::ifstream     original(kGuide);
    const std::string expected((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dir.Read("panel-guide.md"), expected);
}

TEST(PanelGuide, AMissingPressScriptOrABadRequestIsAnErrorNamingIt)
{
    struct Case
    {
        std::string guide, message;
    };
    const Case cases[] = {
        {"Intro\n<!-- picture: panel/nowhere.press -->\n", "panel/nowhere.press (guide line 2)"},
        {"<!-- picture: panel/main.press:9 -->\n", "the script has 1 lines, not 9"},
        {"\n\n<!-- picture panel/main.press -->\n", "line 3: a picture request reads"},
        {"<!-- picture: panel/main.press -->\n```text\nnever closed\n",
         "line 2: the picture's block is never closed"},
    };
    for(const Case& c : cases)
    {
        sim_test::ScratchDir dir;
        CopyGuide(dir);
        dir.Write("bad.md", c.guide);
        const sim_test::ProgramRun run = Guide(dir, dir.Path("bad.md"), false);
        EXPECT_EQ(run.exit_code, 2) << c.guide;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(dir.Read("bad.md"), c.guide) << "a failed run changed the guide";
    }
}

TEST(PanelGuidePictures, TheLastPictureOfATranscriptIsDrawnWithItsCursor)
{
    struct Case
    {
        std::string transcript, picture;
    };
    const std::string ruler   = "    0123456789012345\n   +----------------+\n";
    const Case        cases[] = {
               {"   0.100 s  |SUEESSSLLLCCGGPP|  cursor 0,0\n            |-S--------      |\n"
                       "   0.625 s  |L 1000  0       |  cursor 0,2\n            |                |\n",
                ruler + ">0 |L 1000  0       |\n 1 |                |\n   +----------------+\n      ^\n"},
               {"   0.900 s  |SUEESSSLLLCCGGPP|  cursor 1,15 blinking\n            |OS--F-----      |\n",
                ruler
                    + " 0 |SUEESSSLLLCCGGPP|\n>1 |OS--F-----      |\n   +----------------+\n                   ^\n"},
               {"   0.000 s  |                |  cursor hidden\n            |                |\n",
                ruler + " 0 |                |\n 1 |                |\n   +----------------+\n"},
    };
    for(const Case& c : cases)
        EXPECT_EQ(huxsim::PictureText(huxsim::LastPictureOf(c.transcript)), c.picture) << c.transcript;
    EXPECT_THROW(huxsim::LastPictureOf(""), huxsim::GuideError);
}

TEST(PanelGuidePictures, FillingInsertsAMissingBlockAndReplacesAnOldOneOnly)
{
    const std::string guide =
        "a\n<!-- picture: x.press -->\nb\n<!-- picture: y.press:2 "
        "-->\n```text\nold\n```\n```text\nkept\n```\n";
    std::vector<std::optional<std::string>> shown;
    const std::string                       filled = huxsim::FillPictures(
                              guide, [&shown](const huxsim::PictureRequest& request, const std::optional<std::string>& before) {
            shown.push_back(before);
            return request.script + (request.last_line ? ":" + std::to_string(*request.last_line) : "")
                   + "\n";
        });
    EXPECT_EQ(filled,
              "a\n<!-- picture: x.press -->\n```text\nx.press\n```\nb\n<!-- picture: y.press:2 -->\n"
              "```text\ny.press:2\n```\n```text\nkept\n```\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0]);
    EXPECT_EQ(shown[1], std::optional<std::string>("old\n"));
}
}  // namespace
