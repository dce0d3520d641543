// Laying out and drawing the picture: one time axis, lanes stacked under it.
#include "picture/render_picture.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <array>

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "cli/sim_error.h"
#include "host/clock.h"
#include "host/dac.h"
#include "world/world_setup.h"

namespace huxsim
{
namespace
{
constexpr int    kWidth     = 1400;
constexpr int    kLeft      = 110;  // lane names
constexpr int    kRight     = 24;
constexpr int    kPlotWidth = kWidth - kLeft - kRight;
constexpr int    kGap       = 14;
constexpr double kFontSize  = 12.0;
constexpr double kSmallFont = 10.0;
constexpr double kLowestDb  = -100.0;
constexpr int    kMiniChars = 16;

struct Lane
{
    const char* name;
    int         height;
};

// Top to bottom; the spectrogram has one pixel row per band.
constexpr Lane kTitle{"", 44};
constexpr Lane kWaveLeft{"left", 90};
constexpr Lane kWaveRight{"right", 90};
constexpr Lane kSpectrogram{"spectrum", static_cast<int>(SignalOverview::kBands)};
constexpr Lane kCv{"CV out", 90};
constexpr Lane kGates{"gates", 40};
constexpr Lane kDisplay{"display", 84};
constexpr Lane kAxis{"", 40};
constexpr int  kHeight = kTitle.height + kWaveLeft.height + kWaveRight.height + kSpectrogram.height
                        + kCv.height + kGates.height + kDisplay.height + kAxis.height + 6 * kGap;

struct Rgb
{
    double r, g, b;
};
constexpr Rgb kBackground{0.082, 0.094, 0.114};
constexpr Rgb kLaneBackground{0.114, 0.129, 0.153};
constexpr Rgb kGrid{0.21, 0.235, 0.27};
constexpr Rgb kText{0.80, 0.83, 0.86};
constexpr Rgb kDim{0.55, 0.59, 0.64};
constexpr Rgb kChannelColour[2] = {{0.37, 0.70, 1.0}, {1.0, 0.62, 0.37}};
constexpr Rgb kLcd{0.55, 0.72, 0.30};
constexpr Rgb kLcdInk{0.06, 0.10, 0.04};

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A palette from black through purple and red to yellow, over kLowestDb to 0 dB.
Rgb HeatColour(float db)
{
    static constexpr std::array<Rgb, 7> kStops = {{{0.0, 0.0, 0.016},
                                                   {0.20, 0.04, 0.37},
                                                   {0.47, 0.11, 0.43},
                                                   {0.73, 0.22, 0.33},
                                                   {0.93, 0.41, 0.15},
                                                   {0.98, 0.71, 0.10},
                                                   {0.99, 1.0, 0.64}}};
    double                              t      = std::isfinite(db) ? (db - kLowestDb) / -kLowestDb : 0.0;
    t                                          = std::clamp(t, 0.0, 1.0) * (kStops.size() - 1);
    const size_t k                             = std::min(static_cast<size_t>(t), kStops.size() - 2);
    const double f                             = t - k;
    return {kStops[k].r + f * (kStops[k + 1].r - kStops[k].r),
            kStops[k].g + f * (kStops[k + 1].g - kStops[k].g),
            kStops[k].b + f * (kStops[k + 1].b - kStops[k].b)};
}

class Layout
{
  public:
    Layout(cairo_t* cr, uint64_t first_frame, uint64_t end_frame)
        : cr_(cr), first_(first_frame), end_(std::max(end_frame, first_frame + 1))
    {}

    double X(uint64_t frame) const
    {
        const double at = static_cast<double>(std::clamp(frame, first_, end_) - first_) / (end_ - first_);
        return kLeft + at * kPlotWidth;
    }
    double Seconds(uint64_t frame) const { return static_cast<double>(frame) / host::kSampleRate; }

    // Starts the next lane: its background, name and the time grid; returns its top.
    double Begin(const Lane& lane)
    {
        top_ = next_;
        next_ += lane.height + kGap;
        if(lane.name[0] == '\0')
            return top_;
        SetColour(cr_, kLaneBackground);
        cairo_rectangle(cr_, kLeft, top_, kPlotWidth, lane.height);
        cairo_fill(cr_);
        Text(lane.name, 12, top_ + 16, kText, kFontSize);
        for(double seconds : Ticks())
            VerticalLine(X(FrameAt(seconds)), top_, lane.height, kGrid);
        return top_;
    }

    void Text(const std::string& text, double x, double y, const Rgb& colour, double size,
              const char* face = "sans-serif")
    {
        cairo_select_font_face(cr_, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        SetColour(cr_, colour);
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, text.c_str());
    }

    double TextWidth(const std::string& text, double size, const char* face)
    {
        cairo_select_font_face(cr_, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        return extents.x_advance;
    }

    void VerticalLine(double x, double top, double height, const Rgb& colour, double alpha = 1.0)
    {
        SetColour(cr_, colour, alpha);
        cairo_set_line_width(cr_, 1.0);
        cairo_move_to(cr_, floor(x) + 0.5, top);
        cairo_line_to(cr_, floor(x) + 0.5, top + height);
        cairo_stroke(cr_);
    }

    // Round times, about ten across the picture.
    std::vector<double> Ticks() const
    {
        static constexpr double kSteps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   5,
                                            10,   15,   30,   60,  120, 300, 600, 1800};
        const double            span     = Seconds(end_) - Seconds(first_);
        double                  step     = kSteps[std::size(kSteps) - 1];
        for(double candidate : kSteps)
            if(span / candidate <= 12.0)
            {
                step = candidate;
                break;
            }
        std::vector<double> ticks;
        for(double t = ceil(Seconds(first_) / step - 1e-9) * step; t <= Seconds(end_) + 1e-9; t += step)
            ticks.push_back(fabs(t) < 1e-9 ? 0.0 : t);
        return ticks;
    }

    cairo_t* Cr() const { return cr_; }
    uint64_t First() const { return first_; }
    uint64_t End() const { return end_; }

  private:
    cairo_t* cr_;
    uint64_t first_;
    uint64_t end_;
    double   top_  = 0.0;
    double   next_ = 0.0;
};

std::string Decibels(float peak)
{
    char text[32];
    if(peak <= 0.0f)
        return "silent";
    snprintf(text, sizeof text, "%.1f dBFS", 20.0 * log10(peak));
    return text;
}

void DrawTitle(Layout& layout, const std::string& name, const SignalOverview& overview)
{
    float peak[2] = {0.0f, 0.0f};
    for(int channel = 0; channel < 2; ++channel)
        for(size_t column = 0; column < overview.Columns(); ++column)
        {
            const WaveColumn& wave = overview.Wave(channel, column);
            peak[channel]          = std::max({peak[channel], fabsf(wave.low), fabsf(wave.high)});
        }
    const double top = layout.Begin(kTitle);
    char         span[96];
    snprintf(span, sizeof span, "%.3f s to %.3f s", layout.Seconds(layout.First()),
             layout.Seconds(layout.End()));
    layout.Text(name, kLeft, top + 22, kText, 16.0);
    layout.Text(std::string(span) + "    peak left " + Decibels(peak[0]) + ", right " + Decibels(peak[1]),
                kLeft, top + 40, kDim, kFontSize);
}

void DrawWave(Layout& layout, const Lane& lane, int channel, const SignalOverview& overview)
{
    const double top    = layout.Begin(lane);
    const double middle = top + lane.height / 2.0;
    const double scale  = lane.height / 2.0 - 4.0;  // full scale
    cairo_t*     cr     = layout.Cr();
    for(double level : {-1.0, 0.0, 1.0})
    {
        SetColour(cr, kGrid);
        cairo_move_to(cr, kLeft, floor(middle - level * scale) + 0.5);
        cairo_line_to(cr, kLeft + kPlotWidth, floor(middle - level * scale) + 0.5);
        cairo_stroke(cr);
    }
    const double step = static_cast<double>(kPlotWidth) / overview.Columns();
    for(size_t column = 0; column < overview.Columns(); ++column)
    {
        const WaveColumn& wave = overview.Wave(channel, column);
        if(wave.count == 0)
            continue;
        const double x    = kLeft + column * step;
        const double high = std::clamp<double>(wave.high, -1.1, 1.1),
                     low  = std::clamp<double>(wave.low, -1.1, 1.1);
        SetColour(cr, kChannelColour[channel], 0.45);
        cairo_rectangle(cr, x, middle - high * scale, step, std::max(1.0, (high - low) * scale));
        cairo_fill(cr);
        const double rms = std::min(1.1f, wave.Rms());
        SetColour(cr, kChannelColour[channel]);
        cairo_rectangle(cr, x, middle - rms * scale, step, std::max(1.0, 2.0 * rms * scale));
        cairo_fill(cr);
    }
    layout.Text("+1", kLeft - 22, top + 12, kDim, kSmallFont);
    layout.Text("-1", kLeft - 22, top + lane.height - 2, kDim, kSmallFont);
}

void DrawSpectrogram(Layout& layout, const SignalOverview& overview)
{
    const double     top     = layout.Begin(kSpectrogram);
    const auto       db      = overview.SpectrogramDb();
    const int        columns = static_cast<int>(overview.Columns());
    const int        rows    = static_cast<int>(SignalOverview::kBands);
    cairo_surface_t* image   = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows);
    const int        stride  = cairo_image_surface_get_stride(image);
    cairo_surface_flush(image);
    unsigned char* pixels = cairo_image_surface_get_data(image);
    for(int column = 0; column < columns; ++column)
        for(int row = 0; row < rows; ++row)
        {
            const Rgb c = HeatColour(db[column][rows - 1 - row]);
            uint32_t  p = (static_cast<uint32_t>(c.r * 255) << 16) | (static_cast<uint32_t>(c.g * 255) << 8)
                         | static_cast<uint32_t>(c.b * 255);
            *reinterpret_cast<uint32_t*>(pixels + row * stride + 4 * column) = p;
        }
    cairo_surface_mark_dirty(image);
    cairo_t* cr = layout.Cr();
    cairo_save(cr);
    cairo_translate(cr, kLeft, top);
    cairo_scale(cr, static_cast<double>(kPlotWidth) / columns, 1.0);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);

    // Frequency marks on the log scale.
    const double span =
        log(SignalOverview::BandEdgeHz(SignalOverview::kBands) / SignalOverview::BandEdgeHz(0));
    for(double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
    {
        const double y = top + rows - rows * log(hz / SignalOverview::BandEdgeHz(0)) / span;
        SetColour(cr, kText, 0.25);
        cairo_move_to(cr, kLeft, floor(y) + 0.5);
        cairo_line_to(cr, kLeft + 6, floor(y) + 0.5);
        cairo_stroke(cr);
        char label[16];
        snprintf(label, sizeof label, hz >= 1000 ? "%.0fk" : "%.0f", hz >= 1000 ? hz / 1000 : hz);
        layout.Text(label, kLeft - 30, y + 4, kDim, kSmallFont);
    }
    layout.Text("Hz", 12, top + 34, kDim, kSmallFont);
    layout.Text("-100 to 0 dB", 12, top + 50, kDim, kSmallFont);
}

void DrawCv(Layout& layout, const std::vector<OutputChange>& outputs)
{
    const double top       = layout.Begin(kCv);
    float        top_volts = host::Dac::kFullScaleVolts;
    for(const OutputChange& change : outputs)
        if(change.output < 2)
            top_volts = std::max(top_volts, change.volts);
    cairo_t*     cr      = layout.Cr();
    const double scale   = (kCv.height - 8) / top_volts;
    const double floor_y = top + kCv.height - 4;
    bool         any     = false;
    for(int output = 0; output < 2; ++output)
    {
        double y       = floor_y;
        bool   started = false;
        cairo_new_path(cr);
        for(const OutputChange& change : outputs)
        {
            if(change.output != output)
                continue;
            const double at = layout.X(change.frame), level = floor_y - change.volts * scale;
            if(!started)
                cairo_move_to(cr, at, level);
            else
            {
                cairo_line_to(cr, at, y);
                cairo_line_to(cr, at, level);
            }
            started = true;
            y       = level;
        }
        if(!started)
            continue;
        any = true;
        cairo_line_to(cr, kLeft + kPlotWidth, y);
        SetColour(cr, kChannelColour[output]);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    char volts[16];
    snprintf(volts, sizeof volts, "%.1f V", top_volts);
    layout.Text(volts, kLeft - 40, top + 12, kDim, kSmallFont);
    layout.Text("0 V", kLeft - 30, floor_y, kDim, kSmallFont);
    layout.Text("CV 0", 12, top + 34, kChannelColour[0], kSmallFont);
    layout.Text("CV 1", 12, top + 48, kChannelColour[1], kSmallFont);
    if(!any)
        layout.Text("no CV output was written", kLeft + 10, top + kCv.height / 2.0 + 4, kDim, kSmallFont);
}

void DrawGates(Layout& layout, const std::vector<OutputChange>& outputs)
{
    const double top = layout.Begin(kGates);
    cairo_t*     cr  = layout.Cr();
    for(int gate = 0; gate < 2; ++gate)
    {
        const double row   = top + 4 + gate * (kGates.height / 2.0);
        bool         high  = false;
        double       since = kLeft;
        auto         bar   = [&](double until) {
            SetColour(cr, kChannelColour[gate]);
            cairo_rectangle(cr, since, row, std::max(1.0, until - since), kGates.height / 2.0 - 8);
            cairo_fill(cr);
        };
        for(const OutputChange& change : outputs)
        {
            if(change.output != 2 + gate)
                continue;
            if(high && change.code == 0)
                bar(layout.X(change.frame));
            if(!high && change.code != 0)
                since = layout.X(change.frame);
            high = change.code != 0;
        }
        if(high)
            bar(kLeft + kPlotWidth);
    }
    const bool any_high = std::any_of(outputs.begin(), outputs.end(), [](const OutputChange& change) {
        return change.output >= 2 && change.code;
    });
    if(!any_high)
        layout.Text("both gate outputs stayed low", kLeft + 10, top + kGates.height / 2.0 + 4, kDim,
                    kSmallFont);
}

// A small copy of the display, both rows, for each new page; a tick for every other
// change of the picture.
void DrawDisplay(Layout& layout, const std::vector<host::DisplayFrame>& display)
{
    const double              top          = layout.Begin(kDisplay);
    const char*               mono         = "monospace";
    const double              char_width   = layout.TextWidth("M", kSmallFont, mono);
    const double              box_width    = kMiniChars * char_width + 6;
    double                    free_from[2] = {0.0, 0.0};  // where each of the two label rows is free again
    const host::DisplayFrame* previous     = nullptr;
    bool                      labelled     = false;
    for(const host::DisplayFrame& frame : display)
    {
        const bool before = frame.frame < layout.First();
        const bool after  = frame.frame >= layout.End();
        if(after)
            break;
        int changed = 0;
        for(int row = 0; row < 2; ++row)
            for(size_t k = 0; k < frame.row[row].size(); ++k)
                changed += previous == nullptr || k >= previous->row[row].size()
                           || frame.row[row][k] != previous->row[row][k];
        previous = &frame;
        // The picture in effect when the lane starts is drawn at its left edge.
        const double x = before ? kLeft : layout.X(frame.frame);
        if(before && (&frame + 1 != display.data() + display.size()) && (&frame + 1)->frame <= layout.First())
            continue;
        layout.VerticalLine(x, top, 8, kText, 0.7);
        const bool new_page = changed >= 6 || !labelled;
        for(int lane_row = 0; lane_row < 2 && new_page; ++lane_row)
        {
            if(x < free_from[lane_row] || x + box_width > kLeft + kPlotWidth + kRight)
                continue;
            const double y = top + 12 + lane_row * 36;
            layout.VerticalLine(x, top, y - top, kText, 0.3);
            SetColour(layout.Cr(), kLcd);
            cairo_rectangle(layout.Cr(), x, y, box_width, 30);
            cairo_fill(layout.Cr());
            for(int row = 0; row < 2; ++row)
                layout.Text(frame.row[row], x + 3, y + 12 + row * 13, kLcdInk, kSmallFont, mono);
            free_from[lane_row] = x + box_width + 4;
            labelled            = true;
            break;
        }
    }
}

void DrawAxis(Layout& layout)
{
    const double top = layout.Begin(kAxis);
    for(double seconds : layout.Ticks())
    {
        const double x = layout.X(FrameAt(seconds));
        layout.VerticalLine(x, top - kGap, 6, kText);
        char label[32];
        snprintf(label, sizeof label, seconds == floor(seconds) ? "%.0f s" : "%g s", seconds);
        layout.Text(label, x - layout.TextWidth(label, kSmallFont, "sans-serif") / 2, top + 6, kDim,
                    kSmallFont);
    }
    layout.Text("seconds since the render started, as in the output file", kLeft, top + 24, kDim, kSmallFont);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

RenderPicture::RenderPicture(std::string path, uint64_t first_frame, uint64_t end_frame)
    : path_(std::move(path)),
      svg_(EndsWith(path_, ".svg")),
      first_frame_(first_frame),
      end_frame_(end_frame),
      overview_(kPlotWidth, first_frame, end_frame)
{
    if(!svg_ && !EndsWith(path_, ".png"))
        throw SimError("--picture " + path_ + ": the picture is a .png or an .svg file");
}

void RenderPicture::Add(const float* interleaved, size_t frames, uint64_t first_frame)
{
    overview_.Add(interleaved, frames, first_frame);
}

void RenderPicture::Draw(const std::vector<OutputChange>&       outputs,
                         const std::vector<host::DisplayFrame>& board_display, uint64_t start_frame)
{
    // The display on the render's clock: what it showed when the render started, at 0.
    std::vector<host::DisplayFrame> display;
    for(const host::DisplayFrame& frame : board_display)
    {
        if(frame.frame <= start_frame && !display.empty())
            display.clear();
        display.push_back(frame);
        display.back().frame = frame.frame > start_frame ? frame.frame - start_frame : 0;
    }
    file_                    = std::make_unique<PendingFile>(path_);
    cairo_surface_t* surface = svg_ ? cairo_svg_surface_create(file_->TempPath().c_str(), kWidth, kHeight)
                                    : cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t*         cr      = cairo_create(surface);
    SetColour(cr, kBackground);
    cairo_paint(cr);

    Layout layout(cr, first_frame_, end_frame_);
    DrawTitle(layout, BaseName(path_), overview_);
    DrawWave(layout, kWaveLeft, 0, overview_);
    DrawWave(layout, kWaveRight, 1, overview_);
    DrawSpectrogram(layout, overview_);
    DrawCv(layout, outputs);
    DrawGates(layout, outputs);
    DrawDisplay(layout, display);
    DrawAxis(layout);

    cairo_destroy(cr);
    cairo_status_t status =
        svg_ ? CAIRO_STATUS_SUCCESS : cairo_surface_write_to_png(surface, file_->TempPath().c_str());
    cairo_surface_finish(surface);
    if(status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // A run draws one picture: give back the font caches cairo and fontconfig keep for
    // the life of the process, so a leak checker sees only leaks of our own.
    cairo_debug_reset_static_data();
    FcFini();
    if(status != CAIRO_STATUS_SUCCESS)
        throw SimError(path_ + ": cannot write the picture (" + cairo_status_to_string(status) + ")");
}

void RenderPicture::Commit()
{
    file_->Commit();
}
}  // namespace huxsim
