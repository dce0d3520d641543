// The front panel: five buttons read as one resistor ladder and the 16x2 text display,
// served page by page over the settings record.
#pragma once

#include <stdint.h>

#include "daisy_seed.h"

// Display names: modulation sources 0-20, waveforms 0-7, stepped-modulator types 0-4.
extern const char modSourceNames[21][3];
extern const char oscWaveNames[8][4];
extern const char smTypeNames[5][4];

class OscUI
{
  public:
    void Init(daisy::LcdHD44780* aLcd);
    void Button(float aButtonValue);
    void Work();
    void Draw();
    void bufferDrawInt(char* aBufferTo, uint8_t aFrom, uint8_t aTo, int aInt);
    void bufferDrawStr(char* aBufferTo, uint8_t aTo, const char* aBufferFrom);

    uint8_t            button;
    uint8_t            buttonPrevious;
    uint32_t           buttonPreviousTime;
    uint32_t           buttonPreviousCount;
    uint32_t           buttonMult;
    daisy::LcdHD44780* lcd;
    uint8_t            uiMode;
    uint8_t            uiMainRow;
    uint8_t            uiMainCol;
    uint8_t            uiSubRow;
    uint8_t            uiSubCol;
    uint8_t            uiSubColOffset;
    uint8_t            uiSubRowOffset;
    uint8_t            uiLFO;
    uint8_t            uiEG;
    uint8_t            uiCV;
    uint8_t            uiSM;
};
