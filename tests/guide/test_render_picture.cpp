// render --picture: a PNG or SVG of what the render did, and the overview it is
// drawn from.
#include <math.h>

#include <gtest/gtest.h>

#include "picture/signal_overview.h"
#include "support_programs.h"

namespace
{
using huxsim::SignalOverview;

struct PictureCase
{
    const char* name;
    const char* magic;  // how the file starts
};

class RenderPictureFormats : public testing::TestWithParam<PictureCase>
{};

TEST_P(RenderPictureFormats, AreWrittenBesideTheOutputAsValidFilesOfSensibleSize)
{
    sim_test::ScratchDir       dir;
    const PictureCase&         format = GetParam();
    const sim_test::ProgramRun run =
        dir.Huxsim({"render", "--fresh-flash", "-q", "--signal", "sine:1000:0.5", "--control", "C0=0.5",
                    "--stop-at", "1.5", "-o", "out.wav", "--picture", format.name});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string picture = dir.Read(format.name);
    EXPECT_EQ(picture.rfind(format.magic, 0), 0u) << format.name << " starts " << picture.substr(0, 16);
    EXPECT_GT(picture.size(), 10'000u);
    EXPECT_LT(picture.size(), 4'000'000u);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"out.wav", format.name}));
}

INSTANTIATE_TEST_SUITE_P(Huxsim, RenderPictureFormats,
                         testing::Values(PictureCase{"picture.png", "\x89PNG\r\n\x1a\n"},
                                         PictureCase{"picture.svg", "<?xml"}),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name).substr(8);
                         });

TEST(RenderPicture, ThePngIsTheLayoutsSize)
{
    sim_test::ScratchDir dir;
    ASSERT_EQ(
        dir.Huxsim({"render", "--fresh-flash", "-q", "--stop-at", "0.5", "--picture", "p.png"}).exit_code, 0);
    const std::string png = dir.Read("p.png");
    ASSERT_GT(png.size(), 24u);
    auto word = [&png](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24)
               | (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16)
               | (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8)
               | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(word(16), 1400u);
    EXPECT_GT(word(20), 600u);
    EXPECT_LT(word(20), 1200u);
}

TEST(RenderPicture, ANameThatIsNeitherPngNorSvgIsRefusedBeforeAnythingRuns)
{
    for(const char* name : {"picture.jpg", "picture", "png"})
    {
        sim_test::ScratchDir       dir;
        const sim_test::ProgramRun run =
            dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.5", "-o", "out.wav", "--picture", name});
        EXPECT_EQ(run.exit_code, 2) << name;
        EXPECT_NE(run.err.find(std::string("--picture ") + name + ": the picture is a .png or an .svg file"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(dir.Files(), std::vector<std::string>{}) << name << ": a refused render left files behind";
    }
}

// A tone into the overview: the waveform columns hold its range, and the spectrogram's
// loudest band is the tone's, at its level relative to full scale.
TEST(SignalOverview, ATonesRangeAndBandAndLevelAreWhereTheyBelong)
{
    struct Case
    {
        double hz, amplitude;
    };
    for(const Case c : {Case{100.0, 1.0}, Case{1000.0, 0.5}, Case{6000.0, 0.1}})
    {
        constexpr uint64_t kFrames = 48000;
        SignalOverview     overview(20, 0, kFrames);  // 50 ms a column
        std::vector<float> block(2 * 480);
        for(uint64_t start = 0; start < kFrames; start += 480)
        {
            for(size_t k = 0; k < 480; ++k)
            {
                const float x =
                    static_cast<float>(c.amplitude * sin(2.0 * M_PI * c.hz * (start + k) / 48000.0));
                block[2 * k]     = x;
                block[2 * k + 1] = x;
            }
            overview.Add(block.data(), 480, start);
        }
        const huxsim::WaveColumn& middle = overview.Wave(0, 10);
        EXPECT_NEAR(middle.high, c.amplitude, 0.01 * c.amplitude) << c.hz;
        EXPECT_NEAR(middle.low, -c.amplitude, 0.01 * c.amplitude) << c.hz;
        EXPECT_NEAR(middle.Rms(), c.amplitude / sqrt(2.0), 0.01 * c.amplitude) << c.hz;

        const auto   spectrogram = overview.SpectrogramDb();
        const auto&  column      = spectrogram[10];
        const size_t loudest     = std::max_element(column.begin(), column.end()) - column.begin();
        // Within 5 %, or within one bin of the spectrum (23.4 Hz) where bands are narrower.
        const double slack = std::max(0.05 * c.hz, 48000.0 / SignalOverview::kFftSize);
        EXPECT_LE(SignalOverview::BandEdgeHz(loudest), c.hz + slack) << c.hz;
        EXPECT_GE(SignalOverview::BandEdgeHz(loudest + 1), c.hz - slack) << c.hz;
        // Measured against a full-scale sine, less what falling between two bins costs.
        EXPECT_NEAR(column[loudest], 20.0 * log10(c.amplitude), 1.5) << c.hz;
        EXPECT_LT(column[SignalOverview::kBands - 1], column[loudest] - 60.0) << c.hz;
    }
}

TEST(SignalOverview, ARenderShorterThanOneSpectrumShowsNothingRatherThanGarbage)
{
    SignalOverview overview(50, 0, 100);
    const float    frame[2] = {0.5f, -0.5f};
    overview.Add(frame, 1, 0);
    for(const auto& column : overview.SpectrogramDb())
        for(float db : column)
            EXPECT_TRUE(std::isinf(db) && db < 0) << db;
    EXPECT_EQ(overview.Wave(1, 0).low, -0.5f);
}
}  // namespace
