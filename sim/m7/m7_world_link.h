// The host's side of the Cortex-M7 image's world (world_records.h): the host's world,
// set up as for a host render, answers the image's request at power-on and at each
// block boundary with what the board's pins, MIDI line and codec input see, so it
// remains the one place that decides what the inputs do.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace huxsim
{
class M7WorldLink
{
  public:
    // Makes the two pipes in `directory` and the flash file from the flash model.
    M7WorldLink(const std::string& directory, uint32_t wake_delay);
    ~M7WorldLink();
    M7WorldLink(const M7WorldLink&)            = delete;
    M7WorldLink& operator=(const M7WorldLink&) = delete;

    // Answers `qemu`'s requests until the reply that ends the run, or until QEMU
    // exits (the firmware reset the board, or the run failed).
    void Serve(pid_t qemu);

  private:
    int      request_ = -1;
    int      reply_   = -1;
    uint32_t wake_delay_;
};
}  // namespace huxsim
