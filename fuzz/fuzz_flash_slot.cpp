// A damaged flash: any bytes in the first sectors of the QSPI flash, loaded as the
// system page's load does, then played with a button walk over every page. The
// sound must stay finite in every block and the display must show only what the
// panel can draw, whatever the flash held. A random slot almost never carries a
// valid commit, so the input's last byte can ask for one on either slot: then the
// record behind it is what the load's checks have to refuse or take.
#include <stdint.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/qspi_flash.h"
#include "main.h"
#include "ui.h"

namespace
{
constexpr size_t  kBlockFrames = 48;
constexpr uint8_t kUp = 1, kDown = 2, kRight = 4;
constexpr size_t  kFlashBytes = 2 * host::QspiFlash::kSectorSize;

// The pages with the instance they are opened for; the system page is left out of
// the walk, since its items save, load and reboot.
struct PageVisit
{
    uint8_t page, instance;
};
constexpr PageVisit kPages[] = {{1, 0},  {5, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0},
                                {15, 0}, {16, 0}, {18, 0}, {19, 0}, {21, 0}, {30, 0}, {30, 2},
                                {31, 0}, {31, 5}, {32, 0}, {32, 1}, {33, 0}, {33, 2}, {34, 0},
                                {35, 0}, {36, 0}, {36, 1}, {37, 0}};

float Ladder(uint8_t button)
{
    switch(button)
    {
        case kRight: return 0.04f;
        case kUp: return 0.15f;
        case kDown: return 0.25f;
        default: return 0.90f;
    }
}

// What main does before the control loop starts.
void PowerUp(daisy::LcdHD44780& lcd, OscUI& ui)
{
    memset(&fxSettings, 0, sizeof fxSettings);
    memset(&modSources, 0, sizeof modSources);
    sysSampleRate = 48000.0f;
    SetupFX();
    fxSettings.settingsVersion = 3;
    fxSettings.inputChannel    = 0;
    fxSettings.gainInputL      = 1.0f;
    fxSettings.gainInputR      = 1.0f;
    fxSettings.gainOutputL     = 1.0f;
    fxSettings.gainOutputR     = 1.0f;
    daisy::LcdHD44780::Config config{};
    config.cursor_on = true;
    lcd.Init(config);
    ui.Init(&lcd);
    uiRedraw = true;
    ui.Draw();
}

void PlayBlock(uint32_t& noise)
{
    float in[2 * kBlockFrames], out[2 * kBlockFrames];
    for(float& s : in)
    {
        noise = noise * 1664525u + 1013904223u;
        s     = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
    }
    AudioCallback(in, out, 2 * kBlockFrames);
    for(float s : out)
        FUZZ_CHECK(std::isfinite(s));
}

void CheckDisplay()
{
    for(int row = 0; row < 2; row++)
    {
        const std::string text = host::Display::Get().Row(row);
        FUZZ_CHECK(text.size() == 16);
        for(char c : text)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    }
}

void Press(OscUI& ui, uint8_t button, uint32_t& noise)
{
    host::Clock::AdvanceMs(60);
    ui.Button(Ladder(button));
    ui.Work();
    ui.Draw();
    PlayBlock(noise);
    ui.Button(Ladder(0));
    ui.Work();
    ui.Draw();
    CheckDisplay();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static daisy::LcdHD44780 lcd;
    static OscUI             ui;
    PowerUp(lcd, ui);

    std::vector<uint8_t> flash(kFlashBytes, 0xFF);
    memcpy(flash.data(), data, size < kFlashBytes ? size : kFlashBytes);
    const uint8_t commits = size > 0 ? data[size - 1] : 0;
    for(int slot = 0; slot < 2; slot++)
    {
        if(!(commits & (1 << slot)))
            continue;
        HuxFlashSlot* image = reinterpret_cast<HuxFlashSlot*>(flash.data() + slot * sizeof(HuxFlashSlot));
        image->commit.magic    = kFlashCommitMagic;
        // Three bits of sequence number each, so either slot can be the newer one.
        image->commit.sequence = (commits >> (2 + 3 * slot)) & 7u;
        image->commit.checksum = UtilFlashChecksum(image->record, image->commit.magic, image->commit.sequence);
    }
    host::QspiFlash::Get().EraseAll();
    host::QspiFlash::Get().Load(0, flash);
    host::QspiFlash::Get().RefreshWindow();
    UtilFlashLoad();

    uint32_t noise = 1;
    for(const PageVisit& visit : kPages)
    {
        ui.uiMode = visit.page;
        ui.uiLFO = ui.uiEG = ui.uiCV = ui.uiSM = visit.instance;
        ui.uiSubRow = ui.uiSubCol = ui.uiSubRowOffset = ui.uiSubColOffset = 0;
        uiRedraw = true;
        ui.Draw();
        CheckDisplay();
        for(int item = 0; item < 6; item++)
        {
            Press(ui, kUp, noise);
            Press(ui, kDown, noise);
            Press(ui, kRight, noise);
        }
    }
    return 0;
}
