// Stepped modulator: a value that changes only at discrete steps, and a gate that
// rises with a step; free-running at its own rate or stepped by another source.
#pragma once

#include <stdint.h>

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
    bool StepDue();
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
