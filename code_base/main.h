// Shared records and functions of the HuxFX firmware: the settings record (whose
// in-memory bytes are also the stored format in QSPI flash), the live modulation
// sources, and the functions the front panel and the control loop call.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "daisy_seed.h"

// The complete user setting of the unit. The layout is a stored format: 692 bytes,
// little-endian, natural alignment, implicit padding. Do not reorder, resize or
// insert fields; the static_asserts below the struct pin every offset.
//
// The two counts the slicer takes are 32-bit unsigned in the stored format. On the
// Cortex-M7 that is size_t; uint32_t says so on every build, so a host build keeps
// the same bytes.
struct HuxFXSettings
{
    uint8_t settingsVersion;
    uint8_t inputChannel;
    float   gainInputL;
    float   gainInputR;
    float   gainOutputL;
    float   gainOutputR;

    bool    oscOn;
    float   oscFreq;
    float   oscDetune;
    uint8_t oscFreqMod;
    uint8_t oscWaveform;
    float   oscAmp;
    uint8_t oscAmpMod;
    float   oscDetune2;
    uint8_t oscDetune2Mod;
    uint8_t oscWaveform2;
    float   oscAmp2;
    uint8_t oscAmp2Mod;

    bool    adsrOn;
    float   adsrAttack;
    float   adsrDecay;
    float   adsrSustain;
    float   adsrRelease;
    float   adsrGateLevel;
    uint8_t adsrSustainMod;
    uint8_t adsrGateMod;

    bool    filterOn;
    float   filterFreq;
    uint8_t filterFreqMod;
    float   filterRes;
    uint8_t filterResMod;
    uint8_t filterType;

    bool    decimatorOn;
    float   decimatorDownsampleFactor;
    float   decimatorBitcrushFactor;
    uint8_t decimatorBitcrushFactorMod;
    int     decimatorBitsToCrush;

    bool    overdriveOn;
    float   overdriveGain;
    uint8_t overdriveGainMod;
    float   overdriveDrive;
    uint8_t overdriveDriveMod;

    bool    panOn;
    float   panPan;
    uint8_t panPanMod;

    bool    delayOn;
    float   delayDelayL;
    float   delayDelayR;
    uint8_t delayDelayMod;
    float   delayFeedbackL;
    float   delayFeedbackR;
    uint8_t delayFeedbackMod;

    bool  flangerOn;
    bool  chorusOn;
    float chorusDelay;
    float chorusFeedback;
    float chorusLfoDepth;
    float chorusLfoFreq;
    float chorusPan;
    float chorusDry;
    float chorusWet;

    bool  reverbOn;
    float reverbFeedback;
    float reverbLPFFreq;
    float reverbDry;
    float reverbWet;

    bool     slicerOn;
    uint32_t slicer_record_samples_max;
    uint8_t  slicerRSMMod;
    float    slicerRSMModGateLevel;
    uint32_t slicer_playback_rep_max;
    uint8_t  slicerPRMMod;
    float    slicerPRMModGateLevel;
    bool     slicerTrigMode;

    uint8_t smType[3];
    float   smFreq[3];
    float   smAmp[3];
    float   smOffset[3];
    uint8_t smSeqMidi[3][16];
    float   smSeqVal[3][16];
    uint8_t smSeqLen[3];
    uint8_t smSyncMod[3];
    float   smSyncLevel[3];
    float   smGateLen;

    float   lfoFreq[3];
    float   lfoAmp[3];
    uint8_t lfoWaveform[3];
    float   lfoOffset[3];

    float cvAmp[6];
    float cvOffset[6];

    float   egAttack[2];
    float   egDecay[2];
    float   egSustain[2];
    float   egRelease[2];
    uint8_t egGateMod[2];
    float   egGateLevel[2];

    uint8_t outCV0Mod;
    uint8_t outCV1Mod;
    uint8_t outGate0Mod;
    uint8_t outGate1Mod;
    float   outGate0Level;
    float   outGate1Level;
};

#define HUX_FIELD_AT(field, offset) \
    static_assert(offsetof(HuxFXSettings, field) == (offset), "stored offset of " #field)
HUX_FIELD_AT(settingsVersion, 0);
HUX_FIELD_AT(inputChannel, 1);
HUX_FIELD_AT(gainInputL, 4);
HUX_FIELD_AT(gainInputR, 8);
HUX_FIELD_AT(gainOutputL, 12);
HUX_FIELD_AT(gainOutputR, 16);
HUX_FIELD_AT(oscOn, 20);
HUX_FIELD_AT(oscFreq, 24);
HUX_FIELD_AT(oscDetune, 28);
HUX_FIELD_AT(oscFreqMod, 32);
HUX_FIELD_AT(oscWaveform, 33);
HUX_FIELD_AT(oscAmp, 36);
HUX_FIELD_AT(oscAmpMod, 40);
HUX_FIELD_AT(oscDetune2, 44);
HUX_FIELD_AT(oscDetune2Mod, 48);
HUX_FIELD_AT(oscWaveform2, 49);
HUX_FIELD_AT(oscAmp2, 52);
HUX_FIELD_AT(oscAmp2Mod, 56);
HUX_FIELD_AT(adsrOn, 57);
HUX_FIELD_AT(adsrAttack, 60);
HUX_FIELD_AT(adsrDecay, 64);
HUX_FIELD_AT(adsrSustain, 68);
HUX_FIELD_AT(adsrRelease, 72);
HUX_FIELD_AT(adsrGateLevel, 76);
HUX_FIELD_AT(adsrSustainMod, 80);
HUX_FIELD_AT(adsrGateMod, 81);
HUX_FIELD_AT(filterOn, 82);
HUX_FIELD_AT(filterFreq, 84);
HUX_FIELD_AT(filterFreqMod, 88);
HUX_FIELD_AT(filterRes, 92);
HUX_FIELD_AT(filterResMod, 96);
HUX_FIELD_AT(filterType, 97);
HUX_FIELD_AT(decimatorOn, 98);
HUX_FIELD_AT(decimatorDownsampleFactor, 100);
HUX_FIELD_AT(decimatorBitcrushFactor, 104);
HUX_FIELD_AT(decimatorBitcrushFactorMod, 108);
HUX_FIELD_AT(decimatorBitsToCrush, 112);
HUX_FIELD_AT(overdriveOn, 116);
HUX_FIELD_AT(overdriveGain, 120);
HUX_FIELD_AT(overdriveGainMod, 124);
HUX_FIELD_AT(overdriveDrive, 128);
HUX_FIELD_AT(overdriveDriveMod, 132);
HUX_FIELD_AT(panOn, 133);
HUX_FIELD_AT(panPan, 136);
HUX_FIELD_AT(panPanMod, 140);
HUX_FIELD_AT(delayOn, 141);
HUX_FIELD_AT(delayDelayL, 144);
HUX_FIELD_AT(delayDelayR, 148);
HUX_FIELD_AT(delayDelayMod, 152);
HUX_FIELD_AT(delayFeedbackL, 156);
HUX_FIELD_AT(delayFeedbackR, 160);
HUX_FIELD_AT(delayFeedbackMod, 164);
HUX_FIELD_AT(flangerOn, 165);
HUX_FIELD_AT(chorusOn, 166);
HUX_FIELD_AT(chorusDelay, 168);
HUX_FIELD_AT(chorusFeedback, 172);
HUX_FIELD_AT(chorusLfoDepth, 176);
HUX_FIELD_AT(chorusLfoFreq, 180);
HUX_FIELD_AT(chorusPan, 184);
HUX_FIELD_AT(chorusDry, 188);
HUX_FIELD_AT(chorusWet, 192);
HUX_FIELD_AT(reverbOn, 196);
HUX_FIELD_AT(reverbFeedback, 200);
HUX_FIELD_AT(reverbLPFFreq, 204);
HUX_FIELD_AT(reverbDry, 208);
HUX_FIELD_AT(reverbWet, 212);
HUX_FIELD_AT(slicerOn, 216);
HUX_FIELD_AT(slicer_record_samples_max, 220);
HUX_FIELD_AT(slicerRSMMod, 224);
HUX_FIELD_AT(slicerRSMModGateLevel, 228);
HUX_FIELD_AT(slicer_playback_rep_max, 232);
HUX_FIELD_AT(slicerPRMMod, 236);
HUX_FIELD_AT(slicerPRMModGateLevel, 240);
HUX_FIELD_AT(slicerTrigMode, 244);
HUX_FIELD_AT(smType, 245);
HUX_FIELD_AT(smFreq, 248);
HUX_FIELD_AT(smAmp, 260);
HUX_FIELD_AT(smOffset, 272);
HUX_FIELD_AT(smSeqMidi, 284);
HUX_FIELD_AT(smSeqVal, 332);
HUX_FIELD_AT(smSeqLen, 524);
HUX_FIELD_AT(smSyncMod, 527);
HUX_FIELD_AT(smSyncLevel, 532);
HUX_FIELD_AT(smGateLen, 544);
HUX_FIELD_AT(lfoFreq, 548);
HUX_FIELD_AT(lfoAmp, 560);
HUX_FIELD_AT(lfoWaveform, 572);
HUX_FIELD_AT(lfoOffset, 576);
HUX_FIELD_AT(cvAmp, 588);
HUX_FIELD_AT(cvOffset, 612);
HUX_FIELD_AT(egAttack, 636);
HUX_FIELD_AT(egDecay, 644);
HUX_FIELD_AT(egSustain, 652);
HUX_FIELD_AT(egRelease, 660);
HUX_FIELD_AT(egGateMod, 668);
HUX_FIELD_AT(egGateLevel, 672);
HUX_FIELD_AT(outCV0Mod, 680);
HUX_FIELD_AT(outCV1Mod, 681);
HUX_FIELD_AT(outGate0Mod, 682);
HUX_FIELD_AT(outGate1Mod, 683);
HUX_FIELD_AT(outGate0Level, 684);
HUX_FIELD_AT(outGate1Level, 688);
#undef HUX_FIELD_AT
static_assert(sizeof(HuxFXSettings) == 692, "the stored settings record is 692 bytes");
static_assert(sizeof(float) == 4 && sizeof(int) == 4 && sizeof(bool) == 1, "stored widths");

// Live values of the modulation sources. Never saved. Each field has exactly one
// writer: the audio interrupt (LFOs, stepped modulators, envelopes, audio input) or
// the control loop (control inputs, MIDI note).
struct HuxModSources
{
    float   cvValue[6];
    float   lfoValue[3];
    float   smValue[3];
    float   smGate[3];
    bool    smSync[3];
    uint8_t midiPitch;
    uint8_t midiVelocity;
    float   audioIn;
    float   egValue[2];
};

// The saved settings in the QSPI flash: two slots, one per 4 KiB erase sector, so that
// a save never erases the save before it. A save goes to the slot that does not hold
// the newest complete save: it erases that sector and programs the record followed by
// its commit, which marks the slot complete. Power lost at any point leaves either
// the new save complete or the previous one untouched.
//
// The commit starts the slot's fourth 256-byte flash page, after the record's three, so
// that programming it starts only once the record's pages are done. It holds a
// sequence number (one more than the save before) and a CRC-32 over the record, the
// magic and the sequence; a commit that a power cut left half programmed fails it.
// The functions that read the layout are inline here, so that the simulator's patch
// tools read and write the same slots without the firmware itself.
struct HuxFlashCommit
{
    uint32_t magic;
    uint32_t sequence;
    uint32_t checksum;
};

struct HuxFlashSlot
{
    HuxFXSettings  record;
    uint8_t        erasedGap[76];
    HuxFlashCommit commit;
    uint8_t        erasedRest[4096 - 768 - sizeof(HuxFlashCommit)];
};
static_assert(offsetof(HuxFlashSlot, commit) == 768, "the commit starts a flash page of its own");
static_assert(sizeof(HuxFlashSlot) == 4096, "one slot per 4 KiB erase sector");

// Marks a committed slot; neither erased flash (all ones) nor a cleared word.
static const uint32_t kFlashCommitMagic = 0x48555831u;  // "HUX1"

// CRC-32 (the reflected 0xEDB88320 polynomial) of the record's 692 bytes, then the
// magic and the sequence as little-endian words. Out of line, like the slot search:
// the save and the load each check both slots, and a copy in every caller cost the
// board's flash some 400 bytes.
[[gnu::noinline]] inline uint32_t UtilFlashChecksum(const HuxFXSettings& aRecord, uint32_t aMagic,
                                                    uint32_t aSequence)
{
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&aRecord);
    uint32_t       crc    = 0xFFFFFFFFu;
    for(size_t i = 0; i < sizeof(HuxFXSettings) + 8; i++)
    {
        uint8_t byte;
        if(i < sizeof(HuxFXSettings))
            byte = record[i];
        else if(i < sizeof(HuxFXSettings) + 4)
            byte = (uint8_t)(aMagic >> (8 * (i - sizeof(HuxFXSettings))));
        else
            byte = (uint8_t)(aSequence >> (8 * (i - sizeof(HuxFXSettings) - 4)));
        crc ^= byte;
        for(int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline bool UtilFlashCommitted(const HuxFlashSlot& aSlot)
{
    return aSlot.commit.magic == kFlashCommitMagic
           && aSlot.commit.checksum == UtilFlashChecksum(aSlot.record, aSlot.commit.magic, aSlot.commit.sequence);
}

// The slot, 0 or 1, holding the newest complete save, or -1 when neither does. The
// sequence numbers are compared as serial numbers, so their wrap-around is harmless.
[[gnu::noinline]] inline int UtilFlashNewestSlot(const HuxFlashSlot (&aSlots)[2])
{
    const bool committed0 = UtilFlashCommitted(aSlots[0]);
    const bool committed1 = UtilFlashCommitted(aSlots[1]);
    if(committed0 && committed1)
        return (int32_t)(aSlots[1].commit.sequence - aSlots[0].commit.sequence) > 0 ? 1 : 0;
    if(committed0)
        return 0;
    return committed1 ? 1 : -1;
}

// What the last UtilFlashSave or UtilFlashLoad came to, for the system page to show.
enum HuxFlashResult : uint8_t
{
    FLASH_DONE,     // saved, or loaded
    FLASH_EMPTY,    // load: nothing saved
    FLASH_REFUSED,  // load: the saved record holds values the panel cannot set; nothing taken
    FLASH_FAILED,   // save: the flash did not take the bytes; the previous save stays
};

extern HuxFXSettings             fxSettings;
extern HuxFlashSlot DSY_QSPI_BSS fxSettingsFlashSlots[2];
// The record at the very start of the flash: slot 0's, and the one place where the
// firmware before the two slots kept its single save, without a commit.
extern const HuxFXSettings&      fxSettingsFlash;
extern HuxModSources             modSources;
extern float                     sysSampleRate;
extern HuxFlashResult            sysFlashResult;
extern bool                      uiRedraw;

// The value of a modulation source 1-20 (any other number reads as 1).
float UtilModFactor(uint8_t aModSource);

// The value of a modulation source, from either context. No source, the most common
// setting, is answered inline; the sources themselves are read by one out-of-line
// copy, which keeps the flash small (a copy of the lookup at each read took 3.8 KB).
// The audio callback's own stages read the same values through taps it works out
// once per block (main.cpp); the stepped modulators' sync and the control loop read
// through this.
inline float ModFactor(uint8_t aModSource)
{
    return aModSource == 0 ? 1.0f : UtilModFactor(aModSource);
}

void FXOscSet();
void FXAdsrSet();
void FXFilterSet();
void FXDecimatorSet();
void FXOverdriveSet();
void FXChorusSet();
void FXDelaySet();
void FXReverbSet();
void FXSlicerSet();
void FXSMSet(uint8_t aSM);
void FXLFOSet(uint8_t aLFO);
void FXEGSet(uint8_t aEG);
void SetupFX();

// 2^x in single precision, the same bits on every target.
float UtilExp2(float x);

void UtilFlashSave();
void UtilFlashLoad();
void RebootToBootloader();

void     AudioCallback(const float* in, float* out, size_t size);
void     HandleMidiMessage(daisy::MidiEvent m);
uint16_t map(uint16_t x, uint16_t in_min, uint16_t in_max, uint16_t out_min, uint16_t out_max);
uint16_t mtocv(uint8_t midiPitch);
float    mtoval(uint8_t midiPitch);
