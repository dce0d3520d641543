// termios raw mode and the terminal's alternate screen.
#include "play/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
// The alternate screen keeps the terminal's own text untouched underneath; the
// cursor is hidden, as the panel draws its own.
constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l";
constexpr const char* kLeaveScreen = "\x1b[?25h\x1b[?1049l";
constexpr const char* kHome        = "\x1b[H";
constexpr const char* kClearLine   = "\x1b[K";
constexpr const char* kClearBelow  = "\x1b[J";

void Write(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
}  // namespace

RawTerminal::RawTerminal()
{
    if(tcgetattr(STDIN_FILENO, &saved_) != 0)
        throw SimError(std::string("cannot set up the terminal (") + std::strerror(errno) + ")");
    termios raw = saved_;
    // Bytes as typed, nothing echoed, no signals from Ctrl-C (play reads it as a key
    // and quits cleanly); output processing stays, so "\n" still starts a line.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
    raw.c_cc[VMIN]  = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    Write(kEnterScreen);
}

RawTerminal::~RawTerminal()
{
    Write(kLeaveScreen);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

void RawTerminal::Draw(const std::string& lines)
{
    std::string screen = kHome;
    size_t      start  = 0;
    while(start < lines.size())
    {
        const size_t end = lines.find('\n', start);
        screen += lines.substr(start, end - start) + kClearLine + "\n";
        if(end == std::string::npos)
            break;
        start = end + 1;
    }
    Write(screen + kClearBelow);
}
}  // namespace huxsim
