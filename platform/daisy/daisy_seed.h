// Umbrella header of the board kit: everything the firmware calls.
#pragma once

#include "daisy_core.h"
#include "daisy_seed_board.h"
#include "dev_lcd_hd44780.h"
#include "hid_midi.h"
#include "hid_switch.h"
#include "per_adc.h"
#include "per_dac.h"
#include "per_gpio.h"
#include "per_qspi.h"
#include "stm32h7xx_hal.h"
#include "sys_system.h"
