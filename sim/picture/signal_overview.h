// What a picture shows of the stereo output, gathered while the render runs, so a
// render of any length costs a fixed amount of memory: per pixel column the range and
// the mean square of each channel, and a spectrogram column of the mono sum.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <memory>
#include <vector>

namespace huxsim
{
struct WaveColumn
{
    float  low         = 0.0f;
    float  high        = 0.0f;
    double sum_squares = 0.0;
    size_t count       = 0;
    float  Rms() const;
};

class SignalOverview
{
  public:
    static constexpr size_t kFftSize = 2048;
    static constexpr size_t kBands   = 240;  // spectrogram rows, 20 Hz to 24 kHz on a log scale

    // `columns` pixel columns spread over frames [first_frame, end_frame).
    SignalOverview(size_t columns, uint64_t first_frame, uint64_t end_frame);
    ~SignalOverview();
    SignalOverview(const SignalOverview&)            = delete;
    SignalOverview& operator=(const SignalOverview&) = delete;

    // Consecutive stereo frames from `first_frame` on.
    void Add(const float* interleaved, size_t frames, uint64_t first_frame);

    size_t            Columns() const { return columns_; }
    const WaveColumn& Wave(int channel, size_t column) const { return wave_[channel][column]; }
    // Band power in dB relative to a full-scale sine, -infinity where nothing sounded;
    // band 0 is the lowest. Columns between two spectra take the nearer one.
    std::vector<std::array<float, kBands>> SpectrogramDb() const;
    // The lower edge of band `band` in Hz (kBands gives the top edge).
    static double BandEdgeHz(size_t band);

  private:
    struct Fft;
    size_t ColumnOf(uint64_t frame) const;
    void   Analyse(uint64_t centre_frame);

    size_t                                  columns_;
    uint64_t                                first_frame_;
    double                                  frames_per_column_;
    uint64_t                                hop_;
    std::array<std::vector<WaveColumn>, 2>  wave_;
    std::vector<std::array<double, kBands>> power_;
    std::vector<unsigned>                   spectra_;   // spectra added to each column
    std::vector<float>                      ring_;      // the last kFftSize mono samples
    uint64_t                                seen_ = 0;  // frames added
    std::unique_ptr<Fft>                    fft_;
};
}  // namespace huxsim
