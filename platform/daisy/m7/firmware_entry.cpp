// The entry of a firmware image on the Cortex-M7 target: the world's files opened and
// the flash loaded before the firmware's main runs (power-on).
// The firmware's main is renamed at build time, as on the host. A main that returns
// leaves the processor idling until the stop time ends the run.
#include "audio_service.h"
#include "board_time.h"
#include "event_log.h"
#include "instruction_counter.h"
#include "qspi_storage.h"
#include "world_inputs.h"

int firmware_main();

int main()
{
    m7::StartInstructionCounter();
    m7::OpenEventLog();
    m7::OpenAudioOutput();
    m7::LoadFlash();
    m7::OpenWorldInputs();
    firmware_main();
    for(;;)
        m7::WaitMs(1);
}
