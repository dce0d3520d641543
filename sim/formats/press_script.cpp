// Press-script parser: one command a line, times accumulated from the start.
#include "formats/press_script.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace huxsim
{
namespace
{
constexpr int kMaxTaps = 10000;

std::string Lower(std::string word)
{
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

bool ButtonNamed(const std::string& word, ScriptButton* button)
{
    static const std::pair<const char*, ScriptButton> kNames[] = {
        {"up", ScriptButton::Up},       {"down", ScriptButton::Down},     {"left", ScriptButton::Left},
        {"right", ScriptButton::Right}, {"select", ScriptButton::Select}, {"upload", ScriptButton::Upload},
    };
    for(const auto& [name, value] : kNames)
        if(Lower(word) == name)
        {
            *button = value;
            return true;
        }
    return false;
}

// "1.5", "1.5s" or "250ms", in seconds; false for anything else.
bool ParseSeconds(const std::string& word, double* seconds)
{
    const char*  begin = word.c_str();
    char*        end   = nullptr;
    const double value = strtod(begin, &end);
    if(end == begin || !isfinite(value) || value < 0.0)
        return false;
    const std::string unit = Lower(end);
    if(unit.empty() || unit == "s")
        *seconds = value;
    else if(unit == "ms")
        *seconds = value / 1000.0;
    else
        return false;
    return true;
}

bool ParseCount(const std::string& word, int* count)
{
    if(word.empty()
       || !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    if(word.size() > 5)
        return false;
    *count = std::stoi(word);
    return *count >= 1 && *count <= kMaxTaps;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream       stream(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    std::string              word;
    while(stream >> word)
        words.push_back(word);
    return words;
}

class ScriptBuilder
{
  public:
    explicit ScriptBuilder(double start_seconds) { script_.end_seconds = start_seconds; }

    void Line(int number, const std::vector<std::string>& words)
    {
        line_                  = number;
        const std::string verb = Lower(words[0]);
        ScriptButton      button;
        if(ButtonNamed(words[0], &button))
            return Taps(button, words);
        if(verb == "hold")
            return Hold(words);
        if(verb == "wait")
            return Wait(words);
        if(verb == "at")
            return At(words);
        Fail("unknown command \"" + words[0]
             + "\" (expected a button Up, Down, Left, Right, Select, Upload, or hold, wait, at)");
    }

    PressScript Take() { return std::move(script_); }

  private:
    void Taps(ScriptButton button, const std::vector<std::string>& words)
    {
        int count = 1;
        if(words.size() > 2 || (words.size() == 2 && !ParseCount(words[1], &count)))
            Fail("a tap takes at most a count from 1 to " + std::to_string(kMaxTaps) + ", as in \"" + words[0]
                 + " 3\"");
        Reach(script_.end_seconds + count * (kTapHoldSeconds + kTapReleaseSeconds));
        for(int i = 0; i < count; ++i)
        {
            Press(button, kTapHoldSeconds);
            script_.end_seconds += kTapReleaseSeconds;
        }
    }

    void Hold(const std::vector<std::string>& words)
    {
        ScriptButton button;
        double       seconds = 0.0;
        if(words.size() != 3 || !ButtonNamed(words[1], &button) || !ParseSeconds(words[2], &seconds)
           || seconds <= 0.0)
            Fail("expected \"hold BUTTON DURATION\", as in \"hold Up 1.5\" or \"hold Down 300ms\"");
        Reach(script_.end_seconds + seconds + kTapReleaseSeconds);
        Press(button, seconds);
        script_.end_seconds += kTapReleaseSeconds;
    }

    void Wait(const std::vector<std::string>& words)
    {
        double seconds = 0.0;
        if(words.size() != 2 || !ParseSeconds(words[1], &seconds))
            Fail("expected \"wait DURATION\", as in \"wait 2\" or \"wait 250ms\"");
        Reach(script_.end_seconds + seconds);
        script_.end_seconds += seconds;
    }

    void At(const std::vector<std::string>& words)
    {
        double seconds = 0.0;
        if(words.size() != 2 || !ParseSeconds(words[1], &seconds))
            Fail("expected \"at TIME\" in seconds after power-on, as in \"at 4.5\"");
        if(seconds < script_.end_seconds)
        {
            char reached[32];
            snprintf(reached, sizeof reached, "%.3f", script_.end_seconds);
            Fail("\"at " + words[1] + "\" is earlier than the script has reached (" + reached + " s)");
        }
        Reach(seconds);
        script_.end_seconds = seconds;
    }

    void Press(ScriptButton button, double seconds)
    {
        script_.presses.push_back({button, script_.end_seconds, script_.end_seconds + seconds});
        script_.end_seconds += seconds;
    }

    // The script may go on to `seconds` after power-on only within the longest run.
    void Reach(double seconds) const
    {
        if(seconds > kLongestScriptSeconds)
            Fail("the script would go on past " + std::to_string(static_cast<int>(kLongestScriptSeconds))
                 + " s after power-on (a day, the longest a run can be)");
    }

    [[noreturn]] void Fail(const std::string& why) const { throw ScriptError(line_, why); }

    PressScript script_;
    int         line_ = 0;
};
}  // namespace

ScriptError::ScriptError(int line_number, const std::string& message)
    : std::runtime_error("line " + std::to_string(line_number) + ": " + message), line(line_number)
{}

PressScript ParsePressScript(const std::string& text, double start_seconds)
{
    ScriptBuilder      builder(start_seconds);
    std::istringstream lines(text);
    std::string        line;
    for(int number = 1; std::getline(lines, line); ++number)
    {
        const std::vector<std::string> words = Words(line);
        if(!words.empty())
            builder.Line(number, words);
    }
    return builder.Take();
}
}  // namespace huxsim
