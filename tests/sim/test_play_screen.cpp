// The panel as play draws it: the display in a box with the cursor's cell marked.
#include <string>

#include <gtest/gtest.h>

#include "play/screen.h"

using huxsim::PanelPicture;
using huxsim::PanelSnapshot;

namespace
{
PanelSnapshot Showing(const std::string& top, const std::string& bottom, uint8_t row, uint8_t col)
{
    PanelSnapshot panel;
    panel.display    = {0, {top, bottom}, row, col, true, false};
    panel.display_on = true;
    return panel;
}
}  // namespace

TEST(PanelPicture, OnATerminalTheCursorCellIsInReverseVideo)
{
    const std::string picture = PanelPicture(Showing("ASLG>           ", "0123456789abcdef", 1, 3), true);
    EXPECT_NE(picture.find("|012\x1b[7m3\x1b[0m456789abcdef|"), std::string::npos) << picture;
    EXPECT_NE(picture.find("|ASLG>           |"), std::string::npos) << picture;
}

TEST(PanelPicture, InPlainTextTheCursorIsWrittenBesideTheBox)
{
    PanelSnapshot panel = Showing("ASLG>           ", std::string(15, ' ') + "\xff", 0, 2);
    EXPECT_EQ(PanelPicture(panel, false),
              "+----------------+\n"
              "|ASLG>           |  cursor 0,2\n"
              "|               ?|\n"  // the controller's own glyphs
              "+----------------+\n");
    panel.display.cursor_on = false;
    EXPECT_NE(PanelPicture(panel, false).find("cursor hidden"), std::string::npos);
}

TEST(PanelPicture, ACursorPastTheGlassMarksNoCell)
{
    const std::string picture = PanelPicture(Showing("ASLG>           ", "", 0, 20), true);
    EXPECT_EQ(picture.find("\x1b["), std::string::npos) << picture;
}
