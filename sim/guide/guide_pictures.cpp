// Finding the guide's picture requests, drawing the pictures, filling them in.
#include "guide/guide_pictures.h"

#include <stdio.h>

#include <regex>
#include <sstream>

namespace huxsim
{
namespace
{
constexpr int         kColumns    = 16;
constexpr const char* kFenceOpen  = "```text";
constexpr const char* kFenceClose = "```";

const std::regex& RequestPattern()
{
    static const std::regex pattern(R"(^<!-- picture: ([^ :]+)(:([0-9]+))? -->\s*$)");
    return pattern;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream       in(text);
    for(std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::optional<PictureRequest> RequestOn(const std::string& line, int number)
{
    std::smatch match;
    if(line.rfind("<!-- picture", 0) != 0)
        return std::nullopt;
    if(!std::regex_match(line, match, RequestPattern()))
        throw GuideError(
            "line " + std::to_string(number)
            + ": a picture request reads <!-- picture: SCRIPT --> or <!-- picture: SCRIPT:LINE -->");
    PictureRequest request{match[1].str(), std::nullopt, number};
    if(match[3].matched)
        request.last_line = std::stoi(match[3].str());
    return request;
}

// The 16 characters of a transcript row: "   0.125 s  |SUEESSSLLLCCGGPP|  cursor 0,0".
std::string RowOf(const std::string& line)
{
    const size_t bar = line.find('|');
    if(bar == std::string::npos || line.size() < bar + 1 + kColumns)
        throw GuideError("not a display transcript line: " + line);
    return line.substr(bar + 1, kColumns);
}
}  // namespace

DisplayPicture LastPictureOf(const std::string& transcript)
{
    const std::vector<std::string> lines = Lines(transcript);
    for(size_t k = lines.size(); k-- > 0;)
    {
        const size_t cursor = lines[k].find("|  cursor ");
        if(cursor == std::string::npos)
            continue;
        if(k + 1 >= lines.size())
            break;
        DisplayPicture picture;
        picture.rows[0] = RowOf(lines[k]);
        picture.rows[1] = RowOf(lines[k + 1]);
        int row = 0, col = 0;
        if(sscanf(lines[k].c_str() + cursor, "|  cursor %d,%d", &row, &col) == 2)
        {
            picture.cursor_row = row;
            picture.cursor_col = col;
        }
        return picture;
    }
    throw GuideError("the display transcript holds no picture");
}

std::string PictureText(const DisplayPicture& picture)
{
    const std::string frame = "   +" + std::string(kColumns, '-') + "+\n";
    std::string       text  = "    0123456789012345\n" + frame;
    for(int row = 0; row < 2; ++row)
        text += std::string(picture.cursor_row == row ? ">" : " ") + std::to_string(row) + " |"
                + picture.rows[row] + "|\n";
    text += frame;
    if(picture.cursor_row)
        text += std::string(4 + picture.cursor_col, ' ') + "^\n";
    return text;
}

std::vector<PictureSlot> FindPictures(const std::string& guide)
{
    std::vector<PictureSlot> slots;
    FillPictures(guide, [&slots](const PictureRequest& request, const std::optional<std::string>& shown) {
        slots.push_back({request, shown});
        return shown.value_or("");
    });
    return slots;
}

std::string FillPictures(const std::string& guide, const PictureDrawer& draw)
{
    const std::vector<std::string> lines = Lines(guide);
    std::string                    filled;
    for(size_t k = 0; k < lines.size(); ++k)
    {
        filled += lines[k] + "\n";
        const std::optional<PictureRequest> request = RequestOn(lines[k], static_cast<int>(k + 1));
        if(!request)
            continue;
        std::optional<std::string> shown;
        if(k + 1 < lines.size() && lines[k + 1] == kFenceOpen)
        {
            size_t close = k + 2;
            shown        = "";
            while(close < lines.size() && lines[close] != kFenceClose)
                *shown += lines[close++] + "\n";
            if(close == lines.size())
                throw GuideError("line " + std::to_string(k + 2) + ": the picture's block is never closed");
            k = close;
        }
        filled += std::string(kFenceOpen) + "\n" + draw(*request, shown) + kFenceClose + "\n";
    }
    return filled;
}

std::string ScriptLines(const std::string& text, std::optional<int> lines)
{
    if(!lines)
        return text;
    std::string              kept;
    std::vector<std::string> all = Lines(text);
    if(*lines < 1 || static_cast<size_t>(*lines) > all.size())
        throw GuideError("the script has " + std::to_string(all.size()) + " lines, not "
                         + std::to_string(*lines));
    for(int k = 0; k < *lines; ++k)
        kept += all[k] + "\n";
    return kept;
}
}  // namespace huxsim
