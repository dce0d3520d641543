// Stepped modulator: a value that changes only at discrete steps, and a gate that
// rises with a step; free-running at its own rate or stepped by another source.
#pragma once

#include <stdint.h>

#include "main.h"

// Step rules by type: 0 NOI a random value, 1 CRA a random up-and-down walk, 2 INT
// a random switch between 0 and the amplitude, 3 CHA a random value by chance, 4 SEQ
// the next stored sequence value; other types hold. Modulator n reads row n of the
// sequence and sync settings and keeps its sync latch in modSources.smSync[n].
class SM
{
  public:
    void  Init(uint8_t aNumber, float aSampleRate, uint8_t aType, float aFreq, float aAmp, float aOffset);
    float Process();
    float Gate();
    void  SetType(uint8_t aType);
    void  SetFreq(float aFreq);
    void  SetAmp(float aAmp);
    void  SetOffset(float aOffset);

  private:
    void CalcInc();
    bool SyncedStepDue(uint8_t aModSource);
    void Step();
    void StepNoise();
    void StepCrawl();
    void StepToggle();
    void StepChance();
    void StepSequence();

    uint8_t smNumber;
    float   smSampleRate;
    uint8_t smType;
    float   smFreq;
    float   smAmp;
    float   smOffset;
    float   smVal;
    float   smStep;
    float   smInc;
    float   smGate;
    uint8_t smExtraInt;
};

// Process and Gate run three times a frame each in the audio callback: inline, with the
// rare work (a step) out of line.
inline float SM::Process()
{
    // Free-running: a step whenever the phase stands at 0.
    const uint8_t m   = fxSettings.smSyncMod[smNumber];
    const bool    due = m == 0 ? smStep == 0.0f : SyncedStepDue(m);
    if(due)
        Step();
    // The remainder past 1.0 is dropped, not carried: long periods come out a
    // sample or so short of the rate, as the float sum reaches 1.0 early.
    const float s = smStep + smInc;
    smStep        = s < 1.0f ? s : 0.0f;
    return smVal;
}

// Synced: a step on each rising crossing of the level, remembered in the latch until
// the source falls below it. A NaN source changes nothing.
inline bool SM::SyncedStepDue(uint8_t aModSource)
{
    const float v     = ModFactor(aModSource);
    const float level = fxSettings.smSyncLevel[smNumber];
    bool&       latch = modSources.smSync[smNumber];
    if(latch)
    {
        if(v < level)
            latch = false;
        return false;
    }
    if(v >= level)
    {
        latch = true;
        return true;
    }
    return false;
}

inline float SM::Gate()
{
    if(fxSettings.smSyncMod[smNumber] != 0)
    {
        smGate = modSources.smSync[smNumber] ? 1.0f : 0.0f;
        return smGate;
    }
    // The phase has already advanced in this sample, so a gate length of 0 never
    // lets the gate show.
    if(smStep > fxSettings.smGateLen)
    {
        smGate = 0.0f;
        return 0.0f;
    }
    return smGate;
}
