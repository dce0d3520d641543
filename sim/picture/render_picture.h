// `render --picture`: a picture of what a render did, so a person can see a patch
// without listening: the output's waveform and spectrogram on one time axis, the CV
// and gate outputs and the display's pages below. PNG or SVG, drawn with cairo. Its
// time is the output file's: seconds since the render started.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/cv_outputs.h"
#include "host/display.h"
#include "picture/signal_overview.h"

namespace huxsim
{
class RenderPicture
{
  public:
    // For the frames [first_frame, end_frame) of the render. Throws SimError for a
    // file name that ends neither in .png nor in .svg.
    RenderPicture(std::string path, uint64_t first_frame, uint64_t end_frame);

    // The output as it is written, consecutive frames from `first_frame` on.
    void Add(const float* interleaved, size_t frames, uint64_t first_frame);
    // Draws the picture into a temporary file beside `path`. `outputs` are on the
    // render's clock, `display` on the board's, where the render started at
    // `start_frame`. The time axis keeps the render's planned length, so a run that a
    // reset ended early shows as the output stopping.
    void Draw(const std::vector<OutputChange>& outputs, const std::vector<host::DisplayFrame>& display,
              uint64_t start_frame);
    // Moves the drawn picture into place.
    void Commit();

  private:
    std::string                  path_;
    bool                         svg_;
    uint64_t                     first_frame_;
    uint64_t                     end_frame_;
    SignalOverview               overview_;
    std::unique_ptr<PendingFile> file_;
};
}  // namespace huxsim
