// The files through which a run on the Cortex-M7 target meets its world, shared by the
// image (which reads the inputs and writes the outputs through semihosting) and the
// host program that prepares the inputs and reads the outputs back. All files are
// little-endian, as both ends are. The image finds them in the directory QEMU runs in.
#pragma once

#include <stdint.h>

namespace m7world
{
// The world's inputs come through two named pipes that the host serves while the image
// runs, so that the host's world (whose inputs may depend on what the firmware has
// done, such as when it started its audio) decides them as for a host run. At power-on
// and at each block boundary the image writes a BoundaryRequest to the request pipe
// and reads a BoundaryReply from the reply pipe, then the reply's Records of
// InputKind, then, when the reply says so, the block's input: 96 interleaved floats.
constexpr const char* kRequestPipe = "world.request";
constexpr const char* kReplyPipe   = "world.reply";
// The flash's contents at power-on; bytes past its end read as erased.
constexpr const char* kFlashInFile = "flash.in";
// Outputs: Records of EventKind in the order they happened, some with a payload.
constexpr const char* kEventsFile = "events.out";
// Each audio block the callback produced: a uint32 first frame, then 96 floats.
constexpr const char* kAudioOutFile = "audio.out";

struct BoundaryRequest
{
    uint32_t frame;          // the boundary reached; 0 at power-on, before the program runs
    uint32_t audio_started;  // 1 once the program has started its audio
};

struct BoundaryReply
{
    uint32_t records;     // that follow
    uint32_t has_audio;   // 1: the block's input follows them
    uint32_t stop;        // 1: this boundary ends the run, after its block
    uint32_t wake_delay;  // at power-on: instructions from a block boundary to the
                          // moment a wait that ended there hands back to the program,
                          // the phase of the control loop against the audio interrupt
};

// Frames count from power-on at 48 kHz; one block is 48 frames.
struct Record
{
    uint32_t frame;
    uint8_t  kind;
    uint8_t  a;
    uint16_t b;
};
static_assert(sizeof(Record) == 8, "records are 8 bytes in the files");

// A pin as records name it: port * 16 + pin.
inline uint8_t PinId(int port, int pin)
{
    return static_cast<uint8_t>(port * 16 + pin);
}

// Applied at the boundary of the reply they come with.
enum InputKind : uint8_t
{
    kAdcCode  = 1,  // a: pin, b: the 16-bit conversion of its voltage from now on
    kPinLevel = 2,  // a: pin, b: the level an input reads from now on
    kMidiByte = 3,  // a: a byte that has arrived on the MIDI line's UART
};

enum EventKind : uint8_t
{
    kDacInit      = 1,   // a: bit 0 channel one, bit 1 channel two; b: 1 for 8-bit codes
    kDacWrite     = 2,   // a: channel (0, 1), b: code
    kGpioInit     = 3,   // a: pin, b: mode + 256 * pull
    kGpioWrite    = 4,   // a: pin, b: level
    kLcdInit      = 5,   // a: cursor on, b: cursor blinking
    kLcdClear     = 6,   //
    kLcdCursor    = 7,   // a: row, b: column
    kLcdChar      = 8,   // a: character
    kPicture      = 9,   // the program waits: what the display shows now is seen
    kFlashErase   = 10,  // payload: FlashRange
    kFlashProgram = 11,  // payload: FlashRange, then the bytes, padded to 4
    kBlockFigures = 12,  // payload: BlockFigures, at the end of a run
    kRunEnd       = 13,  // a: RunEndReason
};

struct FlashRange
{
    uint32_t offset;
    uint32_t size;  // of the programmed bytes; for an erase, the last offset covered
};

// Instructions the audio callback took per block; the interrupts that came due before
// the one in progress had finished; the interrupts that preempted the program while
// it was not waiting; the instructions of the bring-up before the first wait.
struct BlockFigures
{
    uint32_t blocks;
    uint32_t total_low;  // 64-bit total in two halves
    uint32_t total_high;
    uint32_t max;
    uint32_t overruns;
    uint32_t preemptions;
    uint32_t bring_up;
};

enum RunEndReason : uint8_t
{
    kStopTime        = 0,
    kReset           = 1,
    kBootloaderReset = 2,
};
}  // namespace m7world
