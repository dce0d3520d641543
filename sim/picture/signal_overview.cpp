// Columns of the waveform and a short-time spectrum (FFTW) every hop.
#include "picture/signal_overview.h"

#include <math.h>

#include <algorithm>
#include <limits>

#include <fftw3.h>

#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr double kLowestHz  = 20.0;
constexpr double kHighestHz = host::kSampleRate / 2.0;
// Spectra come at least this often (frames), so a short render's spectrogram is not
// a few smeared blocks, and at most this seldom, so a long one costs no more than a
// spectrum per column.
constexpr uint64_t kShortestHop = 128;
constexpr uint64_t kLongestHop  = 1024;
}  // namespace

float WaveColumn::Rms() const
{
    return count ? static_cast<float>(sqrt(sum_squares / count)) : 0.0f;
}

// One plan for the render, its buffers and the Hann window.
struct SignalOverview::Fft
{
    Fft() : in(fftwf_alloc_real(kFftSize)), out(fftwf_alloc_complex(kFftSize / 2 + 1))
    {
        plan = fftwf_plan_dft_r2c_1d(kFftSize, in, out, FFTW_ESTIMATE);
        for(size_t k = 0; k < kFftSize; ++k)
            window.push_back(static_cast<float>(0.5 - 0.5 * cos(2.0 * M_PI * k / kFftSize)));
    }
    ~Fft()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
    Fft(const Fft&)            = delete;
    Fft& operator=(const Fft&) = delete;

    float*             in;
    fftwf_complex*     out;
    fftwf_plan         plan;
    std::vector<float> window;
};

double SignalOverview::BandEdgeHz(size_t band)
{
    return kLowestHz * pow(kHighestHz / kLowestHz, static_cast<double>(band) / kBands);
}

SignalOverview::SignalOverview(size_t columns, uint64_t first_frame, uint64_t end_frame)
    : columns_(std::max<size_t>(columns, 1)),
      first_frame_(first_frame),
      frames_per_column_(
          std::max(1.0, static_cast<double>(end_frame - std::min(first_frame, end_frame)) / columns_)),
      hop_(std::clamp(static_cast<uint64_t>(frames_per_column_), kShortestHop, kLongestHop)),
      power_(columns_),
      spectra_(columns_, 0),
      ring_(kFftSize, 0.0f),
      fft_(std::make_unique<Fft>())
{
    for(std::vector<WaveColumn>& channel : wave_)
        channel.resize(columns_);
    for(std::array<double, kBands>& column : power_)
        column.fill(0.0);
}

SignalOverview::~SignalOverview() = default;

size_t SignalOverview::ColumnOf(uint64_t frame) const
{
    const double offset = static_cast<double>(frame - std::min(frame, first_frame_));
    return std::min(static_cast<size_t>(offset / frames_per_column_), columns_ - 1);
}

void SignalOverview::Add(const float* interleaved, size_t frames, uint64_t first_frame)
{
    for(size_t k = 0; k < frames; ++k)
    {
        const uint64_t frame  = first_frame + k;
        const size_t   column = ColumnOf(frame);
        for(int channel = 0; channel < 2; ++channel)
        {
            const float x    = interleaved[2 * k + channel];
            WaveColumn& wave = wave_[channel][column];
            wave.low         = wave.count ? std::min(wave.low, x) : x;
            wave.high        = wave.count ? std::max(wave.high, x) : x;
            wave.sum_squares += static_cast<double>(x) * x;
            ++wave.count;
        }
        ring_[seen_ % kFftSize] = 0.5f * (interleaved[2 * k] + interleaved[2 * k + 1]);
        ++seen_;
        if(seen_ % hop_ == 0)
            Analyse(frame + 1 - std::min<uint64_t>(seen_, kFftSize) / 2);
    }
}

void SignalOverview::Analyse(uint64_t centre_frame)
{
    // The ring holds the newest sample at (seen_ - 1) % kFftSize; unwrap it oldest first.
    for(size_t k = 0; k < kFftSize; ++k)
        fft_->in[k] = ring_[(seen_ + k) % kFftSize] * fft_->window[k];
    fftwf_execute(fft_->plan);

    // A full-scale sine through the Hann window peaks at kFftSize / 4 in its bin.
    const double                full_scale = pow(kFftSize / 4.0, 2.0);
    const double                bin_hz     = host::kSampleRate / static_cast<double>(kFftSize);
    std::array<double, kBands>& column     = power_[ColumnOf(centre_frame)];
    for(size_t band = 0; band < kBands; ++band)
    {
        // The loudest bin whose centre lies in the band, so a tone shows at its level
        // however wide its band; the bin nearest the band's middle where a band is
        // narrower than a bin.
        const double low = BandEdgeHz(band), high = BandEdgeHz(band + 1);
        size_t       from = static_cast<size_t>(ceil(low / bin_hz));
        size_t       to   = std::min(static_cast<size_t>(ceil(high / bin_hz)), kFftSize / 2 + 1);
        if(to <= from)
        {
            from = std::min(static_cast<size_t>(lround(sqrt(low * high) / bin_hz)), kFftSize / 2);
            to   = from + 1;
        }
        double loudest = 0.0;
        for(size_t bin = from; bin < to; ++bin)
            loudest = std::max(loudest, static_cast<double>(fft_->out[bin][0]) * fft_->out[bin][0]
                                            + static_cast<double>(fft_->out[bin][1]) * fft_->out[bin][1]);
        column[band] += loudest / full_scale;
    }
    ++spectra_[ColumnOf(centre_frame)];
}

std::vector<std::array<float, SignalOverview::kBands>> SignalOverview::SpectrogramDb() const
{
    std::vector<std::array<float, kBands>> db(columns_);
    std::vector<size_t>                    filled;
    for(size_t column = 0; column < columns_; ++column)
        if(spectra_[column] > 0)
            filled.push_back(column);
    for(size_t column = 0; column < columns_; ++column)
    {
        if(filled.empty())
        {
            db[column].fill(-std::numeric_limits<float>::infinity());
            continue;
        }
        const auto after = std::lower_bound(filled.begin(), filled.end(), column);
        size_t     from  = after == filled.end() ? filled.back() : *after;
        if(after != filled.begin() && (after == filled.end() || column - *(after - 1) < *after - column))
            from = *(after - 1);
        for(size_t band = 0; band < kBands; ++band)
            db[column][band] = static_cast<float>(10.0 * log10(power_[from][band] / spectra_[from]));
    }
    return db;
}
}  // namespace huxsim
