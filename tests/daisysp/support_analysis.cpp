#include "support_analysis.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace analysis
{
namespace
{

constexpr double kPi      = 3.14159265358979323846;
constexpr double kFloorDb = -400.0;

}  // namespace

double AmplitudeDb(double ratio)
{
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : kFloorDb;
}

double PowerDb(double ratio)
{
    return ratio > 0.0 ? 10.0 * std::log10(ratio) : kFloorDb;
}

double Rms(const std::vector<float>& signal)
{
    if(signal.empty())
        return 0.0;
    double sum = 0.0;
    for(float x : signal)
        sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

double Peak(const std::vector<float>& signal)
{
    double peak = 0.0;
    for(float x : signal)
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    return peak;
}

bool FiniteAndBounded(const std::vector<float>& signal, float limit)
{
    return std::all_of(signal.begin(), signal.end(),
                       [limit](float x) { return std::isfinite(x) && std::fabs(x) <= limit; });
}

std::vector<float> Render(size_t n, const std::function<float()>& next)
{
    std::vector<float> out(n);
    for(float& x : out)
        x = next();
    return out;
}

std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937                          generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float>                    noise(n);
    for(float& x : noise)
        x = uniform(generator);
    return noise;
}

void Fft(std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();
    for(size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for(; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if(i < j)
            std::swap(data[i], data[j]);
    }
    for(size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(length));
        for(size_t start = 0; start < n; start += length)
        {
            std::complex<double> twiddle = 1.0;
            for(size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd  = data[start + k + length / 2] * twiddle;
                data[start + k]                 = even + odd;
                data[start + k + length / 2]    = even - odd;
                twiddle *= step;
            }
        }
    }
}

std::vector<double> BlackmanHarris(size_t n)
{
    std::vector<double> window(n);
    for(size_t i = 0; i < n; ++i)
    {
        const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        window[i] =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    }
    return window;
}

std::vector<double> PowerSpectrum(const std::vector<float>& signal)
{
    const size_t                      n      = signal.size();
    const std::vector<double>         window = BlackmanHarris(n);
    std::vector<std::complex<double>> data(n);
    for(size_t i = 0; i < n; ++i)
        data[i] = signal[i] * window[i];
    Fft(data);
    std::vector<double> power(n / 2 + 1);
    for(size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(data[k]);
    return power;
}

double BinOf(double frequency, double sample_rate, size_t fft_size)
{
    return frequency * static_cast<double>(fft_size) / sample_rate;
}

double TonePower(const std::vector<double>& spectrum, double bin)
{
    const long centre = std::lround(bin);
    const long last   = static_cast<long>(spectrum.size()) - 1;
    double     sum    = 0.0;
    for(long k = std::max(0L, centre - kLobeBins); k <= std::min(last, centre + kLobeBins); ++k)
        sum += spectrum[k];
    return sum;
}

Alias StrongestAlias(const std::vector<float>& signal, double sample_rate, double fundamental,
                     long guard_bins)
{
    const size_t              n               = signal.size();
    const std::vector<double> spectrum        = PowerSpectrum(signal);
    const double              fundamental_bin = BinOf(fundamental, sample_rate, n);
    std::vector<bool>         wanted(spectrum.size(), false);
    const long                guard = guard_bins;
    for(double bin = 0.0; bin < static_cast<double>(spectrum.size()) + guard; bin += fundamental_bin)
    {
        const long centre = std::lround(bin);
        for(long k = centre - guard; k <= centre + guard; ++k)
        {
            if(k >= 0 && k < static_cast<long>(spectrum.size()))
                wanted[k] = true;
        }
    }
    size_t loudest       = 0;
    double loudest_power = -1.0;
    for(size_t k = 0; k < spectrum.size(); ++k)
    {
        if(!wanted[k] && spectrum[k] > loudest_power)
        {
            loudest       = k;
            loudest_power = spectrum[k];
        }
    }
    const double ratio =
        TonePower(spectrum, static_cast<double>(loudest)) / TonePower(spectrum, fundamental_bin);
    return {PowerDb(ratio), static_cast<double>(loudest) * sample_rate / static_cast<double>(n)};
}

// The bins StrongestAlias leaves out, for TotalAliasDbc.
static std::vector<bool> WantedBins(size_t bins, double fundamental_bin, long guard)
{
    std::vector<bool> wanted(bins, false);
    for(double bin = 0.0; bin < static_cast<double>(bins) + guard; bin += fundamental_bin)
    {
        const long centre = std::lround(bin);
        for(long k = centre - guard; k <= centre + guard; ++k)
        {
            if(k >= 0 && k < static_cast<long>(bins))
                wanted[k] = true;
        }
    }
    return wanted;
}

double TotalAliasDbc(const std::vector<float>& signal, double sample_rate, double fundamental,
                     long guard_bins)
{
    const size_t              n               = signal.size();
    const std::vector<double> spectrum        = PowerSpectrum(signal);
    const double              fundamental_bin = BinOf(fundamental, sample_rate, n);
    const std::vector<bool>   wanted          = WantedBins(spectrum.size(), fundamental_bin, guard_bins);
    double                    alias           = 0.0;
    for(size_t k = 0; k < spectrum.size(); ++k)
    {
        if(!wanted[k])
            alias += spectrum[k];
    }
    return PowerDb(alias / TonePower(spectrum, fundamental_bin));
}

double ToneAmplitude(const std::vector<float>& signal, double frequency, double sample_rate)
{
    const size_t         n          = signal.size();
    const double         w          = 2.0 * kPi * frequency / sample_rate;
    std::complex<double> sum        = 0.0;
    double               window_sum = 0.0;
    for(size_t i = 0; i < n; ++i)
    {
        const double window =
            0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        sum += signal[i] * window * std::polar(1.0, -w * static_cast<double>(i));
        window_sum += window;
    }
    return 2.0 * std::abs(sum) / window_sum;
}

double FrequencyByCrossings(const std::vector<float>& signal, double sample_rate)
{
    double first = -1.0;
    double last  = -1.0;
    long   count = 0;
    for(size_t i = 1; i < signal.size(); ++i)
    {
        if(signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            const double at = static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if(count == 0)
                first = at;
            last = at;
            ++count;
        }
    }
    if(count < 2)
        return 0.0;
    return static_cast<double>(count - 1) * sample_rate / (last - first);
}

double DecayTime60(const std::vector<float>& response, double sample_rate)
{
    std::vector<double> energy(response.size());
    double              sum = 0.0;
    for(size_t i = response.size(); i-- > 0;)
    {
        sum += static_cast<double>(response[i]) * response[i];
        energy[i] = sum;
    }
    if(sum <= 0.0)
        return 0.0;
    // Least-squares line of level (dB) against time over the -5 dB .. -35 dB stretch.
    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    bool   reached_end = false;
    for(size_t i = 0; i < energy.size(); ++i)
    {
        const double level = PowerDb(energy[i] / sum);
        if(level < -35.0)
        {
            reached_end = true;
            break;
        }
        if(level > -5.0)
            continue;
        const double t = static_cast<double>(i) / sample_rate;
        n += 1.0;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
    }
    if(!reached_end || n < 2.0)
        return 0.0;
    const double slope = (n * stl - st * sl) / (n * stt - st * st);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

}  // namespace analysis
