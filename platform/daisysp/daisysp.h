// Umbrella header of our DSP kit: the eight modules the engine uses.
#pragma once

#include "adsr.h"
#include "chorus.h"
#include "decimator.h"
#include "delayline.h"
#include "oscillator.h"
#include "overdrive.h"
#include "reverbsc.h"
#include "svf.h"
