// The panel guide's pictures of the display: where the guide asks for one, how a
// picture is drawn from what the display showed, and the guide with every picture
// brought up to date.
//
// A picture is asked for by a comment naming a press script, relative to the guide,
// optionally cut after one of its lines; the fenced block right after it holds the
// picture:
//
//   <!-- picture: panel/filter.press -->        the display after the whole script
//   <!-- picture: panel/walk-filter.press:7 --> after its first 7 lines
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace huxsim
{
struct PictureRequest
{
    std::string        script;      // as the guide names it
    std::optional<int> last_line;   // none: the whole script
    int                guide_line;  // where the request stands, from 1
};

// A request and the picture the guide shows for it now, if any.
struct PictureSlot
{
    PictureRequest             request;
    std::optional<std::string> shown;
};

// A guide whose requests cannot be read; the message names the line.
class GuideError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// What the display shows at one moment: two 16-character rows and the cursor.
struct DisplayPicture
{
    std::string        rows[2];
    std::optional<int> cursor_row;  // none: the cursor is hidden
    int                cursor_col = 0;
};

// The last picture of a display transcript (as `huxsim render --transcript` writes it).
DisplayPicture LastPictureOf(const std::string& transcript);

// The picture as the guide shows it: a column ruler, the two rows in a frame, ">"
// beside the cursor's row and "^" under its column.
std::string PictureText(const DisplayPicture& picture);

std::vector<PictureSlot> FindPictures(const std::string& guide);

// Given a request and the picture shown for it now, the picture to show.
using PictureDrawer =
    std::function<std::string(const PictureRequest&, const std::optional<std::string>& shown)>;

// The guide with the block after each request replaced by what `draw` gives, or one
// inserted where none follows.
std::string FillPictures(const std::string& guide, const PictureDrawer& draw);

// The first `lines` lines of a script's text.
std::string ScriptLines(const std::string& text, std::optional<int> lines);
}  // namespace huxsim
