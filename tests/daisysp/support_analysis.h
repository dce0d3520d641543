// Helpers for the DSP module tests: a reproducible noise input, and the measurements
// (spectra, tone levels, aliases, decay times). The measurements work in double on plain
// vectors, so results don't depend on the float arithmetic under test.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace analysis
{

// Amplitude or power ratio in decibels. Ratios of 0 give -400 dB rather than -inf so
// that comparisons stay meaningful.
double AmplitudeDb(double ratio);
double PowerDb(double ratio);

// Root mean square and largest absolute value; 0 for an empty signal.
double Rms(const std::vector<float>& signal);
double Peak(const std::vector<float>& signal);
// True when every sample is finite and within +-limit.
bool FiniteAndBounded(const std::vector<float>& signal, float limit);

// n samples of `next`, called once per sample (a module's Process, typically).
std::vector<float> Render(size_t n, const std::function<float()>& next);

// n samples of white noise, uniform between -1 and 1: the same numbers for a given seed
// on every run, so a failure can be reproduced.
std::vector<float> Noise(size_t n, unsigned seed = 1);

// In-place radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data);

// The four-term Blackman-Harris window (sidelobes at -92 dB, main lobe +-4 bins).
std::vector<double> BlackmanHarris(size_t n);

// |X[k]|^2 for k = 0 .. n/2 of the Blackman-Harris-windowed signal; the size of the
// signal must be a power of two.
std::vector<double> PowerSpectrum(const std::vector<float>& signal);

// The (fractional) bin of a frequency in a spectrum of fft_size points.
double BinOf(double frequency, double sample_rate, size_t fft_size);

// Power of the tone whose main lobe is centred near `bin`: the sum over +-kLobeBins,
// which does not depend on where between bins the tone falls.
constexpr int kLobeBins = 4;
double        TonePower(const std::vector<double>& spectrum, double bin);

struct Alias
{
    double level_dbc;  // relative to the fundamental
    double frequency;  // Hz
};

// The strongest component of a periodic signal's spectrum that is neither DC nor one of
// its harmonics below the Nyquist frequency: for a digital oscillator, the loudest
// mirror image of a partial above Nyquist. Bins within `guard_bins` of DC or a harmonic
// are the wanted signal's; the window's sidelobes fall to -92 dB 8 bins out and on
// below -110 dB only beyond about 60, so measuring spurs that low needs a wide guard.
// The signal's size must be a power of two.
Alias StrongestAlias(const std::vector<float>& signal, double sample_rate, double fundamental,
                     long guard_bins = 2 * kLobeBins);

// Power of everything StrongestAlias counts as an alias, summed, relative to the
// fundamental, in dB: the total alias of a periodic signal.
double TotalAliasDbc(const std::vector<float>& signal, double sample_rate, double fundamental,
                     long guard_bins = 2 * kLobeBins);

// Amplitude of the component at `frequency` (Hann-windowed projection). Use it on
// ratios, output over input, for the gain of a filter at that frequency; the signal
// should span many periods.
double ToneAmplitude(const std::vector<float>& signal, double frequency, double sample_rate);

// Mean frequency over the whole signal from its first and last rising zero crossings
// (linearly interpolated) and the count in between; 0 if fewer than two crossings.
double FrequencyByCrossings(const std::vector<float>& signal, double sample_rate);

// RT60 of a decaying response in seconds: Schroeder's backward-integrated energy
// curve, a least-squares line through it between -5 dB and -35 dB, extrapolated to
// -60 dB. 0 if the curve never falls to -35 dB.
double DecayTime60(const std::vector<float>& response, double sample_rate);

}  // namespace analysis
