// HuxFX main firmware: the engine's global objects, the modulation-source lookup,
// the audio callback, engine setup and setters, persistence, and the control loop.
#include "main.h"

#include <string.h>

#include "daisy_seed.h"
#include "daisysp.h"

using namespace daisy;
using namespace daisysp;

HuxFXSettings             fxSettings;
HuxFXSettings DSY_QSPI_BSS fxSettingsFlash;
HuxModSources             modSources;
float                     sysSampleRate;
bool                      uiRedraw = true;

float ModFactor(uint8_t aModSource)
{
    switch(aModSource)
    {
        case 1:
        case 2:
        case 3:
            return modSources.lfoValue[aModSource - 1] + fxSettings.lfoOffset[aModSource - 1];
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        {
            const int k = aModSource - 4;
            return __builtin_fmaf(modSources.cvValue[k], fxSettings.cvAmp[k], fxSettings.cvOffset[k]);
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
