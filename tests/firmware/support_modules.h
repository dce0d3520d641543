// The engine's global module instances, defined in main.cpp, for tests that look at
// a running module directly or compare it with a reference instance.
#pragma once

#include "daisysp.h"
#include "slicer.h"
#include "sm.h"

extern daisysp::Oscillator              fxOsc;
extern daisysp::Oscillator              fxOsc2;
extern daisysp::Adsr                    fxAdsr;
extern daisysp::Svf                     fxFilterL;
extern daisysp::Svf                     fxFilterR;
extern daisysp::Decimator               fxDecimatorL;
extern daisysp::Decimator               fxDecimatorR;
extern daisysp::Overdrive               fxOverdrive;
extern daisysp::DelayLine<float, 96000> fxDelayL;
extern daisysp::DelayLine<float, 96000> fxDelayR;
extern daisysp::Chorus                  fxChorus;
extern daisysp::ReverbSc                fxReverb;
extern Slicer<480000>                   fxSlicer;
extern SM                               smMod[3];
extern daisysp::Oscillator              lfoOsc[3];
extern daisysp::Adsr                    egAdsr[2];
