// The front panel: button decoding, repeat and acceleration of held buttons, the page
// machine and every page that edits the settings record.
#include "ui.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "main.h"

const char modSourceNames[21][3] = {"--", "L0", "L1", "L2", "C0", "C1", "G0", "G1", "P0", "P1", "MP",
                                    "MV", "S0", "S1", "S2", "T0", "T1", "T2", "AU", "E0", "E1"};
const char oscWaveNames[8][4]    = {"SIN", "TRI", "SAW", "RAM", "SQU", "TRP", "SAP", "SQP"};
const char smTypeNames[5][4]     = {"NOI", "CRA", "INT", "CHA", "SEQ"};

namespace
{
constexpr uint8_t kButtonNone   = 0;
constexpr uint8_t kButtonUp     = 1;
constexpr uint8_t kButtonDown   = 2;
constexpr uint8_t kButtonLeft   = 3;
constexpr uint8_t kButtonRight  = 4;
constexpr uint8_t kButtonSelect = 5;

constexpr uint8_t kPageMain      = 1;
constexpr uint8_t kPageLevels    = 5;
constexpr uint8_t kPageFilter    = 10;
constexpr uint8_t kPageOverdrive = 11;
constexpr uint8_t kPageDecimator = 12;
constexpr uint8_t kPageAdsr      = 13;
constexpr uint8_t kPageDelay     = 14;
constexpr uint8_t kPageReverb    = 15;
constexpr uint8_t kPageChorus    = 16;
constexpr uint8_t kPageOsc       = 18;
constexpr uint8_t kPagePan       = 19;
constexpr uint8_t kPageSystem    = 20;
constexpr uint8_t kPageMonitor   = 21;
constexpr uint8_t kPageLfo       = 30;
constexpr uint8_t kPageCv        = 31;
constexpr uint8_t kPageOutputs   = 32;
constexpr uint8_t kPageSm        = 33;
constexpr uint8_t kPageSmSeq     = 34;
constexpr uint8_t kPageSmGateLen = 35;
constexpr uint8_t kPageEg        = 36;
constexpr uint8_t kPageSlicer    = 37;

// A press acts only when more than this many milliseconds have passed since the last one
// that acted; with the control loop's 25 ms pass this repeats a held button about every
// second pass.
constexpr uint32_t kRepeatMs = 50;
// Actions of the same button after which the step multiplier grows tenfold.
constexpr uint32_t kRepeatsPerMultStep = 10;
// The largest power of ten in 32 bits. One more tenfold step would wrap around and make a
// long-held button suddenly take tiny (or zero) steps, so the multiplier stops here.
constexpr uint32_t kButtonMultMax = 1000000000u;

constexpr int kLineLength = 16;
constexpr int kLastColumn = kLineLength - 1;

// Shown for a source, waveform or type number that has no name, which only a damaged
// stored record can hold; the name tables are never read outside their bounds.
const char kUnknownName[] = "??";

// Main page, row 1: the stage switches, their letters and the pages they open.
constexpr int  kStageCount                                 = 10;
constexpr bool HuxFXSettings::*kStageSwitches[kStageCount] = {
    &HuxFXSettings::oscOn,       &HuxFXSettings::slicerOn, &HuxFXSettings::decimatorOn,
    &HuxFXSettings::overdriveOn, &HuxFXSettings::filterOn, &HuxFXSettings::adsrOn,
    &HuxFXSettings::panOn,       &HuxFXSettings::delayOn,  &HuxFXSettings::chorusOn,
    &HuxFXSettings::reverbOn,
};
const char        kStageLetters[]          = "OSDOFAPYCR";
constexpr uint8_t kStagePages[kStageCount] = {kPageOsc,    kPageSlicer, kPageDecimator, kPageOverdrive,
                                              kPageFilter, kPageAdsr,   kPagePan,       kPageDelay,
                                              kPageChorus, kPageReverb};
// Main page, row 0: the fixed letters of columns 1-15 and the input routing letters.
const char kMainRow0Letters[] = " UEESSSLLLCCGGPP";
const char kInputLetters[]    = "SLRM";

// One item of a page: its display row and the column where its field begins.
struct SubItem
{
    uint8_t row;
    uint8_t col;
};

// Item orders of the pages, in the order Right visits them.
constexpr SubItem kLevelsItems[]    = {{0, 0}, {0, 2}, {0, 4}, {0, 6}};
constexpr SubItem kOscItems[]       = {{0, 0}, {0, 3}, {0, 9}, {0, 11}, {1, 0}, {1, 9}, {1, 11}};
constexpr SubItem kAdsrItems[]      = {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}, {1, 6}};
constexpr SubItem kFilterItems[]    = {{0, 0}, {0, 2}, {0, 8}};
constexpr SubItem kPanItems[]       = {{0, 0}};
constexpr SubItem kSystemItems[]    = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
constexpr SubItem kDecimatorItems[] = {{0, 0}, {0, 3}, {0, 6}};
constexpr SubItem kOverdriveItems[] = {{0, 0}, {0, 4}};
constexpr SubItem kDelayItems[]     = {{0, 0}, {0, 4}, {1, 0}, {1, 4}};
constexpr SubItem kChorusItems[]    = {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}};
constexpr SubItem kReverbItems[]    = {{0, 0}, {0, 6}, {0, 9}, {0, 12}};
constexpr SubItem kSlicerItems[]    = {{0, 0}, {0, 4}, {0, 7}, {0, 10}, {1, 0}, {1, 4}, {1, 7}};
constexpr SubItem kLfoItems[]       = {{0, 0}, {0, 4}, {0, 10}, {0, 14}};
constexpr SubItem kCvItems[]        = {{0, 0}, {0, 4}};
constexpr SubItem kOutputsItems[]   = {{0, 0}, {0, 4}, {0, 8}, {0, 12}, {1, 8}, {1, 12}};
constexpr SubItem kSmItems[]        = {{0, 0}, {0, 4}, {0, 10}, {0, 14}, {1, 4}, {1, 6}};
constexpr SubItem kSmSeqItems[]     = {{0, 0}, {0, 3}, {0, 7}};
constexpr SubItem kSmGateLenItems[] = {{0, 0}};
constexpr SubItem kEgItems[]        = {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}};

// What Right does on a page's last item.
enum class LastRight
{
    kWrap,
    kStay
};

// Key of an item position, for switching on the selected item.
constexpr unsigned Pos(uint8_t aRow, uint8_t aCol)
{
    return aRow * 256u + aCol;
}
unsigned SubPos(const OscUI& aUi)
{
    return Pos(aUi.uiSubRow, aUi.uiSubCol);
}

bool IsEdit(const OscUI& aUi)
{
    return aUi.button == kButtonUp || aUi.button == kButtonDown;
}
bool IsMove(const OscUI& aUi)
{
    return aUi.button == kButtonLeft || aUi.button == kButtonRight;
}

void OpenPage(OscUI& aUi, uint8_t aPage)
{
    aUi.uiMode   = aPage;
    aUi.uiSubRow = 0;
    aUi.uiSubCol = 0;
}

// Left and Right through a page's items. Returns true for Left on the first item, which
// leaves the page; the caller decides where to. A cursor that is on no item stays.
// One copy for all pages; the template below only supplies each page's item count.
[[gnu::noinline]] bool MoveSubIn(OscUI& aUi, const SubItem* aItems, size_t aCount, LastRight aLastRight)
{
    size_t index = aCount;
    for(size_t i = 0; i < aCount; i++)
        if(aItems[i].row == aUi.uiSubRow && aItems[i].col == aUi.uiSubCol)
            index = i;
    if(index == aCount)
        return false;
    if(aUi.button == kButtonLeft)
    {
        if(index == 0)
            return true;
        index--;
    }
    else if(index + 1 < aCount)
        index++;
    else if(aLastRight == LastRight::kWrap)
        index = 0;
    aUi.uiSubRow = aItems[index].row;
    aUi.uiSubCol = aItems[index].col;
    return false;
}

template <size_t N>
bool MoveSub(OscUI& aUi, const SubItem (&aItems)[N], LastRight aLastRight)
{
    return MoveSubIn(aUi, aItems, N, aLastRight);
}

// The common way of moving: Left on the first item returns to the main page, changing
// only the page so that the main page shows the cell the page was opened from.
template <size_t N>
void MoveSubOrLeave(OscUI& aUi, const SubItem (&aItems)[N], LastRight aLastRight = LastRight::kWrap)
{
    if(MoveSub(aUi, aItems, aLastRight))
        aUi.uiMode = kPageMain;
}

// The edit and draw helpers marked noinline are called from dozens of page items. At
// -O2 the compiler would copy each of them into every caller, which made the front panel
// over a third larger in the board's 128 KB of flash; one shared copy costs only a call.
float Mult(const OscUI& aUi)
{
    return (float)aUi.buttonMult;
}

// Up: value + step × m, a result above aMax becomes aMax. Down: value − step × m, a result
// at or below aMin becomes aMin. Single precision; the field is stored once.
[[gnu::noinline]] void EditFloat(const OscUI& aUi, float& aValue, float aStep, float aMin, float aMax)
{
    const float step = aStep * Mult(aUi);
    float       value;
    if(aUi.button == kButtonUp)
    {
        value = aValue + step;
        if(value > aMax)
            value = aMax;
    }
    else
    {
        value = aValue - step;
        if(value <= aMin)
            value = aMin;
    }
    aValue = value;
}

// The most common item, 0 to 0.99 in hundredths: its own entry point keeps the three
// constants out of the twenty-odd places that edit one.
[[gnu::noinline]] void EditUnit(const OscUI& aUi, float& aValue)
{
    EditFloat(aUi, aValue, 0.01f, 0.0f, 0.99f);
}

// The same two edits with the arithmetic in double precision, for the items whose stored
// values were always produced that way; single and double steps round differently.
[[gnu::noinline]] void UpDouble(const OscUI& aUi, float& aValue, double aStep, double aMax)
{
    float value = (float)((double)aValue + aStep * Mult(aUi));
    if(value > aMax)
        value = (float)aMax;
    aValue = value;
}

[[gnu::noinline]] void DownDouble(const OscUI& aUi, float& aValue, double aStep, double aMin)
{
    float value = (float)((double)aValue - aStep * Mult(aUi));
    if(value <= aMin)
        value = (float)aMin;
    aValue = value;
}

// A choice 0..aMax: Up and Down step by one and stop at the ends, without wrapping.
// Returns whether the value changed; at an end nothing else happens either.
[[gnu::noinline]] bool EditChoice(const OscUI& aUi, uint8_t& aValue, uint8_t aMax)
{
    if(aUi.button == kButtonUp)
    {
        if(aValue >= aMax)
            return false;
        aValue = aValue + 1;
        return true;
    }
    if(aValue == 0)
        return false;
    aValue = aValue - 1;
    return true;
}

// Select on an item with a modulation source: the next source, after 20 "none" again.
[[gnu::noinline]] void NextModSource(uint8_t& aSource)
{
    aSource = aSource <= 19 ? aSource + 1 : 0;
}

[[gnu::noinline]] const char* ModSourceName(uint8_t aSource)
{
    return aSource < sizeof(modSourceNames) / sizeof(modSourceNames[0]) ? modSourceNames[aSource]
                                                                        : kUnknownName;
}

const char* WaveName(uint8_t aWaveform)
{
    return aWaveform < sizeof(oscWaveNames) / sizeof(oscWaveNames[0]) ? oscWaveNames[aWaveform]
                                                                      : kUnknownName;
}

const char* SmTypeName(uint8_t aType)
{
    return aType < sizeof(smTypeNames) / sizeof(smTypeNames[0]) ? smTypeNames[aType] : kUnknownName;
}

// (int)(value × scale) with the product in single precision, truncated toward zero. A
// product outside int (possible only from a damaged stored record) is pinned to the int
// range and NaN shows as 0, since converting those to int is undefined.
[[gnu::noinline]] int ScaledInt(float aValue, float aScale)
{
    const float product = aValue * aScale;
    if(product != product)
        return 0;
    if(product >= 2147483648.0f)
        return INT_MAX;
    if(product < -2147483648.0f)
        return INT_MIN;
    return (int)product;
}

[[gnu::noinline]] void DrawNumber(OscUI& aUi, char* aLine, uint8_t aFrom, uint8_t aTo, float aValue,
                                  float aScale)
{
    aUi.bufferDrawInt(aLine, aFrom, aTo, ScaledInt(aValue, aScale));
}

// A modulation source's name from column aFrom on.
[[gnu::noinline]] void DrawSourceName(OscUI& aUi, char* aLine, uint8_t aFrom, uint8_t aSource)
{
    aUi.bufferDrawStr(aLine, aFrom, ModSourceName(aSource));
}

// A value with its own modulation source: the number while the source is "none", the
// source's name in its place otherwise.
[[gnu::noinline]] void DrawValueOrSource(OscUI& aUi, char* aLine, uint8_t aFrom, uint8_t aTo, float aValue,
                                         float aScale, uint8_t aSource)
{
    if(aSource == 0)
        DrawNumber(aUi, aLine, aFrom, aTo, aValue, aScale);
    else
        DrawSourceName(aUi, aLine, aFrom, aSource);
}

// ---- Fields drawn from tables. Most of what most pages show is a number, perhaps
// replaced by the name of its modulation source, or a source's name alone: each such
// field is one entry of its page's table, and one loop draws them all, which takes
// far less of the board's flash than a call per field.

// How a field shows: its value times 1, 10 or 100, or the name of a source.
enum FieldShow : uint8_t
{
    kShowOnes,
    kShowTenths,
    kShowHundredths,
    kShowSourceName,
};
const float kShowScales[] = {1.0f, 10.0f, 100.0f};

// A field: where in the settings record its value lies (a float, or the source byte of
// a name), where its modulation source lies (0, the version byte, for none), and its
// line and columns. On the pages of one LFO, modulator, envelope or input, the offsets
// are those of the arrays' first elements.
struct DrawField
{
    uint16_t  value;
    uint16_t  source;
    uint8_t   line;
    uint8_t   from;
    uint8_t   to;
    FieldShow show;
};
#define HUX_NUMBER(line, from, to, show, field) {offsetof(HuxFXSettings, field), 0, line, from, to, show}
#define HUX_NUMBER_OR_SOURCE(line, from, to, show, field, source) \
    {offsetof(HuxFXSettings, field), offsetof(HuxFXSettings, source), line, from, to, show}
#define HUX_SOURCE_NAME(line, from, source) {offsetof(HuxFXSettings, source), 0, line, from, from, kShowSourceName}

// Draws the fields of element aIndex of the arrays they name (0 on the other pages).
void DrawFields(OscUI& aUi, char* aLine0, char* aLine1, const DrawField* aFields, uint8_t aCount,
                uint8_t aIndex)
{
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&fxSettings);
    for(uint8_t i = 0; i < aCount; i++)
    {
        const DrawField& field = aFields[i];
        char*            line  = field.line == 0 ? aLine0 : aLine1;
        if(field.show == kShowSourceName)
        {
            DrawSourceName(aUi, line, field.from, record[field.value + aIndex]);
            continue;
        }
        float value;
        memcpy(&value, record + field.value + 4 * aIndex, sizeof(value));
        const uint8_t source = field.source != 0 ? record[field.source + aIndex] : 0;
        DrawValueOrSource(aUi, line, field.from, field.to, value, kShowScales[field.show], source);
    }
}

float NyquistLimit()
{
    return sysSampleRate * 0.5f;
}
// Rates shown ×10 in five columns stop at a tenth of the Nyquist frequency.
float RateLimit()
{
    return sysSampleRate * 0.5f / 10.0f;
}

// ---- Main page: a grid of one-letter cells, 16 in row 0 and 10 in row 1.

void WorkMainRow0(OscUI& aUi)
{
    uint8_t& channel = fxSettings.inputChannel;
    switch(aUi.button)
    {
        case kButtonUp:
            if(aUi.uiMainCol == 0 && channel <= 3)
                channel = channel == 3 ? 0 : channel + 1;
            break;
        case kButtonDown:
            if(aUi.uiMainCol == 0 && channel <= 3)
                channel = channel == 0 ? 3 : channel - 1;
            else if(aUi.uiMainCol == 1)
            {
                aUi.uiMainRow = 1;
                aUi.uiMainCol = 0;
            }
            break;
        case kButtonLeft:
            if(aUi.uiMainCol > 0)
                aUi.uiMainCol--;
            break;
        case kButtonRight:
            if(aUi.uiMainCol < kLastColumn)
                aUi.uiMainCol++;
            else
            {
                aUi.uiMainRow = 1;
                aUi.uiMainCol = 0;
            }
            break;
        case kButtonSelect:
        {
            const uint8_t col = aUi.uiMainCol;
            if(col == 0)
                OpenPage(aUi, kPageLevels);
            else if(col == 1)
                OpenPage(aUi, kPageSystem);
            else if(col <= 3)
            {
                aUi.uiEG = col - 2;
                OpenPage(aUi, kPageEg);
            }
            else if(col <= 6)
            {
                aUi.uiSM = col - 4;
                OpenPage(aUi, kPageSm);
            }
            else if(col <= 9)
            {
                aUi.uiLFO = col - 7;
                OpenPage(aUi, kPageLfo);
            }
            else
            {
                aUi.uiCV = col - 10;
                OpenPage(aUi, kPageCv);
            }
            break;
        }
        default: break;
    }
}

void WorkMainRow1(OscUI& aUi)
{
    const uint8_t col = aUi.uiMainCol;
    switch(aUi.button)
    {
        case kButtonUp: fxSettings.*kStageSwitches[col] = true; break;
        case kButtonDown: fxSettings.*kStageSwitches[col] = false; break;
        case kButtonLeft:
            if(col > 0)
                aUi.uiMainCol--;
            else
            {
                aUi.uiMainRow = 0;
                aUi.uiMainCol = kLastColumn;
            }
            break;
        case kButtonRight:
            if(col + 1 < kStageCount)
                aUi.uiMainCol++;
            else
            {
                aUi.uiMainRow = 0;
                aUi.uiMainCol = 0;
            }
            break;
        case kButtonSelect: OpenPage(aUi, kStagePages[col]); break;
        default: break;
    }
}

void WorkMain(OscUI& aUi)
{
    // A cell outside the grid cannot be reached by the buttons; it ignores them all.
    if(aUi.uiMainRow == 0 && aUi.uiMainCol <= kLastColumn)
        WorkMainRow0(aUi);
    else if(aUi.uiMainRow == 1 && aUi.uiMainCol < kStageCount)
        WorkMainRow1(aUi);
}

void DrawMain(char* aLine0, char* aLine1)
{
    memcpy(aLine0, kMainRow0Letters, kLineLength);
    const uint8_t channel = fxSettings.inputChannel;
    aLine0[0]             = channel <= 3 ? kInputLetters[channel] : ' ';
    for(int col = 0; col < kStageCount; col++)
        aLine1[col] = fxSettings.*kStageSwitches[col] ? kStageLetters[col] : '-';
}

// ---- Levels page: the four gains, in fixed steps of 0.1 whatever the repeat state.

float* LevelField(uint8_t aCol)
{
    switch(aCol)
    {
        case 0: return &fxSettings.gainInputL;
        case 2: return &fxSettings.gainInputR;
        case 4: return &fxSettings.gainOutputL;
        case 6: return &fxSettings.gainOutputR;
        default: return nullptr;
    }
}

void WorkLevels(OscUI& aUi)
{
    if(IsMove(aUi))
    {
        MoveSubOrLeave(aUi, kLevelsItems);
        return;
    }
    float* gain = aUi.uiSubRow == 0 ? LevelField(aUi.uiSubCol) : nullptr;
    if(!IsEdit(aUi) || gain == nullptr)
        return;
    // The test comes before the step, so a gain can end slightly past 0 or 5.
    if(aUi.button == kButtonUp && *gain < 5.0)
        *gain = (float)((double)*gain + 0.1);
    else if(aUi.button == kButtonDown && *gain > 0.0)
        *gain = (float)((double)*gain - 0.1);
}

const DrawField kLevelsFields[] = {
    HUX_NUMBER(0, 0, 1, kShowTenths, gainInputL),
    HUX_NUMBER(0, 2, 3, kShowTenths, gainInputR),
    HUX_NUMBER(0, 4, 5, kShowTenths, gainOutputL),
    HUX_NUMBER(0, 6, 7, kShowTenths, gainOutputR),
};

// ---- Oscillator page: row 0 oscillator 1, row 1 oscillator 2.

void EditOsc(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            if(EditChoice(aUi, s.oscWaveform, 7))
                FXOscSet();
            break;
        case Pos(0, 3):
            EditFloat(aUi, s.oscFreq, 1.0f, 1.0f, NyquistLimit());
            FXOscSet();
            break;
        case Pos(0, 9):
            if(aUi.button == kButtonUp)
                UpDouble(aUi, s.oscAmp, 0.01, 0.99);
            else
                DownDouble(aUi, s.oscAmp, 0.01, 0.0);
            FXOscSet();
            break;
        case Pos(0, 11):
            EditFloat(aUi, s.oscDetune, 1.0f, 0.0f, NyquistLimit());
            FXOscSet();
            break;
        case Pos(1, 0):
            if(EditChoice(aUi, s.oscWaveform2, 7))
                FXOscSet();
            break;
        case Pos(1, 9):
            if(aUi.button == kButtonUp)
                UpDouble(aUi, s.oscAmp2, 0.01, 0.99);
            else
                DownDouble(aUi, s.oscAmp2, 0.01, 0.0);
            FXOscSet();
            break;
        case Pos(1, 11):
            EditFloat(aUi, s.oscDetune2, 1.0f, 0.0f, NyquistLimit());
            FXOscSet();
            break;
        default: break;
    }
}

void SelectOsc(const OscUI& aUi)
{
    switch(SubPos(aUi))
    {
        case Pos(0, 3): NextModSource(fxSettings.oscFreqMod); break;
        case Pos(0, 9): NextModSource(fxSettings.oscAmpMod); break;
        case Pos(1, 9): NextModSource(fxSettings.oscAmp2Mod); break;
        case Pos(1, 11): NextModSource(fxSettings.oscDetune2Mod); break;
        default: break;
    }
}

void WorkOsc(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditOsc(aUi);
    else if(aUi.button == kButtonSelect)
        SelectOsc(aUi);
    else
        MoveSubOrLeave(aUi, kOscItems);
}

void DrawOscWaves(OscUI& aUi, char* aLine0, char* aLine1)
{
    aUi.bufferDrawStr(aLine0, 0, WaveName(fxSettings.oscWaveform));
    aUi.bufferDrawStr(aLine1, 0, WaveName(fxSettings.oscWaveform2));
}

const DrawField kOscFields[] = {
    HUX_NUMBER_OR_SOURCE(0, 3, 7, kShowOnes, oscFreq, oscFreqMod),
    HUX_NUMBER_OR_SOURCE(0, 9, 10, kShowHundredths, oscAmp, oscAmpMod),
    HUX_NUMBER(0, 11, 15, kShowOnes, oscDetune),
    HUX_NUMBER_OR_SOURCE(1, 9, 10, kShowHundredths, oscAmp2, oscAmp2Mod),
    HUX_NUMBER_OR_SOURCE(1, 11, 15, kShowOnes, oscDetune2, oscDetune2Mod),
};

// ---- ADSR page: the amplitude envelope of the voice.

void EditAdsr(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            EditFloat(aUi, s.adsrAttack, 0.01f, 0.0f, 9.0f);
            FXAdsrSet();
            break;
        case Pos(0, 3):
            EditFloat(aUi, s.adsrDecay, 0.01f, 0.0f, 9.0f);
            FXAdsrSet();
            break;
        case Pos(0, 6):
            EditUnit(aUi, s.adsrSustain);
            FXAdsrSet();
            break;
        case Pos(0, 9):
            EditFloat(aUi, s.adsrRelease, 0.01f, 0.0f, 9.99f);
            FXAdsrSet();
            break;
        case Pos(1, 0): EditUnit(aUi, s.adsrGateLevel); break;
        default: break;
    }
}

void WorkAdsr(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditAdsr(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(1, 3))
            NextModSource(fxSettings.adsrGateMod);
        else if(SubPos(aUi) == Pos(1, 6))
            NextModSource(fxSettings.adsrSustainMod);
    }
    else
        MoveSubOrLeave(aUi, kAdsrItems);
}

const DrawField kAdsrFields[] = {
    HUX_NUMBER(0, 0, 2, kShowHundredths, adsrAttack),
    HUX_NUMBER(0, 3, 5, kShowHundredths, adsrDecay),
    HUX_NUMBER(0, 6, 8, kShowHundredths, adsrSustain),
    HUX_NUMBER(0, 9, 11, kShowHundredths, adsrRelease),
    HUX_NUMBER(1, 0, 1, kShowHundredths, adsrGateLevel),
    HUX_SOURCE_NAME(1, 3, adsrGateMod),
    HUX_SOURCE_NAME(1, 6, adsrSustainMod),
};

// ---- Filter page.

// Filter types 1 low-pass, 2 high-pass, 3 band-pass in a ring; any other type is left
// alone (the audio callback reads it as "unfiltered").
void EditFilterType(const OscUI& aUi, uint8_t& aType)
{
    if(aType < 1 || aType > 3)
        return;
    if(aUi.button == kButtonUp)
        aType = aType == 3 ? 1 : aType + 1;
    else
        aType = aType == 1 ? 3 : aType - 1;
}

void WorkFilter(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kFilterItems);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 2))
            NextModSource(s.filterFreqMod);
        else if(SubPos(aUi) == Pos(0, 8))
            NextModSource(s.filterResMod);
    }
    else if(SubPos(aUi) == Pos(0, 0))
        EditFilterType(aUi, s.filterType);
    else if(SubPos(aUi) == Pos(0, 2))
    {
        EditFloat(aUi, s.filterFreq, 10.0f, 0.0f, NyquistLimit());
        FXFilterSet();
    }
    else if(SubPos(aUi) == Pos(0, 8))
    {
        EditUnit(aUi, s.filterRes);
        FXFilterSet();
    }
}

void DrawFilterType(char* aLine0)
{
    const uint8_t type = fxSettings.filterType;
    aLine0[0]          = type >= 1 && type <= 3 ? "LHB"[type - 1] : ' ';
}

const DrawField kFilterFields[] = {
    HUX_NUMBER_OR_SOURCE(0, 2, 6, kShowOnes, filterFreq, filterFreqMod),
    HUX_NUMBER_OR_SOURCE(0, 8, 9, kShowHundredths, filterRes, filterResMod),
};

// ---- Pan page: a single item; Right leaves the cursor on it.

void WorkPan(OscUI& aUi)
{
    float& pan = fxSettings.panPan;
    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kPanItems, LastRight::kStay);
    else if(SubPos(aUi) != Pos(0, 0))
        return;
    else if(aUi.button == kButtonSelect)
        NextModSource(fxSettings.panPanMod);
    else if(aUi.button == kButtonUp)
        EditUnit(aUi, pan);
    else
        DownDouble(aUi, pan, 0.01, 0.0);
}

const DrawField kPanFields[] = {HUX_NUMBER_OR_SOURCE(0, 0, 2, kShowHundredths, panPan, panPanMod)};

// ---- System page: "A" input monitor, "S" save, "L" load, "G" gate length, ">" outputs.

// A save or load that did not do what was asked says so on row 1, under its item, in
// the panel's own words: "--" nothing saved, "??" a saved record that cannot be taken
// (the settings in use stay) or a save the flash did not take. The note stays until
// the next press, which redraws the page without it.
const char* systemNote    = nullptr;
uint8_t     systemNoteCol = 0;

void NoteFlashResult(uint8_t aCol)
{
    systemNoteCol = aCol;
    switch(sysFlashResult)
    {
        case FLASH_EMPTY: systemNote = "--"; break;
        case FLASH_REFUSED:
        case FLASH_FAILED: systemNote = kUnknownName; break;
        default: systemNote = nullptr; break;
    }
}

void WorkSystem(OscUI& aUi)
{
    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kSystemItems);
    else if(aUi.button == kButtonUp)
    {
        if(SubPos(aUi) == Pos(0, 1))
        {
            UtilFlashSave();
            NoteFlashResult(1);
        }
        else if(SubPos(aUi) == Pos(0, 2))
        {
            UtilFlashLoad();
            NoteFlashResult(2);
        }
    }
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 0))
            OpenPage(aUi, kPageMonitor);
        else if(SubPos(aUi) == Pos(0, 3))
            OpenPage(aUi, kPageSmGateLen);
        else if(SubPos(aUi) == Pos(0, 4))
            OpenPage(aUi, kPageOutputs);
    }
}

void DrawSystem(OscUI& aUi, char* aLine0, char* aLine1)
{
    memcpy(aLine0, "ASLG>", 5);
    if(systemNote != nullptr)
        aUi.bufferDrawStr(aLine1, systemNoteCol, systemNote);
}

// ---- Input monitor page: the six control inputs ×1000. Each value may take four
// columns and the next one overwrites the fourth; the last is cut at the line's end.

void WorkMonitor(OscUI& aUi)
{
    if(aUi.button == kButtonLeft)
        OpenPage(aUi, kPageSystem);
}

void DrawMonitor(OscUI& aUi, char* aLine0)
{
    for(uint8_t k = 0; k < 6; k++)
        DrawNumber(aUi, aLine0, 3 * k, 3 * k + 3, modSources.cvValue[k], 1000.0f);
}

// ---- Decimator page.

void EditDecimator(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            EditFloat(aUi, s.decimatorDownsampleFactor, 0.1f, 0.0f, 0.99f);
            FXDecimatorSet();
            break;
        case Pos(0, 3):
            EditUnit(aUi, s.decimatorBitcrushFactor);
            FXDecimatorSet();
            break;
        case Pos(0, 6):
            // Whole bits, one per press, 0-16.
            if(aUi.button == kButtonUp && s.decimatorBitsToCrush < 16)
            {
                s.decimatorBitsToCrush = s.decimatorBitsToCrush + 1;
                FXDecimatorSet();
            }
            else if(aUi.button == kButtonDown && s.decimatorBitsToCrush > 0)
            {
                s.decimatorBitsToCrush = s.decimatorBitsToCrush - 1;
                FXDecimatorSet();
            }
            break;
        default: break;
    }
}

void WorkDecimator(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditDecimator(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 3))
            NextModSource(fxSettings.decimatorBitcrushFactorMod);
    }
    else
        MoveSubOrLeave(aUi, kDecimatorItems);
}

const DrawField kDecimatorFields[] = {
    HUX_NUMBER(0, 0, 1, kShowHundredths, decimatorDownsampleFactor),
    HUX_NUMBER_OR_SOURCE(0, 3, 4, kShowHundredths, decimatorBitcrushFactor, decimatorBitcrushFactorMod),
};

// ---- Overdrive page: Right on the drive, the last item, leaves the cursor there.

void WorkOverdrive(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    float*         value;
    uint8_t*       source;
    if(SubPos(aUi) == Pos(0, 0))
    {
        value  = &s.overdriveGain;
        source = &s.overdriveGainMod;
    }
    else if(SubPos(aUi) == Pos(0, 4))
    {
        value  = &s.overdriveDrive;
        source = &s.overdriveDriveMod;
    }
    else
        return;

    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kOverdriveItems, LastRight::kStay);
    else if(aUi.button == kButtonSelect)
        NextModSource(*source);
    else
    {
        if(aUi.button == kButtonUp)
            EditFloat(aUi, *value, 0.01f, 0.0f, value == &s.overdriveGain ? 2.0f : 1.0f);
        else
            DownDouble(aUi, *value, 0.01, 0.0);
        FXOverdriveSet();
    }
}

const DrawField kOverdriveFields[] = {
    HUX_NUMBER_OR_SOURCE(0, 0, 2, kShowHundredths, overdriveGain, overdriveGainMod),
    HUX_NUMBER_OR_SOURCE(0, 4, 6, kShowHundredths, overdriveDrive, overdriveDriveMod),
};

// ---- Delay page: row 0 left, row 1 right; both rows share the two source fields.

// Delay times in fixed steps of 0.1 s whatever the repeat state; Up stops once a time has
// reached 2.0 s and Down below 0.1 s, both tested before the step.
void EditDelayTime(const OscUI& aUi, float& aTime)
{
    if(aUi.button == kButtonUp)
    {
        if(aTime < 2.0f)
        {
            aTime = (float)((double)aTime + 0.1);
            FXDelaySet();
        }
    }
    else if((double)aTime >= 0.1)
    {
        aTime = (float)((double)aTime - 0.1);
        FXDelaySet();
    }
}

void WorkDelay(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    if(IsMove(aUi))
    {
        MoveSubOrLeave(aUi, kDelayItems);
        return;
    }
    const bool left = aUi.uiSubRow == 0;
    if(aUi.uiSubRow > 1 || (aUi.uiSubCol != 0 && aUi.uiSubCol != 4))
        return;
    const bool time = aUi.uiSubCol == 0;
    if(aUi.button == kButtonSelect)
        NextModSource(time ? s.delayDelayMod : s.delayFeedbackMod);
    else if(time)
        EditDelayTime(aUi, left ? s.delayDelayL : s.delayDelayR);
    else
        EditUnit(aUi, left ? s.delayFeedbackL : s.delayFeedbackR);
}

const DrawField kDelayFields[] = {
    HUX_NUMBER_OR_SOURCE(0, 0, 2, kShowHundredths, delayDelayL, delayDelayMod),
    HUX_NUMBER_OR_SOURCE(0, 4, 5, kShowHundredths, delayFeedbackL, delayFeedbackMod),
    HUX_NUMBER_OR_SOURCE(1, 0, 2, kShowHundredths, delayDelayR, delayDelayMod),
    HUX_NUMBER_OR_SOURCE(1, 4, 5, kShowHundredths, delayFeedbackR, delayFeedbackMod),
};

// ---- Chorus page. Select on the LFO rate is a second way back to the main page.

void EditChorus(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            EditUnit(aUi, s.chorusDelay);
            FXChorusSet();
            break;
        case Pos(0, 3):
            EditUnit(aUi, s.chorusFeedback);
            FXChorusSet();
            break;
        case Pos(0, 6):
            if(aUi.button == kButtonUp)
                EditUnit(aUi, s.chorusLfoDepth);
            else
                DownDouble(aUi, s.chorusLfoDepth, 0.01, 0.0);
            FXChorusSet();
            break;
        case Pos(0, 9):
            EditFloat(aUi, s.chorusLfoFreq, 1.0f, 0.0f, 10000.0f);
            FXChorusSet();
            break;
        case Pos(1, 0): EditUnit(aUi, s.chorusDry); break;
        case Pos(1, 3): EditUnit(aUi, s.chorusWet); break;
        default: break;
    }
}

void WorkChorus(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditChorus(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 9))
            aUi.uiMode = kPageMain;
    }
    else
        MoveSubOrLeave(aUi, kChorusItems);
}

const DrawField kChorusFields[] = {
    HUX_NUMBER(0, 0, 1, kShowHundredths, chorusDelay),
    HUX_NUMBER(0, 3, 4, kShowHundredths, chorusFeedback),
    HUX_NUMBER(0, 6, 7, kShowHundredths, chorusLfoDepth),
    HUX_NUMBER(0, 9, 13, kShowOnes, chorusLfoFreq),
    HUX_NUMBER(1, 0, 1, kShowHundredths, chorusDry),
    HUX_NUMBER(1, 3, 4, kShowHundredths, chorusWet),
};

// ---- Reverb page.

void EditReverb(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            EditFloat(aUi, s.reverbLPFFreq, 1.0f, 0.0f, NyquistLimit());
            FXReverbSet();
            break;
        case Pos(0, 6):
            EditUnit(aUi, s.reverbFeedback);
            FXReverbSet();
            break;
        case Pos(0, 9): EditUnit(aUi, s.reverbDry); break;
        case Pos(0, 12):
            if(aUi.button == kButtonUp)
                UpDouble(aUi, s.reverbWet, 0.01, 0.99);
            else
                EditUnit(aUi, s.reverbWet);
            break;
        default: break;
    }
}

void WorkReverb(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditReverb(aUi);
    else if(IsMove(aUi))
        MoveSubOrLeave(aUi, kReverbItems);
}

const DrawField kReverbFields[] = {
    HUX_NUMBER(0, 0, 4, kShowOnes, reverbLPFFreq),
    HUX_NUMBER(0, 6, 7, kShowHundredths, reverbFeedback),
    HUX_NUMBER(0, 9, 10, kShowHundredths, reverbDry),
    HUX_NUMBER(0, 12, 13, kShowHundredths, reverbWet),
};

// ---- Slicer page: row 0 the recording side, row 1 the playback side.

// The two counts are unsigned: an Up that would pass the limit, or a Down that would
// reach zero, leaves the count as it was. The sums are formed in 64 bits so that a
// large multiplier cannot wrap them back into range.
void EditSlicerCount(const OscUI& aUi, uint32_t& aCount, uint64_t aStep, uint64_t aMax)
{
    const uint64_t step = aStep * aUi.buttonMult;
    if(aUi.button == kButtonUp)
    {
        const uint64_t sum = aCount + step;
        if(sum <= aMax)
            aCount = (uint32_t)sum;
    }
    else if(aCount > step)
        aCount = (uint32_t)(aCount - step);
    FXSlicerSet();
}

// The recording stays inside the slicer's buffer of 480000 samples.
constexpr uint64_t kSlicerRecordMax = 479999;
constexpr uint64_t kSlicerRepeatMax = 998;

void EditSlicer(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    switch(SubPos(aUi))
    {
        case Pos(0, 0): EditSlicerCount(aUi, s.slicer_record_samples_max, 1000, kSlicerRecordMax); break;
        case Pos(0, 7): EditUnit(aUi, s.slicerRSMModGateLevel); break;
        case Pos(0, 10):
            s.slicerTrigMode = aUi.button == kButtonUp;
            FXSlicerSet();
            break;
        case Pos(1, 0): EditSlicerCount(aUi, s.slicer_playback_rep_max, 1, kSlicerRepeatMax); break;
        case Pos(1, 7): EditUnit(aUi, s.slicerPRMModGateLevel); break;
        default: break;
    }
}

void WorkSlicer(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditSlicer(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 4))
            NextModSource(fxSettings.slicerRSMMod);
        else if(SubPos(aUi) == Pos(1, 4))
            NextModSource(fxSettings.slicerPRMMod);
    }
    else
        MoveSubOrLeave(aUi, kSlicerItems);
}

void DrawSlicerCounts(OscUI& aUi, char* aLine0, char* aLine1)
{
    const HuxFXSettings& s = fxSettings;
    // The recording maximum in thousands of samples, so that it fits three columns.
    aUi.bufferDrawInt(aLine0, 0, 2, (int)(s.slicer_record_samples_max / 1000));
    aLine0[10] = s.slicerTrigMode ? 'T' : '-';
    aUi.bufferDrawInt(aLine1, 0, 3, (int)s.slicer_playback_rep_max);
}

const DrawField kSlicerFields[] = {
    HUX_SOURCE_NAME(0, 4, slicerRSMMod),
    HUX_NUMBER(0, 7, 8, kShowHundredths, slicerRSMModGateLevel),
    HUX_SOURCE_NAME(1, 4, slicerPRMMod),
    HUX_NUMBER(1, 7, 8, kShowHundredths, slicerPRMModGateLevel),
};

// ---- LFO page, for LFO uiLFO.

void EditLfo(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    const uint8_t  n = aUi.uiLFO;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            if(EditChoice(aUi, s.lfoWaveform[n], 7))
                FXLFOSet(n);
            break;
        case Pos(0, 4):
            EditFloat(aUi, s.lfoFreq[n], 0.1f, 0.0f, RateLimit());
            FXLFOSet(n);
            break;
        case Pos(0, 10):
            EditFloat(aUi, s.lfoAmp[n], 0.01f, 0.0f, 9.99f);
            FXLFOSet(n);
            break;
        case Pos(0, 14):
            EditUnit(aUi, s.lfoOffset[n]);
            FXLFOSet(n);
            break;
        default: break;
    }
}

void WorkLfo(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditLfo(aUi);
    else if(IsMove(aUi))
        MoveSubOrLeave(aUi, kLfoItems);
}

const DrawField kLfoFields[] = {
    HUX_NUMBER(0, 4, 8, kShowTenths, lfoFreq),
    HUX_NUMBER(0, 10, 12, kShowHundredths, lfoAmp),
    HUX_NUMBER(0, 14, 15, kShowHundredths, lfoOffset),
};

// ---- CV input page, for control input uiCV. ModFactor reads both fields itself.

void WorkCv(OscUI& aUi)
{
    const uint8_t n = aUi.uiCV;
    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kCvItems);
    else if(!IsEdit(aUi))
        return;
    else if(SubPos(aUi) == Pos(0, 0))
        EditFloat(aUi, fxSettings.cvAmp[n], 0.01f, 0.0f, 9.99f);
    else if(SubPos(aUi) == Pos(0, 4))
        EditFloat(aUi, fxSettings.cvOffset[n], 0.01f, -0.99f, 0.99f);
}

const DrawField kCvFields[] = {
    HUX_NUMBER(0, 0, 2, kShowHundredths, cvAmp),
    HUX_NUMBER(0, 4, 6, kShowHundredths, cvOffset),
};

// ---- Outputs page: the sources of the two CV and two gate outputs, the gate levels.

uint8_t* OutputSource(unsigned aPos)
{
    switch(aPos)
    {
        case Pos(0, 0): return &fxSettings.outCV0Mod;
        case Pos(0, 4): return &fxSettings.outCV1Mod;
        case Pos(0, 8): return &fxSettings.outGate0Mod;
        case Pos(0, 12): return &fxSettings.outGate1Mod;
        default: return nullptr;
    }
}

void WorkOutputs(OscUI& aUi)
{
    uint8_t* source = OutputSource(SubPos(aUi));
    if(IsMove(aUi))
        MoveSubOrLeave(aUi, kOutputsItems);
    else if(aUi.button == kButtonSelect)
    {
        if(source != nullptr)
            NextModSource(*source);
    }
    else if(SubPos(aUi) == Pos(1, 8))
        EditUnit(aUi, fxSettings.outGate0Level);
    else if(SubPos(aUi) == Pos(1, 12))
        EditUnit(aUi, fxSettings.outGate1Level);
}

const DrawField kOutputsFields[] = {
    HUX_SOURCE_NAME(0, 0, outCV0Mod),
    HUX_SOURCE_NAME(0, 4, outCV1Mod),
    HUX_SOURCE_NAME(0, 8, outGate0Mod),
    HUX_SOURCE_NAME(0, 12, outGate1Mod),
    HUX_NUMBER(1, 8, 10, kShowHundredths, outGate0Level),
    HUX_NUMBER(1, 12, 14, kShowHundredths, outGate1Level),
};

// ---- SM page, for stepped modulator uiSM. The modulator reads its sync source and
// level from the settings itself; only the four parameters it copies need FXSMSet.

void EditSm(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    const uint8_t  n = aUi.uiSM;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            if(EditChoice(aUi, s.smType[n], 4))
                FXSMSet(n);
            break;
        case Pos(0, 4):
            EditFloat(aUi, s.smFreq[n], 0.1f, 0.0f, RateLimit());
            FXSMSet(n);
            break;
        case Pos(0, 10):
            EditFloat(aUi, s.smAmp[n], 0.01f, 0.0f, 9.99f);
            FXSMSet(n);
            break;
        case Pos(0, 14):
            EditUnit(aUi, s.smOffset[n]);
            FXSMSet(n);
            break;
        case Pos(1, 6): EditFloat(aUi, s.smSyncLevel[n], 0.01f, 0.0f, 1.0f); break;
        default: break;
    }
}

void WorkSm(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditSm(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(0, 0))
        {
            OpenPage(aUi, kPageSmSeq);
            aUi.uiSubRowOffset = 0;
        }
        else if(SubPos(aUi) == Pos(1, 4))
            NextModSource(fxSettings.smSyncMod[aUi.uiSM]);
    }
    else
        MoveSubOrLeave(aUi, kSmItems);
}

const DrawField kSmFields[] = {
    HUX_NUMBER(0, 4, 8, kShowTenths, smFreq),
    HUX_NUMBER(0, 10, 12, kShowHundredths, smAmp),
    HUX_NUMBER(0, 14, 15, kShowHundredths, smOffset),
    // The source name runs straight into the level digits.
    HUX_SOURCE_NAME(1, 4, smSyncMod),
    HUX_NUMBER(1, 6, 8, kShowHundredths, smSyncLevel),
};

// ---- SM sequence page: step cursor, the step's note and its value.

constexpr uint8_t kSeqLastStep = 15;

// The step cursor indexes the 16 stored steps; it never leaves 0-15 through the buttons,
// and a stray value is read as the last step rather than outside the arrays.
uint8_t SeqStep(const OscUI& aUi)
{
    return aUi.uiSubRowOffset <= kSeqLastStep ? aUi.uiSubRowOffset : kSeqLastStep;
}

void EditSeqNote(const OscUI& aUi, uint8_t& aNote, float& aValue)
{
    const uint32_t m = aUi.buttonMult;
    if(aUi.button == kButtonUp)
    {
        if(aNote > 126)
            return;
        const uint32_t sum = aNote + m;
        aNote              = sum > 127 ? 127 : (uint8_t)sum;
    }
    else
    {
        if(aNote == 0)
            return;
        aNote = m > aNote ? 0 : (uint8_t)(aNote - m);
    }
    // A note edit always overwrites the step's value with the note's.
    aValue = mtoval(aNote);
}

void WorkSmSeq(OscUI& aUi)
{
    HuxFXSettings& s     = fxSettings;
    const uint8_t  n     = aUi.uiSM;
    const uint8_t  step  = SeqStep(aUi);
    uint8_t&       note  = s.smSeqMidi[n][step];
    float&         value = s.smSeqVal[n][step];
    if(IsMove(aUi))
    {
        // Left leaves only from step 0: the user first moves the cursor back.
        if(MoveSub(aUi, kSmSeqItems, LastRight::kWrap) && step == 0)
            OpenPage(aUi, kPageSm);
        return;
    }
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            if(aUi.button == kButtonUp && step > 0)
                aUi.uiSubRowOffset = step - 1;
            else if(aUi.button == kButtonDown && step < kSeqLastStep)
                aUi.uiSubRowOffset = step + 1;
            else if(aUi.button == kButtonSelect)
                s.smSeqLen[n] = step + 1;
            break;
        case Pos(0, 3):
            if(aUi.button == kButtonSelect)
            {
                note  = 36;
                value = mtoval(36);
            }
            else
                EditSeqNote(aUi, note, value);
            break;
        case Pos(0, 7):
            if(aUi.button == kButtonSelect)
                value = 0.5f;
            else
                EditFloat(aUi, value, 0.001f, 0.0f, 4.0f);
            break;
        default: break;
    }
}

void DrawSmSeq(OscUI& aUi, char* aLine0)
{
    const HuxFXSettings& s    = fxSettings;
    const uint8_t        n    = aUi.uiSM;
    const uint8_t        step = SeqStep(aUi);
    aUi.bufferDrawInt(aLine0, 0, 1, step);
    aUi.bufferDrawInt(aLine0, 3, 5, s.smSeqMidi[n][step]);
    DrawNumber(aUi, aLine0, 7, 11, s.smSeqVal[n][step], 1000.0f);
    if(step + 1 == s.smSeqLen[n])
        aLine0[13] = '*';
}

// ---- SM gate length page: one value for all three stepped modulators.

void WorkSmGateLen(OscUI& aUi)
{
    if(aUi.button == kButtonLeft)
        MoveSubOrLeave(aUi, kSmGateLenItems, LastRight::kStay);
    else if(IsEdit(aUi) && SubPos(aUi) == Pos(0, 0))
        EditUnit(aUi, fxSettings.smGateLen);
}

const DrawField kSmGateLenFields[] = {HUX_NUMBER(0, 0, 1, kShowHundredths, smGateLen)};

// ---- EG page, for envelope generator uiEG.

void EditEg(OscUI& aUi)
{
    HuxFXSettings& s = fxSettings;
    const uint8_t  n = aUi.uiEG;
    switch(SubPos(aUi))
    {
        case Pos(0, 0):
            EditFloat(aUi, s.egAttack[n], 0.01f, 0.0f, 9.0f);
            FXEGSet(n);
            break;
        case Pos(0, 3):
            EditFloat(aUi, s.egDecay[n], 0.01f, 0.0f, 9.0f);
            FXEGSet(n);
            break;
        case Pos(0, 6):
            EditUnit(aUi, s.egSustain[n]);
            FXEGSet(n);
            break;
        case Pos(0, 9):
            EditFloat(aUi, s.egRelease[n], 0.01f, 0.0f, 9.99f);
            FXEGSet(n);
            break;
        case Pos(1, 0): EditUnit(aUi, s.egGateLevel[n]); break;
        default: break;
    }
}

void WorkEg(OscUI& aUi)
{
    if(IsEdit(aUi))
        EditEg(aUi);
    else if(aUi.button == kButtonSelect)
    {
        if(SubPos(aUi) == Pos(1, 3))
            NextModSource(fxSettings.egGateMod[aUi.uiEG]);
    }
    else
        MoveSubOrLeave(aUi, kEgItems);
}

// No separating columns: wide values run together.
const DrawField kEgFields[] = {
    HUX_NUMBER(0, 0, 2, kShowHundredths, egAttack),
    HUX_NUMBER(0, 3, 5, kShowHundredths, egDecay),
    HUX_NUMBER(0, 6, 8, kShowHundredths, egSustain),
    HUX_NUMBER(0, 9, 11, kShowHundredths, egRelease),
    HUX_NUMBER(1, 0, 1, kShowHundredths, egGateLevel),
    HUX_SOURCE_NAME(1, 3, egGateMod),
};
#undef HUX_NUMBER
#undef HUX_NUMBER_OR_SOURCE
#undef HUX_SOURCE_NAME

// Which element of the arrays a page's fields show.
enum FieldsOf : uint8_t
{
    kOfPage,
    kOfLfo,
    kOfSm,
    kOfEg,
    kOfCv,
};

struct FieldPage
{
    const DrawField* fields;
    uint8_t          page;
    uint8_t          count;
    FieldsOf         of;
};
#define HUX_FIELD_PAGE(page, fields, of) {fields, page, sizeof(fields) / sizeof(fields[0]), of}
const FieldPage kFieldPages[] = {
    HUX_FIELD_PAGE(kPageLevels, kLevelsFields, kOfPage),
    HUX_FIELD_PAGE(kPageFilter, kFilterFields, kOfPage),
    HUX_FIELD_PAGE(kPageOverdrive, kOverdriveFields, kOfPage),
    HUX_FIELD_PAGE(kPageDecimator, kDecimatorFields, kOfPage),
    HUX_FIELD_PAGE(kPageAdsr, kAdsrFields, kOfPage),
    HUX_FIELD_PAGE(kPageDelay, kDelayFields, kOfPage),
    HUX_FIELD_PAGE(kPageReverb, kReverbFields, kOfPage),
    HUX_FIELD_PAGE(kPageChorus, kChorusFields, kOfPage),
    HUX_FIELD_PAGE(kPageOsc, kOscFields, kOfPage),
    HUX_FIELD_PAGE(kPagePan, kPanFields, kOfPage),
    HUX_FIELD_PAGE(kPageLfo, kLfoFields, kOfLfo),
    HUX_FIELD_PAGE(kPageCv, kCvFields, kOfCv),
    HUX_FIELD_PAGE(kPageOutputs, kOutputsFields, kOfPage),
    HUX_FIELD_PAGE(kPageSm, kSmFields, kOfSm),
    HUX_FIELD_PAGE(kPageSmGateLen, kSmGateLenFields, kOfPage),
    HUX_FIELD_PAGE(kPageEg, kEgFields, kOfEg),
    HUX_FIELD_PAGE(kPageSlicer, kSlicerFields, kOfPage),
};
#undef HUX_FIELD_PAGE

uint8_t FieldsIndex(const OscUI& aUi, FieldsOf aOf)
{
    switch(aOf)
    {
        case kOfLfo: return aUi.uiLFO;
        case kOfSm: return aUi.uiSM;
        case kOfEg: return aUi.uiEG;
        case kOfCv: return aUi.uiCV;
        default: return 0;
    }
}

// Draws the table fields of the current page. Returns false for a page that has none.
bool DrawPageFields(OscUI& aUi, char* aLine0, char* aLine1)
{
    for(const FieldPage& page : kFieldPages)
        if(page.page == aUi.uiMode)
        {
            DrawFields(aUi, aLine0, aLine1, page.fields, page.count, FieldsIndex(aUi, page.of));
            return true;
        }
    return false;
}

// Fills the two lines for the current page. Returns false for a page number that is no
// page, which leaves the display as it was.
bool DrawPage(OscUI& aUi, char* aLine0, char* aLine1)
{
    const HuxFXSettings& s = fxSettings;
    switch(aUi.uiMode)
    {
        case kPageMain: DrawMain(aLine0, aLine1); return true;
        case kPageSystem: DrawSystem(aUi, aLine0, aLine1); return true;
        case kPageMonitor: DrawMonitor(aUi, aLine0); return true;
        case kPageSmSeq: DrawSmSeq(aUi, aLine0); return true;
        // What these pages show besides their table fields; no two overlap.
        case kPageOsc: DrawOscWaves(aUi, aLine0, aLine1); break;
        case kPageFilter: DrawFilterType(aLine0); break;
        case kPageDecimator: aUi.bufferDrawInt(aLine0, 6, 7, s.decimatorBitsToCrush); break;
        case kPageLfo: aUi.bufferDrawStr(aLine0, 0, WaveName(s.lfoWaveform[aUi.uiLFO])); break;
        case kPageSm: aUi.bufferDrawStr(aLine0, 0, SmTypeName(s.smType[aUi.uiSM])); break;
        case kPageSlicer: DrawSlicerCounts(aUi, aLine0, aLine1); break;
        default: break;
    }
    return DrawPageFields(aUi, aLine0, aLine1);
}

void WorkPage(OscUI& aUi)
{
    switch(aUi.uiMode)
    {
        case kPageMain: WorkMain(aUi); break;
        case kPageLevels: WorkLevels(aUi); break;
        case kPageFilter: WorkFilter(aUi); break;
        case kPageOverdrive: WorkOverdrive(aUi); break;
        case kPageDecimator: WorkDecimator(aUi); break;
        case kPageAdsr: WorkAdsr(aUi); break;
        case kPageDelay: WorkDelay(aUi); break;
        case kPageReverb: WorkReverb(aUi); break;
        case kPageChorus: WorkChorus(aUi); break;
        case kPageOsc: WorkOsc(aUi); break;
        case kPagePan: WorkPan(aUi); break;
        case kPageSystem: WorkSystem(aUi); break;
        case kPageMonitor: WorkMonitor(aUi); break;
        case kPageLfo: WorkLfo(aUi); break;
        case kPageCv: WorkCv(aUi); break;
        case kPageOutputs: WorkOutputs(aUi); break;
        case kPageSm: WorkSm(aUi); break;
        case kPageSmSeq: WorkSmSeq(aUi); break;
        case kPageSmGateLen: WorkSmGateLen(aUi); break;
        case kPageEg: WorkEg(aUi); break;
        case kPageSlicer: WorkSlicer(aUi); break;
        default: break;
    }
}
}  // namespace

void OscUI::Init(daisy::LcdHD44780* aLcd)
{
    button              = kButtonNone;
    buttonPrevious      = kButtonNone;
    buttonPreviousTime  = daisy::System::GetNow();
    buttonPreviousCount = 0;
    buttonMult          = 1;
    lcd                 = aLcd;
    uiMode              = kPageMain;
    uiMainRow           = 0;
    uiMainCol           = 0;
    uiSubRow            = 0;
    uiSubCol            = 0;
    uiSubColOffset      = 0;
    uiSubRowOffset      = 0;
    uiLFO               = 0;
    uiEG                = 0;
    // uiCV and uiSM are set by the main page whenever it opens their pages.
}

void OscUI::Button(float aButtonValue)
{
    // The ladder's ranges in hundredths of full scale; it rests at 0.70 or above.
    const int aInButtonValue = ScaledInt(aButtonValue, 100.0f);
    if(aInButtonValue <= 8)
        button = kButtonRight;
    else if(aInButtonValue <= 19)
        button = kButtonUp;
    else if(aInButtonValue <= 29)
        button = kButtonDown;
    else if(aInButtonValue <= 49)
        button = kButtonLeft;
    else if(aInButtonValue <= 69)
        button = kButtonSelect;
    else
        button = kButtonNone;
}

// Optimised for size rather than speed: the pages' edits run a few times a second at
// most, and -O2's speed choices made them some 600 bytes larger in the board's flash.
[[gnu::cold]] void OscUI::Work()
{
    if(button == kButtonNone)
    {
        buttonMult = 1;
        return;
    }
    const uint32_t now = daisy::System::GetNow();
    if(now - buttonPreviousTime <= kRepeatMs)
        return;
    buttonPreviousTime = now;

    // Releases do not clear the count, so taps of the same button advance it as well.
    if(button == buttonPrevious)
    {
        buttonPreviousCount++;
        if(buttonPreviousCount > kRepeatsPerMultStep)
        {
            if(buttonMult < kButtonMultMax)
                buttonMult *= 10;
            buttonPreviousCount = 0;
        }
    }
    else
        buttonPreviousCount = 0;
    buttonPrevious = button;

    systemNote = nullptr;
    WorkPage(*this);
    uiRedraw = true;
}

void OscUI::Draw()
{
    if(!uiRedraw)
        return;
    char buffer0[kLineLength + 1];
    char buffer1[kLineLength + 1];
    memset(buffer0, ' ', kLineLength);
    memset(buffer1, ' ', kLineLength);
    buffer0[kLineLength] = '\0';
    buffer1[kLineLength] = '\0';
    if(DrawPage(*this, buffer0, buffer1))
    {
        lcd->SetCursor(0, 0);
        lcd->Print(buffer0);
        lcd->SetCursor(1, 0);
        lcd->Print(buffer1);
        if(uiMode == kPageMain)
            lcd->SetCursor(uiMainRow, uiMainCol);
        else
            lcd->SetCursor(uiSubRow, uiSubCol);
    }
    uiRedraw = false;
}

// Writes the number left-aligned from column aFrom up to column aTo, cutting what does not
// fit. Nothing is written past column 15, so a field that runs off the line (the last
// input on the monitor page) is cut there instead of overwriting the line's terminator.
// Out of line like the page helpers, so the pages that draw counts share one copy.
[[gnu::noinline]] void OscUI::bufferDrawInt(char* aBufferTo, uint8_t aFrom, uint8_t aTo, int aInt)
{
    char aBufferFrom[12];
    sprintf(aBufferFrom, "%d", aInt);
    const int last = aTo < kLastColumn ? aTo : kLastColumn;
    for(int col = aFrom, i = 0; col <= last && aBufferFrom[i] != '\0'; col++, i++)
        aBufferTo[col] = aBufferFrom[i];
}

// Out of line, as the page helpers are: every name on every page is drawn through it.
[[gnu::noinline]] void OscUI::bufferDrawStr(char* aBufferTo, uint8_t aTo, const char* aBufferFrom)
{
    for(int col = aTo, i = 0; col <= kLastColumn && aBufferFrom[i] != '\0'; col++, i++)
        aBufferTo[col] = aBufferFrom[i];
}
