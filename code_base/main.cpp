// HuxFX main firmware: the engine's global objects, the modulation-source lookup,
// the audio callback, engine setup and setters, persistence, and the control loop.
#include "main.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "daisy_seed.h"
#include "daisysp.h"
#include "slicer.h"
#include "sm.h"
#include "ui.h"

using namespace daisy;
using namespace daisysp;

HuxFXSettings             fxSettings;
HuxFlashSlot DSY_QSPI_BSS fxSettingsFlashSlots[2];
const HuxFXSettings&      fxSettingsFlash = fxSettingsFlashSlots[0].record;
HuxModSources             modSources;
float                     sysSampleRate;
HuxFlashResult            sysFlashResult = FLASH_DONE;
bool                      uiRedraw       = true;

// The board and its peripherals.
DaisySeed        hardware;
MidiUartHandler  midi;
LcdHD44780       lcd;
AdcChannelConfig adcConfig[7];
GPIO             gateOut0;
GPIO             gateOut1;

// The sound chain. The two delay lines and the slicer hold 2.3 MB between them,
// more than the internal RAM, so they live in the external SDRAM.
Oscillator                            fxOsc;
Oscillator                            fxOsc2;
Adsr                                  fxAdsr;
Svf                                   fxFilterL;
Svf                                   fxFilterR;
Decimator                             fxDecimatorL;
Decimator                             fxDecimatorR;
Overdrive                             fxOverdrive;
DelayLine<float, 96000> DSY_SDRAM_BSS fxDelayL;
DelayLine<float, 96000> DSY_SDRAM_BSS fxDelayR;
Chorus                                fxChorus;
ReverbSc                              fxReverb;
Slicer<480000> DSY_SDRAM_BSS          fxSlicer;

// The modulation generators, advanced by the audio callback at every frame.
SM         smMod[3];
Oscillator lfoOsc[3];
Adsr       egAdsr[2];

// ---------------------------------------------------------------------------------
// Audio callback

// 2^x in single precision. The C library's powf works in double precision inside
// (hundreds of instructions a frame on the Cortex-M7) and may round differently from
// one library to the next; this uses float arithmetic and fused multiply-adds alone
// (each rounded once, as IEEE 754 has it everywhere), so it gives the same bits on the
// board, the host and in the browser. x = n + f with n the nearest integer (taken by
// adding and subtracting 1.5 x 2^23, which rounds in the float unit itself) and
// |f| <= 1/2; 2^f by a polynomial of the 6th degree fitted for the least worst
// relative error over that range (2e-9, a sixtieth of a float's step), evaluated by
// Horner's rule in fused steps; 2^n put straight into the exponent. The result stays
// within one float step of the exact value and integers come out exact. NaN stays
// NaN; below 2^-126 the result is 0, above 2^127 infinity.
float UtilExp2(float x)
{
    // x within [-126, 127]; one test, NaN failing it.
    if(!(fabsf(x - 0.5f) <= 126.5f))
    {
        if(x != x)
            return x;
        return x > 0.0f ? INFINITY : 0.0f;
    }
    const float roundingShift = 12582912.0f;  // 1.5 x 2^23
    const float r             = (x + roundingShift) - roundingShift;
    const float f             = x - r;
    const int   n             = (int)r;
    float       p             = 0.000153533707f;
    p                         = fmaf(p, f, 0.00133988773f);
    p                         = fmaf(p, f, 0.00961843692f);
    p                         = fmaf(p, f, 0.0555033237f);
    p                         = fmaf(p, f, 0.240226477f);
    p                         = fmaf(p, f, 0.693147182f);
    p                         = fmaf(p, f, 1.0f);
    const uint32_t exponent   = (uint32_t)(n + 127) << 23;
    float          scale;
    memcpy(&scale, &exponent, sizeof(scale));
    return p * scale;
}

float UtilModFactor(uint8_t aModSource)
{
    switch(aModSource)
    {
        case 1:
        case 2:
        case 3: return modSources.lfoValue[aModSource - 1] + fxSettings.lfoOffset[aModSource - 1];
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        {
            const int k = aModSource - 4;
            return fmaf(modSources.cvValue[k], fxSettings.cvAmp[k], fxSettings.cvOffset[k]);
        }
        case 10: return (float)modSources.midiPitch / 127.0f;
        case 11: return (float)modSources.midiVelocity / 127.0f;
        case 12:
        case 13:
        case 14: return modSources.smValue[aModSource - 12];
        case 15:
        case 16:
        case 17: return modSources.smGate[aModSource - 15];
        case 18: return modSources.audioIn;
        case 19:
        case 20: return modSources.egValue[aModSource - 19];
        default: return 1.0f;
    }
}

// ---------------------------------------------------------------------------------
// The audio path's reads of the modulation sources
//
// Within one block the settings, the control inputs and the MIDI note stand still:
// only the control loop writes them, and it cannot run while the callback does. So
// each of the callback's reads is worked out once per block into a tap: the live slot
// of modSources it reads at every frame, and what it adds to it there (an LFO's
// offset), or, for a source that holds still through the block (a control input, a
// MIDI note, a number without a source), a slot of -0 and the whole value as what
// is added. A frame's read is then two loads and an addition, with no call; adding
// -0 leaves every value as it is, -0 and +0 included, so a tap reads the same bits
// as ModFactor.
struct HuxModTap
{
    const float* value;
    float        offset;
};

// The taps of the callback's reads, one per modulated parameter; each is set for the
// block while its parameter's source is not 0. The generators' and the slicer's come
// first: the power-on defaults run no other stage and prepare only these.
enum HuxTap : uint8_t
{
    TAP_EG_GATE_0,
    TAP_EG_GATE_1,
    TAP_SLICER_RSM,
    TAP_SLICER_PRM,
    TAP_OSC_FREQ,
    TAP_OSC_AMP,
    TAP_OSC_DETUNE_2,
    TAP_OSC_AMP_2,
    TAP_DECIMATOR_BITCRUSH_FACTOR,
    TAP_OVERDRIVE_GAIN,
    TAP_OVERDRIVE_DRIVE,
    TAP_FILTER_FREQ,
    TAP_FILTER_RES,
    TAP_ADSR_SUSTAIN,
    TAP_ADSR_GATE,
    TAP_PAN_PAN,
    TAP_DELAY_DELAY,
    TAP_DELAY_FEEDBACK,
    TAP_COUNT,
};
static const uint8_t kTapsOfGeneratorsAndSlicer = TAP_OSC_FREQ;
static HuxModTap     audioTaps[TAP_COUNT];

// The mod-source field of each tap's parameter, as its offset in the settings record.
static const uint16_t kTapSourceFields[TAP_COUNT] = {
    offsetof(HuxFXSettings, egGateMod),
    offsetof(HuxFXSettings, egGateMod) + 1,
    offsetof(HuxFXSettings, slicerRSMMod),
    offsetof(HuxFXSettings, slicerPRMMod),
    offsetof(HuxFXSettings, oscFreqMod),
    offsetof(HuxFXSettings, oscAmpMod),
    offsetof(HuxFXSettings, oscDetune2Mod),
    offsetof(HuxFXSettings, oscAmp2Mod),
    offsetof(HuxFXSettings, decimatorBitcrushFactorMod),
    offsetof(HuxFXSettings, overdriveGainMod),
    offsetof(HuxFXSettings, overdriveDriveMod),
    offsetof(HuxFXSettings, filterFreqMod),
    offsetof(HuxFXSettings, filterResMod),
    offsetof(HuxFXSettings, adsrSustainMod),
    offsetof(HuxFXSettings, adsrGateMod),
    offsetof(HuxFXSettings, panPanMod),
    offsetof(HuxFXSettings, delayDelayMod),
    offsetof(HuxFXSettings, delayFeedbackMod),
};

static const float kNegativeZero = -0.0f;

// Out of line: it runs a few times per block, and one copy keeps the flash small.
[[gnu::noinline]] static void SetModTap(HuxModTap& aTap, uint8_t aModSource)
{
    const float* live;
    switch(aModSource)
    {
        case 1:
        case 2:
        case 3:
            aTap.value  = &modSources.lfoValue[aModSource - 1];
            aTap.offset = fxSettings.lfoOffset[aModSource - 1];
            return;
        case 12:
        case 13:
        case 14: live = &modSources.smValue[aModSource - 12]; break;
        case 15:
        case 16:
        case 17: live = &modSources.smGate[aModSource - 15]; break;
        case 18: live = &modSources.audioIn; break;
        case 19:
        case 20: live = &modSources.egValue[aModSource - 19]; break;
        default:
            aTap.value  = &kNegativeZero;
            aTap.offset = UtilModFactor(aModSource);
            return;
    }
    aTap.value  = live;
    aTap.offset = -0.0f;
}

// ModFactor(aModSource) at this frame, aTap prepared for the block with the same
// source. Source 0, the most common, is answered inline, as ModFactor does.
static inline float ModRead(uint8_t aModSource, const HuxModTap& aTap)
{
    return aModSource == 0 ? 1.0f : *aTap.value + aTap.offset;
}

// A gate is on only while its source is strictly above the level; a NaN source
// compares false and so keeps the gate off.
static inline bool GateOn(uint8_t aModSource, const HuxModTap& aTap, float aLevel)
{
    return ModRead(aModSource, aTap) > aLevel;
}

// The usual MIDI tuning: note 69 is A4 at 440 Hz, twelve notes to the octave.
static inline float MidiNoteHz(uint8_t aNote)
{
    return 440.0f * UtilExp2((float)((int)aNote - 69) / 12.0f);
}

static inline void AdvanceStepped(int k)
{
    modSources.smValue[k] = smMod[k].Process();
    modSources.smGate[k]  = smMod[k].Gate();
}

static inline void AdvanceEnvelope(int k)
{
    const bool gate =
        GateOn(fxSettings.egGateMod[k], audioTaps[TAP_EG_GATE_0 + k], fxSettings.egGateLevel[k]);
    modSources.egValue[k] = egAdsr[k].Process(gate);
}

// Written out rather than as loops: each generator's object then has a fixed address,
// and the loops' counting and the reloads of their bounds (which the stores to the
// sources would otherwise force) go away.
static inline void AdvanceModSources()
{
    AdvanceStepped(0);
    AdvanceStepped(1);
    AdvanceStepped(2);
    modSources.lfoValue[0] = lfoOsc[0].Process();
    modSources.lfoValue[1] = lfoOsc[1].Process();
    modSources.lfoValue[2] = lfoOsc[2].Process();
    for(int k = 0; k < 2; k++)
        AdvanceEnvelope(k);
}

// The codec delivers samples within ±1.0, but a float input (a simulator's file) may
// hold anything. A NaN or an infinity would stay in every stage that keeps state
// (filter, slicer, delay, chorus, reverb) long after it arrived, and a huge value
// overflow there, so the input is bounded before anything reads it: NaN is taken as
// silence, and beyond ±16 (24 dB above full scale) the limit is taken.
static const float kInputLimit = 16.0f;

static inline float BoundedInput(float x)
{
    if(fabsf(x) <= kInputLimit)
        return x;
    if(x > 0.0f)
        return kInputLimit;
    return x < 0.0f ? -kInputLimit : 0.0f;
}

static inline void BoundInput(const float* in, float& inL, float& inR)
{
    inL = in[0];
    inR = in[1];
    // One test for the usual frame, whose samples together stay within the limit.
    if(fabsf(inL) + fabsf(inR) <= kInputLimit)
        return;
    inL = BoundedInput(inL);
    inR = BoundedInput(inR);
}

// The routing and the input gains come from the callback, which takes them once per
// block.
static inline void RouteInput(const float* in, uint8_t routing, float gainL, float gainR, float& sigL,
                              float& sigR)
{
    float inL;
    float inR;
    BoundInput(in, inL, inR);
    // Stereo, the usual routing, with one test.
    if(routing == 0)
    {
        sigL = inL;
        sigR = inR;
    }
    else if(routing == 1)
        sigL = sigR = inL;
    else if(routing == 2)
        sigL = sigR = inR;
    // Kept out of the chain; mixed in raw just before the reverb.
    else if(routing == 3)
        sigL = sigR = 0.0f;
    else
    {
        sigL = inL;
        sigR = inR;
    }
    modSources.audioIn = (sigL + sigR) * 0.5f;
    sigL *= gainL;
    sigR *= gainR;
}

// aMidiHz: the MIDI note's frequency, which the callback works out once per block
// while the pitch follows the note.
static inline void StageOscillators(float aMidiHz, float& sigL, float& sigR)
{
    const uint8_t pitchMod = fxSettings.oscFreqMod;
    float         freq;
    if(pitchMod == 0)
        freq = fxSettings.oscFreq + fxSettings.oscDetune;
    else if(pitchMod == 10)
        freq = aMidiHz + fxSettings.oscDetune;
    else
    {
        // 60 Hz at 0, one octave per 1/3.3 of source value (1 V/oct on 3.3 V).
        freq = UtilExp2(ModRead(pitchMod, audioTaps[TAP_OSC_FREQ]) * 3.3f) * 60.0f + fxSettings.oscDetune;
    }
    fxOsc.SetFreq(freq);
    if(fxSettings.oscAmpMod != 0)
        fxOsc.SetAmp(fxSettings.oscAmp * ModRead(fxSettings.oscAmpMod, audioTaps[TAP_OSC_AMP]));
    const float s = fxOsc.Process();
    sigL += s;
    sigR += s;

    if(!(fxSettings.oscDetune2 > 0.0f))
        return;
    float freq2;
    if(fxSettings.oscDetune2Mod == 0)
        freq2 = freq + fxSettings.oscDetune2;
    else if(pitchMod == 10)
        freq2 =
            aMidiHz + fxSettings.oscDetune2 * ModRead(fxSettings.oscDetune2Mod, audioTaps[TAP_OSC_DETUNE_2]);
    else
        freq2 = freq + fxSettings.oscDetune2 * ModRead(fxSettings.oscDetune2Mod, audioTaps[TAP_OSC_DETUNE_2]);
    fxOsc2.SetFreq(freq2);
    if(fxSettings.oscAmp2Mod != 0)
        fxOsc2.SetAmp(fxSettings.oscAmp2 * ModRead(fxSettings.oscAmp2Mod, audioTaps[TAP_OSC_AMP_2]));
    const float s2 = fxOsc2.Process();
    sigL += s2;
    sigR += s2;
}

static inline void StageSlicer(float& sigL, float& sigR)
{
    if(fxSettings.slicerRSMMod != 0
       && GateOn(fxSettings.slicerRSMMod, audioTaps[TAP_SLICER_RSM], fxSettings.slicerRSMModGateLevel))
        fxSlicer.Trig(true);
    if(fxSettings.slicerPRMMod != 0
       && GateOn(fxSettings.slicerPRMMod, audioTaps[TAP_SLICER_PRM], fxSettings.slicerPRMModGateLevel))
        fxSlicer.Trig(false);
    // One slicer, fed from the left channel, feeds both channels.
    sigL = fxSlicer.Process(sigL);
    sigR = sigL;
}

static inline void StageDecimator(float& sigL, float& sigR)
{
    const uint8_t mod = fxSettings.decimatorBitcrushFactorMod;
    if(mod != 0)
    {
        const float factor =
            fxSettings.decimatorBitcrushFactor * ModRead(mod, audioTaps[TAP_DECIMATOR_BITCRUSH_FACTOR]);
        fxDecimatorL.SetBitcrushFactor(factor);
        fxDecimatorR.SetBitcrushFactor(factor);
    }
    sigL = fxDecimatorL.Process(sigL);
    sigR = fxDecimatorR.Process(sigR);
}

static inline void StageOverdrive(float& sigL, float& sigR)
{
    // Source 0 reads 1.0, so the unmodulated gain needs no test.
    const float g =
        fxSettings.overdriveGain * ModRead(fxSettings.overdriveGainMod, audioTaps[TAP_OVERDRIVE_GAIN]);
    sigL *= g;
    sigR *= g;
    if(fxSettings.overdriveDriveMod != 0)
        fxOverdrive.SetDrive(fxSettings.overdriveDrive
                             * ModRead(fxSettings.overdriveDriveMod, audioTaps[TAP_OVERDRIVE_DRIVE]));
    // The overdrive keeps no state between samples, so one instance serves both.
    sigL = fxOverdrive.Process(sigL);
    sigR = fxOverdrive.Process(sigR);
}

// The modulated cutoff and resonance both filters were last given, so that a source
// that holds still (a stepped modulator between steps, a gate, a held note) costs no
// coefficient update. NaN: not known, the next frame sets them. FXFilterSet sets the
// filters from the control loop and forgets these afterwards, so a frame that
// interrupts it at worst leaves its values to the next frame.
static float filterFreqApplied = NAN;
static float filterResApplied  = NAN;

static inline void StageFilter(float& sigL, float& sigR)
{
    // Both channels take the same value: one source read serves both.
    const uint8_t freqMod = fxSettings.filterFreqMod;
    if(freqMod != 0)
    {
        const float freq = fxSettings.filterFreq * ModRead(freqMod, audioTaps[TAP_FILTER_FREQ]);
        if(!(freq == filterFreqApplied))
        {
            fxFilterL.SetFreq(freq);
            fxFilterR.SetFreq(freq);
            filterFreqApplied = freq;
        }
    }
    const uint8_t resMod = fxSettings.filterResMod;
    if(resMod != 0)
    {
        const float res = fxSettings.filterRes * ModRead(resMod, audioTaps[TAP_FILTER_RES]);
        if(!(res == filterResApplied))
        {
            fxFilterL.SetRes(res);
            fxFilterR.SetRes(res);
            filterResApplied = res;
        }
    }
    fxFilterL.Process(sigL);
    fxFilterR.Process(sigR);
    switch(fxSettings.filterType)
    {
        case 1:
            sigL = fxFilterL.Low();
            sigR = fxFilterR.Low();
            break;
        case 2:
            sigL = fxFilterL.High();
            sigR = fxFilterR.High();
            break;
        case 3:
            sigL = fxFilterL.Band();
            sigR = fxFilterR.Band();
            break;
        default: break;
    }
}

static inline void StageAmpEnvelope(float& sigL, float& sigR)
{
    if(fxSettings.adsrSustainMod != 0)
        fxAdsr.SetSustainLevel(fxSettings.adsrSustain
                               * ModRead(fxSettings.adsrSustainMod, audioTaps[TAP_ADSR_SUSTAIN]));
    // On the velocity source the envelope follows the keyboard: open while a note
    // is held, whatever its velocity.
    const bool  gate = fxSettings.adsrGateMod == 11 ? modSources.midiVelocity != 0
                                                    : GateOn(fxSettings.adsrGateMod, audioTaps[TAP_ADSR_GATE],
                                                             fxSettings.adsrGateLevel);
    const float e    = fxAdsr.Process(gate);
    sigL *= e;
    sigR *= e;
}

static inline void StagePan(float& sigL, float& sigR)
{
    const float p =
        fxSettings.panPanMod != 0 ? ModRead(fxSettings.panPanMod, audioTaps[TAP_PAN_PAN]) : fxSettings.panPan;
    // 0.99 - p rather than 1 - p: the centre position is 0.49 left, 0.5 right.
    sigL *= 0.99f - p;
    sigR *= p;
}

// Whether the last frame's delay times came from the modulation source: when the
// source is switched off, the lines go back once to the times of the settings.
static bool delayTimesModulated = false;

static inline void StageDelay(float& sigL, float& sigR)
{
    const uint8_t timeMod = fxSettings.delayDelayMod;
    if(timeMod != 0)
    {
        const float m = ModRead(timeMod, audioTaps[TAP_DELAY_DELAY]);
        fxDelayL.SetDelay(sysSampleRate * (fxSettings.delayDelayL * m));
        fxDelayR.SetDelay(sysSampleRate * (fxSettings.delayDelayR * m));
        delayTimesModulated = true;
    }
    else if(delayTimesModulated)
    {
        FXDelaySet();
        delayTimesModulated = false;
    }
    float         feedbackL   = fxSettings.delayFeedbackL;
    float         feedbackR   = fxSettings.delayFeedbackR;
    const uint8_t feedbackMod = fxSettings.delayFeedbackMod;
    if(feedbackMod != 0)
    {
        const float m = ModRead(feedbackMod, audioTaps[TAP_DELAY_FEEDBACK]);
        feedbackL *= m;
        feedbackR *= m;
    }
    // Read before write: the echo joins the dry signal at unity gain and the sum is
    // what feeds back.
    sigL += fxDelayL.Read();
    fxDelayL.Write(feedbackL * sigL);
    sigR += fxDelayR.Read();
    fxDelayR.Write(feedbackR * sigR);
}

// The mixes come from the callback, which takes them once per block.
static inline void StageChorus(float aDry, float aWet, float& sigL, float& sigR)
{
    fxChorus.Process((sigL + sigR) * 0.5f);
    sigL = aDry * sigL + aWet * fxChorus.GetLeft();
    sigR = aDry * sigR + aWet * fxChorus.GetRight();
}

static inline void StageReverb(float aDry, float aWet, float& sigL, float& sigR)
{
    const float a = aWet * sigL;
    const float b = aWet * sigR;
    float       outL;
    float       outR;
    fxReverb.Process(a, b, &outL, &outR);
    sigL = outL + aDry * sigL;
    sigR = outR + aDry * sigR;
}

// The stages' switches, one bit each, taken once per block: the control loop, the
// only writer of the settings, cannot run while the callback does, and one word in a
// register costs a test per stage where the switches themselves, reloaded after the
// frame's calls and stores, cost a load and a test each.
enum HuxStageBit : uint32_t
{
    STAGE_OSCILLATORS  = 1u << 0,
    STAGE_SLICER       = 1u << 1,
    STAGE_DECIMATOR    = 1u << 2,
    STAGE_OVERDRIVE    = 1u << 3,
    STAGE_FILTER       = 1u << 4,
    STAGE_AMP_ENVELOPE = 1u << 5,
    STAGE_PAN          = 1u << 6,
    STAGE_DELAY        = 1u << 7,
    STAGE_CHORUS       = 1u << 8,
    STAGE_DIRECT_INPUT = 1u << 9,
    STAGE_REVERB       = 1u << 10,
};
// The stages after the slicer, which the power-on defaults leave off: one test
// passes over all of them.
static const uint32_t kStagesAfterSlicer = ~(uint32_t)(STAGE_OSCILLATORS | STAGE_SLICER);

static inline uint32_t StageBit(bool aOn, HuxStageBit aBit)
{
    return aOn ? (uint32_t)aBit : 0u;
}

static inline uint32_t StagesOn()
{
    const HuxFXSettings& s = fxSettings;
    return StageBit(s.oscOn, STAGE_OSCILLATORS) | StageBit(s.slicerOn, STAGE_SLICER)
           | StageBit(s.decimatorOn, STAGE_DECIMATOR) | StageBit(s.overdriveOn, STAGE_OVERDRIVE)
           | StageBit(s.filterOn, STAGE_FILTER) | StageBit(s.adsrOn, STAGE_AMP_ENVELOPE)
           | StageBit(s.panOn, STAGE_PAN) | StageBit(s.delayOn, STAGE_DELAY)
           | StageBit(s.chorusOn, STAGE_CHORUS) | StageBit(s.inputChannel == 3, STAGE_DIRECT_INPUT)
           | StageBit(s.reverbOn, STAGE_REVERB);
}

// The block's taps: those of the generators and the slicer, and the others when a
// stage besides the slicer runs (a tap of a stage that is off goes unread).
static inline void PrepareModTaps(uint32_t aStages)
{
    const uint8_t* settings = reinterpret_cast<const uint8_t*>(&fxSettings);
    const int      count =
        (aStages & ~(uint32_t)STAGE_SLICER) != 0 ? (int)TAP_COUNT : (int)kTapsOfGeneratorsAndSlicer;
    for(int k = 0; k < count; k++)
    {
        const uint8_t source = settings[kTapSourceFields[k]];
        if(source != 0)
            SetModTap(audioTaps[k], source);
    }
}

void AudioCallback(const float* in, float* out, size_t size)
{
    const uint32_t stages = StagesOn();
    PrepareModTaps(stages);
    // Whole frames only: an odd count leaves its last float alone rather than
    // reading past the end of the input.
    const float* const end = in + (size & ~(size_t)1);
    const float        midiHz =
        (stages & STAGE_OSCILLATORS) && fxSettings.oscFreqMod == 10 ? MidiNoteHz(modSources.midiPitch) : 0.0f;
    const uint8_t routing     = fxSettings.inputChannel;
    const float   gainInputL  = fxSettings.gainInputL;
    const float   gainInputR  = fxSettings.gainInputR;
    const float   gainOutputL = fxSettings.gainOutputL;
    const float   gainOutputR = fxSettings.gainOutputR;
    const float   chorusDry   = fxSettings.chorusDry;
    const float   chorusWet   = fxSettings.chorusWet;
    const float   reverbDry   = fxSettings.reverbDry;
    const float   reverbWet   = fxSettings.reverbWet;
    for(; in != end; in += 2, out += 2)
    {
        AdvanceModSources();

        float sigL;
        float sigR;
        RouteInput(in, routing, gainInputL, gainInputR, sigL, sigR);

        if(stages & STAGE_OSCILLATORS)
            StageOscillators(midiHz, sigL, sigR);
        if(stages & STAGE_SLICER)
            StageSlicer(sigL, sigR);
        if(stages & kStagesAfterSlicer)
        {
            if(stages & STAGE_DECIMATOR)
                StageDecimator(sigL, sigR);
            if(stages & STAGE_OVERDRIVE)
                StageOverdrive(sigL, sigR);
            if(stages & STAGE_FILTER)
                StageFilter(sigL, sigR);
            if(stages & STAGE_AMP_ENVELOPE)
                StageAmpEnvelope(sigL, sigR);
            if(stages & STAGE_PAN)
                StagePan(sigL, sigR);
            if(stages & STAGE_DELAY)
                StageDelay(sigL, sigR);
            if(stages & STAGE_CHORUS)
                StageChorus(chorusDry, chorusWet, sigL, sigR);
            if(stages & STAGE_DIRECT_INPUT)
            {
                float inL;
                float inR;
                BoundInput(in, inL, inR);
                sigL += inL;
                sigR += inR;
            }
            if(stages & STAGE_REVERB)
                StageReverb(reverbDry, reverbWet, sigL, sigR);
        }

        out[0] = sigL * gainOutputL;
        out[1] = sigR * gainOutputR;
    }
}

// ---------------------------------------------------------------------------------
// Parameter application
//
// The setters run from the panel, the load and the set-up (and FXDelaySet once from
// the audio callback, when the delay times stop following their source): marked
// noinline, each keeps one copy in the flash instead of one in every caller.

// Shorter attack and decay segments click; release alone may be instant.
static inline float AtLeast10ms(float aSeconds)
{
    return aSeconds < 0.01f ? 0.01f : aSeconds;
}

[[gnu::noinline]] void FXOscSet()
{
    fxOsc.SetWaveform(fxSettings.oscWaveform);
    fxOsc.SetAmp(fxSettings.oscAmp);
    fxOsc.SetFreq(fxSettings.oscFreq + fxSettings.oscDetune);
    fxOsc2.SetWaveform(fxSettings.oscWaveform2);
    fxOsc2.SetAmp(fxSettings.oscAmp2);
    fxOsc2.SetFreq(fxSettings.oscFreq + fxSettings.oscDetune2);
}

[[gnu::noinline]] void FXAdsrSet()
{
    fxAdsr.SetTime(ADSR_SEG_ATTACK, AtLeast10ms(fxSettings.adsrAttack));
    fxAdsr.SetTime(ADSR_SEG_DECAY, AtLeast10ms(fxSettings.adsrDecay));
    fxAdsr.SetSustainLevel(fxSettings.adsrSustain);
    fxAdsr.SetTime(ADSR_SEG_RELEASE, fxSettings.adsrRelease);
}

[[gnu::noinline]] void FXFilterSet()
{
    fxFilterR.SetFreq(fxSettings.filterFreq);
    fxFilterL.SetFreq(fxSettings.filterFreq);
    fxFilterR.SetRes(fxSettings.filterRes);
    fxFilterL.SetRes(fxSettings.filterRes);
    filterFreqApplied = NAN;
    filterResApplied  = NAN;
}

[[gnu::noinline]] void FXDecimatorSet()
{
    fxDecimatorL.SetDownsampleFactor(fxSettings.decimatorDownsampleFactor);
    fxDecimatorL.SetBitcrushFactor(fxSettings.decimatorBitcrushFactor);
    fxDecimatorR.SetDownsampleFactor(fxSettings.decimatorDownsampleFactor);
    fxDecimatorR.SetBitcrushFactor(fxSettings.decimatorBitcrushFactor);
}

[[gnu::noinline]] void FXOverdriveSet()
{
    fxOverdrive.SetDrive(fxSettings.overdriveDrive);
}

[[gnu::noinline]] void FXChorusSet()
{
    fxChorus.SetDelay(fxSettings.chorusDelay);
    fxChorus.SetFeedback(fxSettings.chorusFeedback);
    fxChorus.SetLfoDepth(fxSettings.chorusLfoDepth);
    fxChorus.SetLfoFreq(fxSettings.chorusLfoFreq);
    fxChorus.SetPan(fxSettings.chorusPan);
}

[[gnu::noinline]] void FXDelaySet()
{
    fxDelayL.SetDelay(sysSampleRate * fxSettings.delayDelayL);
    fxDelayR.SetDelay(sysSampleRate * fxSettings.delayDelayR);
}

[[gnu::noinline]] void FXReverbSet()
{
    fxReverb.SetFeedback(fxSettings.reverbFeedback);
    fxReverb.SetLpFreq(fxSettings.reverbLPFFreq);
}

[[gnu::noinline]] void FXSlicerSet()
{
    fxSlicer.SetRecordMax(fxSettings.slicer_record_samples_max);
    fxSlicer.SetPlaybackMax(fxSettings.slicer_playback_rep_max);
    fxSlicer.SetTrigMode(fxSettings.slicerTrigMode);
}

[[gnu::noinline]] void FXSMSet(uint8_t aSM)
{
    smMod[aSM].SetType(fxSettings.smType[aSM]);
    smMod[aSM].SetFreq(fxSettings.smFreq[aSM]);
    smMod[aSM].SetAmp(fxSettings.smAmp[aSM]);
    smMod[aSM].SetOffset(fxSettings.smOffset[aSM]);
}

[[gnu::noinline]] void FXLFOSet(uint8_t aLFO)
{
    lfoOsc[aLFO].SetWaveform(fxSettings.lfoWaveform[aLFO]);
    lfoOsc[aLFO].SetAmp(fxSettings.lfoAmp[aLFO]);
    lfoOsc[aLFO].SetFreq(fxSettings.lfoFreq[aLFO]);
}

[[gnu::noinline]] void FXEGSet(uint8_t aEG)
{
    egAdsr[aEG].SetTime(ADSR_SEG_ATTACK, AtLeast10ms(fxSettings.egAttack[aEG]));
    egAdsr[aEG].SetTime(ADSR_SEG_DECAY, AtLeast10ms(fxSettings.egDecay[aEG]));
    egAdsr[aEG].SetSustainLevel(fxSettings.egSustain[aEG]);
    egAdsr[aEG].SetTime(ADSR_SEG_RELEASE, fxSettings.egRelease[aEG]);
}

// ---------------------------------------------------------------------------------
// Engine setup: each processor's defaults, its modules' Init, then its setter.

static void SetupOscillators()
{
    fxSettings.oscOn         = false;
    fxSettings.oscFreq       = 440.0f;
    fxSettings.oscFreqMod    = 0;
    fxSettings.oscDetune     = 0.0f;
    fxSettings.oscWaveform   = 0;
    fxSettings.oscAmp        = 0.2f;
    fxSettings.oscAmpMod     = 0;
    fxSettings.oscDetune2    = 0.0f;
    fxSettings.oscDetune2Mod = 0;
    fxSettings.oscWaveform2  = 0;
    fxSettings.oscAmp2       = 0.2f;
    fxSettings.oscAmp2Mod    = 0;
    fxOsc.Init(sysSampleRate);
    fxOsc2.Init(sysSampleRate);
    FXOscSet();
}

static void SetupAmpEnvelope()
{
    fxSettings.adsrOn         = false;
    fxSettings.adsrAttack     = 0.01f;
    fxSettings.adsrDecay      = 0.01f;
    fxSettings.adsrSustain    = 1.0f;
    fxSettings.adsrRelease    = 0.1f;
    fxSettings.adsrGateLevel  = 0.5f;
    fxSettings.adsrSustainMod = 0;
    fxSettings.adsrGateMod    = 0;
    // Advanced once per sample.
    fxAdsr.Init(sysSampleRate, 1);
    FXAdsrSet();
}

static void SetupFilter()
{
    fxSettings.filterOn      = false;
    fxSettings.filterFreq    = 1000.0f;
    fxSettings.filterFreqMod = 0;
    fxSettings.filterRes     = 0.0f;
    fxSettings.filterType    = 1;
    fxFilterL.Init(sysSampleRate);
    fxFilterL.SetDrive(0);
    fxFilterR.Init(sysSampleRate);
    fxFilterR.SetDrive(0);
    FXFilterSet();
}

static void SetupDecimator()
{
    fxSettings.decimatorOn                = false;
    fxSettings.decimatorDownsampleFactor  = 0.5f;
    fxSettings.decimatorBitcrushFactor    = 0.5f;
    fxSettings.decimatorBitcrushFactorMod = 0;
    fxSettings.decimatorBitsToCrush       = 8;
    fxDecimatorL.Init();
    fxDecimatorR.Init();
    FXDecimatorSet();
}

static void SetupOverdrive()
{
    fxSettings.overdriveOn       = false;
    fxSettings.overdriveGain     = 1.0f;
    fxSettings.overdriveGainMod  = 0;
    fxSettings.overdriveDrive    = 0.5f;
    fxSettings.overdriveDriveMod = 0;
    fxOverdrive.Init();
    FXOverdriveSet();
}

static void SetupPan()
{
    fxSettings.panOn     = false;
    fxSettings.panPan    = 0.5f;
    fxSettings.panPanMod = 0;
}

static void SetupDelay()
{
    fxSettings.delayOn        = false;
    fxSettings.delayDelayL    = 0.3f;
    fxSettings.delayFeedbackL = 0.3f;
    fxSettings.delayDelayR    = 0.4f;
    fxSettings.delayFeedbackR = 0.3f;
    fxDelayL.Init();
    fxDelayR.Init();
    FXDelaySet();
}

static void SetupChorus()
{
    fxSettings.flangerOn      = false;
    fxSettings.chorusOn       = false;
    fxSettings.chorusDelay    = 0.5f;
    fxSettings.chorusFeedback = 0.5f;
    fxSettings.chorusLfoDepth = 0.5f;
    fxSettings.chorusLfoFreq  = 0.5f;
    fxSettings.chorusPan      = 0.5f;
    fxSettings.chorusDry      = 0.5f;
    fxSettings.chorusWet      = 0.5f;
    fxChorus.Init(sysSampleRate);
    FXChorusSet();
}

static void SetupReverb()
{
    fxSettings.reverbOn       = false;
    fxSettings.reverbFeedback = 0.3f;
    fxSettings.reverbLPFFreq  = 8000.0f;
    fxSettings.reverbDry      = 0.5f;
    fxSettings.reverbWet      = 0.5f;
    fxReverb.Init(sysSampleRate);
    FXReverbSet();
}

static void SetupSlicer()
{
    fxSettings.slicerOn                  = true;
    fxSettings.slicer_record_samples_max = 24000;
    fxSettings.slicerRSMMod              = 0;
    fxSettings.slicerRSMModGateLevel     = 0.5f;
    fxSettings.slicer_playback_rep_max   = 20;
    fxSettings.slicerPRMMod              = 0;
    fxSettings.slicerPRMModGateLevel     = 0.5f;
    fxSettings.slicerTrigMode            = false;
    fxSlicer.Init(sysSampleRate);
    FXSlicerSet();
}

static void SetupSteppedModulators()
{
    for(uint8_t i = 0; i < 3; i++)
    {
        fxSettings.smType[i]      = 0;
        fxSettings.smFreq[i]      = 100.0f;
        fxSettings.smAmp[i]       = 1.0f;
        fxSettings.smOffset[i]    = 0.0f;
        fxSettings.smSyncMod[i]   = 0;
        fxSettings.smSyncLevel[i] = 0.5f;
        smMod[i].Init(i, sysSampleRate, 0, 100.0f, 1.0f, 0.0f);
        FXSMSet(i);
        fxSettings.smSeqLen[i] = 1;
        for(int j = 0; j < 16; j++)
        {
            fxSettings.smSeqMidi[i][j] = 36;
            fxSettings.smSeqVal[i][j]  = mtoval(36);
        }
    }
    fxSettings.smGateLen = 0.5f;
}

static void SetupLFOs()
{
    for(uint8_t i = 0; i < 3; i++)
    {
        fxSettings.lfoWaveform[i] = 0;
        fxSettings.lfoFreq[i]     = 10.0f;
        fxSettings.lfoAmp[i]      = 1.0f;
        fxSettings.lfoOffset[i]   = 0.5f;
        lfoOsc[i].Init(sysSampleRate);
        FXLFOSet(i);
    }
}

static void SetupEnvelopeGenerators()
{
    for(uint8_t i = 0; i < 2; i++)
    {
        fxSettings.egAttack[i]    = 0.01f;
        fxSettings.egDecay[i]     = 0.01f;
        fxSettings.egSustain[i]   = 1.0f;
        fxSettings.egRelease[i]   = 0.1f;
        fxSettings.egGateMod[i]   = 0;
        fxSettings.egGateLevel[i] = 0.5f;
        egAdsr[i].Init(sysSampleRate, 1);
        FXEGSet(i);
    }
}

static void SetupControlInputsAndOutputs()
{
    for(int k = 0; k < 6; k++)
    {
        fxSettings.cvAmp[k]    = 1.0f;
        fxSettings.cvOffset[k] = 0.0f;
    }
    fxSettings.outCV0Mod   = 0;
    fxSettings.outCV1Mod   = 0;
    fxSettings.outGate0Mod = 0;
    fxSettings.outGate1Mod = 0;
}

void SetupFX()
{
    SetupOscillators();
    SetupAmpEnvelope();
    SetupFilter();
    SetupDecimator();
    SetupOverdrive();
    SetupPan();
    SetupDelay();
    SetupChorus();
    SetupReverb();
    SetupSlicer();
    SetupSteppedModulators();
    SetupLFOs();
    SetupEnvelopeGenerators();
    SetupControlInputsAndOutputs();
}

// ---------------------------------------------------------------------------------
// Persistence and the bootloader reboot

// The only version a load accepts; main writes it at bring-up.
static const uint8_t kSettingsVersion = 3;

// What a load accepts: the values the front panel's items can reach (or the field's
// power-on default, where that lies beyond them). The gains and the delay times can end
// a step past their limits, as their Up and Down test before they step. chorusPan,
// which no item edits, takes its range as the engine uses it. Pad bytes carry no
// meaning and are not looked at.
//
// Byte fields (bools, mod sources, choices), as byte offset, count and range.
struct HuxByteRange
{
    uint16_t offset;
    uint8_t  count;
    uint8_t  low;
    uint8_t  high;
};
#define HUX_BYTES(field, count, low, high)               \
    {                                                    \
        offsetof(HuxFXSettings, field), count, low, high \
    }
static const HuxByteRange kByteRanges[] = {
    HUX_BYTES(settingsVersion, 1, kSettingsVersion, kSettingsVersion),
    HUX_BYTES(inputChannel, 1, 0, 3),
    HUX_BYTES(oscOn, 1, 0, 1),
    HUX_BYTES(oscFreqMod, 1, 0, 20),
    HUX_BYTES(oscWaveform, 1, 0, 7),
    HUX_BYTES(oscAmpMod, 1, 0, 20),
    HUX_BYTES(oscDetune2Mod, 1, 0, 20),
    HUX_BYTES(oscWaveform2, 1, 0, 7),
    HUX_BYTES(oscAmp2Mod, 1, 0, 20),
    HUX_BYTES(adsrOn, 1, 0, 1),
    HUX_BYTES(adsrSustainMod, 1, 0, 20),
    HUX_BYTES(adsrGateMod, 1, 0, 20),
    HUX_BYTES(filterOn, 1, 0, 1),
    HUX_BYTES(filterFreqMod, 1, 0, 20),
    HUX_BYTES(filterResMod, 1, 0, 20),
    HUX_BYTES(filterType, 1, 1, 3),
    HUX_BYTES(decimatorOn, 1, 0, 1),
    HUX_BYTES(decimatorBitcrushFactorMod, 1, 0, 20),
    HUX_BYTES(overdriveOn, 1, 0, 1),
    HUX_BYTES(overdriveGainMod, 1, 0, 20),
    HUX_BYTES(overdriveDriveMod, 1, 0, 20),
    HUX_BYTES(panOn, 1, 0, 1),
    HUX_BYTES(panPanMod, 1, 0, 20),
    HUX_BYTES(delayOn, 1, 0, 1),
    HUX_BYTES(delayDelayMod, 1, 0, 20),
    HUX_BYTES(delayFeedbackMod, 1, 0, 20),
    HUX_BYTES(flangerOn, 1, 0, 0),
    HUX_BYTES(chorusOn, 1, 0, 1),
    HUX_BYTES(reverbOn, 1, 0, 1),
    HUX_BYTES(slicerOn, 1, 0, 1),
    HUX_BYTES(slicerRSMMod, 1, 0, 20),
    HUX_BYTES(slicerPRMMod, 1, 0, 20),
    HUX_BYTES(slicerTrigMode, 1, 0, 1),
    HUX_BYTES(smType, 3, 0, 4),
    HUX_BYTES(smSeqMidi, 48, 0, 127),
    HUX_BYTES(smSeqLen, 3, 1, 16),
    HUX_BYTES(smSyncMod, 3, 0, 20),
    HUX_BYTES(lfoWaveform, 3, 0, 7),
    HUX_BYTES(egGateMod, 2, 0, 20),
    HUX_BYTES(outCV0Mod, 4, 0, 20),
};
#undef HUX_BYTES

// The three 32-bit counts, compared unsigned (a negative bit count is far above 16).
struct HuxWordRange
{
    uint16_t offset;
    uint32_t low;
    uint32_t high;
};
static const HuxWordRange kWordRanges[] = {
    {offsetof(HuxFXSettings, decimatorBitsToCrush), 0, 16},
    {offsetof(HuxFXSettings, slicer_record_samples_max), 1, 479999},
    {offsetof(HuxFXSettings, slicer_playback_rep_max), 1, 998},
};

// Float fields; the frequencies' upper limits follow the sample rate as the panel's
// do: half of it, or a tenth of that for the rates shown ten times.
enum HuxLimit : uint8_t
{
    LIMIT_FIXED,
    LIMIT_NYQUIST,
    LIMIT_RATE,
};
// The bounds the float fields share, each pair once: a field's range holds the index
// of its pair rather than the two floats, which halves the table in the flash.
struct HuxFloatBounds
{
    float    low;
    float    high;  // for LIMIT_FIXED
    HuxLimit limit;
};
static constexpr HuxFloatBounds kFloatBounds[] = {
    {-0.1f, 5.1f, LIMIT_FIXED},   {0.0f, 0.99f, LIMIT_FIXED},  {0.0f, 1.0f, LIMIT_FIXED},
    {0.0f, 2.0f, LIMIT_FIXED},    {0.0f, 2.1f, LIMIT_FIXED},   {0.0f, 4.0f, LIMIT_FIXED},
    {0.0f, 9.0f, LIMIT_FIXED},    {0.0f, 9.99f, LIMIT_FIXED},  {0.0f, 10000.0f, LIMIT_FIXED},
    {-0.99f, 0.99f, LIMIT_FIXED}, {1.0f, 0.0f, LIMIT_NYQUIST}, {0.0f, 0.0f, LIMIT_NYQUIST},
    {0.0f, 0.0f, LIMIT_RATE},
};
static constexpr uint8_t kBoundsUnlisted = 0xFF;

// The index of a pair in kFloatBounds, looked up by the compiler.
static constexpr uint8_t FloatBoundsIndex(float aLow, float aHigh, HuxLimit aLimit)
{
    for(uint8_t i = 0; i < sizeof(kFloatBounds) / sizeof(kFloatBounds[0]); i++)
        if(kFloatBounds[i].low == aLow && kFloatBounds[i].high == aHigh && kFloatBounds[i].limit == aLimit)
            return i;
    return kBoundsUnlisted;
}

struct HuxFloatRange
{
    uint16_t offset;
    uint8_t  count;
    uint8_t  bounds;  // index in kFloatBounds
};
#define HUX_FLOATS(field, count, low, high)                                             \
    {                                                                                   \
        offsetof(HuxFXSettings, field), count, FloatBoundsIndex(low, high, LIMIT_FIXED) \
    }
#define HUX_FREQS(field, count, low, limit)                                       \
    {                                                                             \
        offsetof(HuxFXSettings, field), count, FloatBoundsIndex(low, 0.0f, limit) \
    }
static constexpr HuxFloatRange kFloatRanges[] = {
    HUX_FLOATS(gainInputL, 4, -0.1f, 5.1f),
    HUX_FREQS(oscFreq, 1, 1.0f, LIMIT_NYQUIST),
    HUX_FREQS(oscDetune, 1, 0.0f, LIMIT_NYQUIST),
    HUX_FLOATS(oscAmp, 1, 0.0f, 0.99f),
    HUX_FREQS(oscDetune2, 1, 0.0f, LIMIT_NYQUIST),
    HUX_FLOATS(oscAmp2, 1, 0.0f, 0.99f),
    HUX_FLOATS(adsrAttack, 2, 0.0f, 9.0f),
    HUX_FLOATS(adsrSustain, 1, 0.0f, 1.0f),
    HUX_FLOATS(adsrRelease, 1, 0.0f, 9.99f),
    HUX_FLOATS(adsrGateLevel, 1, 0.0f, 0.99f),
    HUX_FREQS(filterFreq, 1, 0.0f, LIMIT_NYQUIST),
    HUX_FLOATS(filterRes, 1, 0.0f, 0.99f),
    HUX_FLOATS(decimatorDownsampleFactor, 2, 0.0f, 0.99f),
    HUX_FLOATS(overdriveGain, 1, 0.0f, 2.0f),
    HUX_FLOATS(overdriveDrive, 1, 0.0f, 1.0f),
    HUX_FLOATS(panPan, 1, 0.0f, 0.99f),
    HUX_FLOATS(delayDelayL, 2, 0.0f, 2.1f),
    HUX_FLOATS(delayFeedbackL, 2, 0.0f, 0.99f),
    HUX_FLOATS(chorusDelay, 3, 0.0f, 0.99f),
    HUX_FLOATS(chorusLfoFreq, 1, 0.0f, 10000.0f),
    HUX_FLOATS(chorusPan, 1, 0.0f, 1.0f),
    HUX_FLOATS(chorusDry, 2, 0.0f, 0.99f),
    HUX_FLOATS(reverbFeedback, 1, 0.0f, 0.99f),
    HUX_FREQS(reverbLPFFreq, 1, 0.0f, LIMIT_NYQUIST),
    HUX_FLOATS(reverbDry, 2, 0.0f, 0.99f),
    HUX_FLOATS(slicerRSMModGateLevel, 1, 0.0f, 0.99f),
    HUX_FLOATS(slicerPRMModGateLevel, 1, 0.0f, 0.99f),
    HUX_FREQS(smFreq, 3, 0.0f, LIMIT_RATE),
    HUX_FLOATS(smAmp, 3, 0.0f, 9.99f),
    HUX_FLOATS(smOffset, 3, 0.0f, 0.99f),
    HUX_FLOATS(smSeqVal, 48, 0.0f, 4.0f),
    HUX_FLOATS(smSyncLevel, 3, 0.0f, 1.0f),
    HUX_FLOATS(smGateLen, 1, 0.0f, 0.99f),
    HUX_FREQS(lfoFreq, 3, 0.0f, LIMIT_RATE),
    HUX_FLOATS(lfoAmp, 3, 0.0f, 9.99f),
    HUX_FLOATS(lfoOffset, 3, 0.0f, 0.99f),
    HUX_FLOATS(cvAmp, 6, 0.0f, 9.99f),
    HUX_FLOATS(cvOffset, 6, -0.99f, 0.99f),
    HUX_FLOATS(egAttack, 4, 0.0f, 9.0f),
    HUX_FLOATS(egSustain, 2, 0.0f, 1.0f),
    HUX_FLOATS(egRelease, 2, 0.0f, 9.99f),
    HUX_FLOATS(egGateLevel, 2, 0.0f, 0.99f),
    HUX_FLOATS(outGate0Level, 2, 0.0f, 0.99f),
};
#undef HUX_FLOATS
#undef HUX_FREQS

static constexpr bool EveryFloatRangeBounded()
{
    for(const HuxFloatRange& range : kFloatRanges)
        if(range.bounds == kBoundsUnlisted)
            return false;
    return true;
}
static_assert(EveryFloatRangeBounded(), "a float range's bounds are missing from kFloatBounds");

static float UpperLimit(const HuxFloatBounds& aBounds)
{
    const float nyquist = sysSampleRate * 0.5f;
    switch(aBounds.limit)
    {
        case LIMIT_NYQUIST: return nyquist;
        case LIMIT_RATE: return nyquist / 10.0f;
        default: return aBounds.high;
    }
}

// Every field of the record inside its range. A NaN fails every comparison and so
// every range; so do the infinities.
static bool RecordLoadable(const HuxFXSettings& aRecord)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&aRecord);
    for(const HuxByteRange& range : kByteRanges)
        for(int k = 0; k < range.count; k++)
            if(bytes[range.offset + k] < range.low || bytes[range.offset + k] > range.high)
                return false;
    for(const HuxWordRange& range : kWordRanges)
    {
        uint32_t word;
        memcpy(&word, bytes + range.offset, sizeof(word));
        if(word < range.low || word > range.high)
            return false;
    }
    for(const HuxFloatRange& range : kFloatRanges)
    {
        const HuxFloatBounds& bounds = kFloatBounds[range.bounds];
        const float           high   = UpperLimit(bounds);
        for(int k = 0; k < range.count; k++)
        {
            float value;
            memcpy(&value, bytes + range.offset + 4 * k, sizeof(value));
            if(!(value >= bounds.low && value <= high))
                return false;
        }
    }
    return true;
}

// The newest save: the newest committed slot's record, else a record that the
// firmware before the two slots left at the start of the flash (its first byte is
// the version; an erased byte means nothing was ever saved there), else none.
static const HuxFXSettings* NewestSavedRecord()
{
    const int newest = UtilFlashNewestSlot(fxSettingsFlashSlots);
    if(newest >= 0)
        return &fxSettingsFlashSlots[newest].record;
    return fxSettingsFlash.settingsVersion != 0xFF ? &fxSettingsFlash : nullptr;
}

void UtilFlashSave()
{
    // Into the slot that does not hold the newest save; a record left by the firmware
    // before the two slots sits in slot 0 and is kept as the previous save.
    const int      newest   = UtilFlashNewestSlot(fxSettingsFlashSlots);
    const uint32_t sequence = newest >= 0 ? fxSettingsFlashSlots[newest].commit.sequence + 1 : 1;
    HuxFlashSlot&  slot     = fxSettingsFlashSlots[newest == 1 ? 0 : 1];

    // The record, the erased gap and the commit, programmed by one write from the
    // start of the slot, so the commit's page comes last.
    uint8_t        image[offsetof(HuxFlashSlot, commit) + sizeof(HuxFlashCommit)];
    HuxFlashCommit commit;
    commit.magic    = kFlashCommitMagic;
    commit.sequence = sequence;
    commit.checksum = UtilFlashChecksum(fxSettings, commit.magic, sequence);
    memcpy(image, &fxSettings, sizeof(HuxFXSettings));
    memset(image + sizeof(HuxFXSettings), 0xFF, offsetof(HuxFlashSlot, commit) - sizeof(HuxFXSettings));
    memcpy(image + offsetof(HuxFlashSlot, commit), &commit, sizeof(commit));

    const uintptr_t slot_address = reinterpret_cast<uintptr_t>(&slot);
    const bool erased  = hardware.qspi.Erase(slot_address, slot_address + sizeof(image)) == QSPIHandle::OK;
    const bool written = erased && hardware.qspi.Write(slot_address, sizeof(image), image) == QSPIHandle::OK;
    // Read back through the memory-mapped window: a save the flash did not take whole
    // is reported; its slot holds no commit, or one that fails its checksum.
    sysFlashResult = written && memcmp(&slot, image, sizeof(image)) == 0 ? FLASH_DONE : FLASH_FAILED;
}

void UtilFlashLoad()
{
    // A record is taken whole or not at all: one that holds a value the panel cannot
    // set (a NaN gain, a switch byte of 0xFF) would silence or break the sound.
    const HuxFXSettings* saved = NewestSavedRecord();
    if(saved == nullptr)
        sysFlashResult = FLASH_EMPTY;
    else if(!RecordLoadable(*saved))
        sysFlashResult = FLASH_REFUSED;
    else
    {
        memcpy(&fxSettings, saved, sizeof(HuxFXSettings));
        sysFlashResult = FLASH_DONE;
    }
    FXOscSet();
    FXAdsrSet();
    FXFilterSet();
    FXDecimatorSet();
    FXOverdriveSet();
    FXChorusSet();
    FXDelaySet();
    FXReverbSet();
    FXSlicerSet();
    for(uint8_t i = 0; i < 3; i++)
        FXSMSet(i);
    for(uint8_t i = 0; i < 3; i++)
        FXLFOSet(i);
    for(uint8_t i = 0; i < 2; i++)
        FXEGSet(i);
}

void RebootToBootloader()
{
    // The boot pin held high through the reset selects the bootloader.
    GPIO bootPin;
    bootPin.Init(Pin(PORTG, 3), GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);
    bootPin.Write(true);
    hardware.DelayMs(10);
    HAL_NVIC_SystemReset();
}

// ---------------------------------------------------------------------------------
// MIDI and the conversions of note numbers

// 1 V per octave: one twelfth of a volt per note.
static const float voltsPerNote = 0.0833f;

void HandleMidiMessage(MidiEvent m)
{
    // No note stack: the last note event decides pitch and velocity, on any channel.
    switch(m.type)
    {
        case NoteOn:
        {
            const NoteOnEvent p     = m.AsNoteOn();
            modSources.midiPitch    = p.note;
            modSources.midiVelocity = p.velocity;
            break;
        }
        case NoteOff:
        {
            const NoteOnEvent p     = m.AsNoteOn();
            modSources.midiPitch    = p.note;
            modSources.midiVelocity = 0;
            break;
        }
        default: break;
    }
}

uint16_t map(uint16_t x, uint16_t in_min, uint16_t in_max, uint16_t out_min, uint16_t out_max)
{
    // An empty input range has no slope; its one point maps to the bottom of the
    // output range instead of dividing by zero.
    if(in_max == in_min)
        return out_min;
    // The product of two 16-bit spans needs 32 bits without its sign, so the quotient
    // is taken on the magnitudes and the sign put back: the same as a signed 64-bit
    // division (which truncates towards zero), without the C library's 64-bit divide.
    const int      a        = (int)x - (int)in_min;
    const int      b        = (int)out_max - (int)out_min;
    const int      c        = (int)in_max - (int)in_min;
    const bool     negative = ((a < 0) != (b < 0)) != (c < 0);
    const uint32_t quotient = (uint32_t)abs(a) * (uint32_t)abs(b) / (uint32_t)abs(c);
    // Modulo 2^32, which keeps the low 16 bits that the result is.
    const uint32_t scaled = negative ? 0u - quotient : quotient;
    return (uint16_t)(scaled + out_min);
}

uint16_t mtocv(uint8_t midiPitch)
{
    const float mV = midiPitch * voltsPerNote * 1000.0f;
    return map((uint16_t)mV, 0, 3300, 0, 4095);
}

float mtoval(uint8_t midiPitch)
{
    return midiPitch * voltsPerNote / 3.3f;
}

// ---------------------------------------------------------------------------------
// The control loop

// The DAC code of a modulation value on the 12-bit scale: f x 4096 - 1, truncated.
// Out-of-range values convert as the M7's saturating float-to-unsigned conversion
// does (negatives and NaN to 0, 2^32 and above to all ones), then the low 16 bits
// are handed to the DAC unclipped.
static uint16_t ModFactorCode(uint8_t aModSource)
{
    const float code = ModFactor(aModSource) * 4096.0f - 1.0f;
    if(!(code > 0.0f))
        return 0;
    if(code >= 4294967296.0f)
        return 0xffff;
    return (uint16_t)(uint32_t)code;
}

static void WriteCVOutput(uint8_t aModSource, DacHandle::Channel aChannel)
{
    if(aModSource == 0)
        return;
    const uint16_t code = aModSource == 10 ? mtocv(modSources.midiPitch) : ModFactorCode(aModSource);
    hardware.dac.WriteValue(aChannel, code);
}

// One copy for both gates. On while the source is strictly above the level, as
// GateOn has it.
[[gnu::noinline]] static void WriteGateOutput(GPIO& aGate, uint8_t aModSource, float aLevel)
{
    if(aModSource == 0)
        return;
    aGate.Write(ModFactor(aModSource) > aLevel);
}

// Compiled for size: the bring-up runs once and the control loop's pass every 25 ms
// has time to spare, while the flash does not.
[[gnu::cold]] int main()
{
    MidiUartHandler::Config midi_config;
    Switch                  buttonUpload;
    DacHandle::Config       cfg;
    LcdHD44780::Config      lcd_config;
    OscUI                   ui;
    float                   adcButton;

    hardware.Configure();
    hardware.Init(false);
    sysSampleRate = hardware.AudioSampleRate();

    midi.Init(midi_config);

    buttonUpload.Init(hardware.GetPin(26), 10.0f);

    cfg.chn        = DacHandle::Channel::BOTH;
    cfg.mode       = DacHandle::Mode::POLLING;
    cfg.bitdepth   = DacHandle::BitDepth::BITS_12;
    cfg.buff_state = DacHandle::BufferState::ENABLED;
    hardware.dac.Init(cfg);
    hardware.dac.WriteValue(DacHandle::Channel::BOTH, 0);
    hardware.dac.WriteValue(DacHandle::Channel::ONE, 0);
    hardware.dac.WriteValue(DacHandle::Channel::TWO, 0);

    gateOut0.Init(seed::D24, GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);
    gateOut1.Init(seed::D25, GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);

    // ADC channel k is adcConfig[k]: the button ladder, then C0, C1, G0, G1, P0, P1.
    const uint8_t adcSeedPins[7] = {17, 18, 19, 20, 21, 15, 16};
    for(int k = 0; k < 7; k++)
        adcConfig[k].InitSingle(hardware.GetPin(adcSeedPins[k]));
    hardware.adc.Init(adcConfig, 7, AdcHandle::OVS_32);
    hardware.adc.Start();

    modSources.midiPitch    = 0;
    modSources.midiVelocity = 0;
    modSources.audioIn      = 0.0f;

    SetupFX();

    fxSettings.settingsVersion = kSettingsVersion;
    fxSettings.inputChannel    = 0;
    fxSettings.gainInputL      = 1.0f;
    fxSettings.gainInputR      = 1.0f;
    fxSettings.gainOutputL     = 1.0f;
    fxSettings.gainOutputR     = 1.0f;

    lcd_config.cursor_on    = true;
    lcd_config.cursor_blink = false;
    lcd_config.rs           = hardware.GetPin(8);
    lcd_config.en           = hardware.GetPin(7);
    lcd_config.d4           = hardware.GetPin(9);
    lcd_config.d5           = hardware.GetPin(10);
    lcd_config.d6           = hardware.GetPin(11);
    lcd_config.d7           = hardware.GetPin(12);
    lcd.Init(lcd_config);

    ui.Init(&lcd);

    System::Delay(100);
    hardware.StartAudio(AudioCallback);

    for(;;)
    {
        adcButton = hardware.adc.GetFloat(0);
        ui.Button(adcButton);
        ui.Work();
        ui.Draw();

        midi.Listen();
        while(midi.HasEvents())
            HandleMidiMessage(midi.PopEvent());

        for(int i = 1; i <= 6; i++)
            modSources.cvValue[i - 1] = hardware.adc.GetFloat(i);

        WriteCVOutput(fxSettings.outCV0Mod, DacHandle::Channel::ONE);
        WriteCVOutput(fxSettings.outCV1Mod, DacHandle::Channel::TWO);
        WriteGateOutput(gateOut0, fxSettings.outGate0Mod, fxSettings.outGate0Level);
        WriteGateOutput(gateOut1, fxSettings.outGate1Mod, fxSettings.outGate1Level);

        buttonUpload.Debounce();
        if(buttonUpload.Pressed())
            RebootToBootloader();

        System::Delay(25);
    }
}
