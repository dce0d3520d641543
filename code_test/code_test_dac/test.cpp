// Bench-test firmware: shows four control inputs on the display, steps CV output 0
// through a slow staircase, passes the audio input straight through, and reboots
// into the bootloader when the upload button is held, so the main firmware can be
// uploaded again.
#include "daisy_seed.h"

using namespace daisy;

DaisySeed        hardware;
LcdHD44780       lcd;
AdcChannelConfig adcInputs[4];
float            adcValue[4];
GPIO             gateOut0;
GPIO             gateOut1;

void AudioCallback(const float* in, float* out, size_t size)
{
    for(size_t i = 0; i < size; i += 2)
    {
        out[i]     = in[i];
        out[i + 1] = in[i + 1];
    }
}

// The boot ROM starts the bootloader instead of the firmware when PG3 is high at
// the reset; the wait lets the pin settle before the reset samples it.
void RebootToBootloader()
{
    GPIO bootPin;
    bootPin.Init(Pin(PORTG, 3), GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);
    bootPin.Write(true);
    hardware.DelayMs(10);
    HAL_NVIC_SystemReset();
}

int main(void)
{
    Switch             buttonUpload;
    DacHandle::Config  cfg;
    LcdHD44780::Config lcd_config;
    int                outCnt;
    int                i;

    hardware.Configure();
    hardware.Init(false);

    buttonUpload.Init(hardware.GetPin(26), 10.0f);

    cfg.chn        = DacHandle::Channel::BOTH;
    cfg.mode       = DacHandle::Mode::POLLING;
    cfg.bitdepth   = DacHandle::BitDepth::BITS_12;
    cfg.buff_state = DacHandle::BufferState::ENABLED;
    hardware.dac.Init(cfg);
    hardware.dac.WriteValue(DacHandle::Channel::BOTH, 0);

    gateOut0.Init(seed::D24, GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);
    gateOut1.Init(seed::D25, GPIO::Mode::OUTPUT, GPIO::Pull::NOPULL);

    adcInputs[0].InitSingle(hardware.GetPin(18));
    adcInputs[1].InitSingle(hardware.GetPin(19));
    adcInputs[2].InitSingle(hardware.GetPin(20));
    adcInputs[3].InitSingle(hardware.GetPin(21));
    hardware.adc.Init(adcInputs, 4, AdcHandle::OVS_32);
    hardware.adc.Start();

    // This board wires the display differently from the synth: RS on 10, EN on 9.
    lcd_config.cursor_on    = true;
    lcd_config.cursor_blink = false;
    lcd_config.rs           = hardware.GetPin(10);
    lcd_config.en           = hardware.GetPin(9);
    lcd_config.d4           = hardware.GetPin(11);
    lcd_config.d5           = hardware.GetPin(12);
    lcd_config.d6           = hardware.GetPin(13);
    lcd_config.d7           = hardware.GetPin(14);
    lcd.Init(lcd_config);

    hardware.StartAudio(AudioCallback);

    outCnt = 0;

    for(;;)
    {
        // Cleared every pass, so a number that got shorter leaves no old digits.
        lcd.Clear();
        for(i = 0; i < 4; i++)
        {
            adcValue[i] = hardware.adc.GetFloat(i);
            lcd.SetCursor(0, 4 * i);
            lcd.PrintInt((int)(adcValue[i] * 100));
        }

        // Sixteen steps, 250 to 3750 and back to 0: one pass each, slow enough to
        // read on a meter.
        if(outCnt > 3500)
            outCnt = 0;
        else
            outCnt = outCnt + 250;
        hardware.dac.WriteValue(DacHandle::Channel::ONE, outCnt);

        buttonUpload.Debounce();
        if(buttonUpload.Pressed())
            RebootToBootloader();

        System::Delay(500);
    }
}
