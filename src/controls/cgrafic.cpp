/*
 * A Qt widget that plots channels of a C_Buffer against each other, drawing everything into the
 * back_ image through a draw::Canvas while paintEvent only copies damaged parts of that image to
 * the screen. DrawGrid is the full redraw: it sizes the image, settles and snapshots the view into
 * drawnView_, then paints ground, print windows, grid, axes, crosshair, curves, readout and
 * finally the strips, captions and markers that lie over the curves. AddDraw extends the curves
 * from the end points kept in tails_ and falls back to DrawGrid when the picture no longer matches
 * the buffer. GET_BUFFER points Surface at a page canvas through target_ for one redraw, and the
 * Painting guard keeps nested operations on a single Begin/End of the canvas.
 */
#include "controls/cgrafic.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/cbuffer.h"

namespace {

using draw::BrushStyle;
using draw::PenStyle;

// Pages are laid out at 96 pixels per inch.
constexpr double kPixelsPerCentimetre = 96 * 0.3937007874;

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kLabelGround = 0x575757;
constexpr std::uint32_t kBand = 0x323232;
constexpr std::uint32_t kPrintWindow = 0x969696;

// Every pixel coordinate handed to the canvas passes through plot::ToPixel here, so screen and
// page drawing convert positions the same way.
int Px(double position) {
    return plot::ToPixel(position);
}

// The first character of a UTF-8 text, whole.
std::string FirstCharacter(const std::string& text) {
    // The UTF-8 lead byte gives the sequence length; a lead such as 0xD0 (two-byte range) takes
    // two bytes, while a stray continuation byte as lead takes just one.
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t n = 1;
    if (lead >= 0xF0) {
        n = 4;
    } else if (lead >= 0xE0) {
        n = 3;
    } else if (lead >= 0xC0) {
        n = 2;
    }
    // A sequence cut short by the end of the text is returned as far as it goes.
    return text.substr(0, std::min(n, text.size()));
}

// Within the view's limits as drawn, edges included.
bool InView(const plot::View& v, double x, double y) {
    // Limits are shifted by the pan: with lowerX 0, upperX 100 and panX 10, x from -10 to 90
    // counts as in view.
    return x >= v.lowerX - v.panX && x <= v.upperX - v.panX && y >= v.lowerY - v.panY &&
           y <= v.upperY - v.panY;
}

}  // namespace

// Keeps the back buffer's painter active for one drawing operation; nested
// operations (a handler's lLine inside a redraw) share it.
class CGrafic::Painting {
public:
    // Only the guard that finds the canvas inactive begins it and later ends it, so an inner guard
    // never ends a painter an outer one still uses.
    explicit Painting(CGrafic& g) : g_(g), began_(!g.canvas_->Active()) {
        if (began_) g_.canvas_->Begin();
    }
    ~Painting() {
        if (began_) g_.canvas_->End();
    }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    // Callers use this to call update() once, from the outermost operation only.
    bool Outermost() const { return began_; }

private:
    CGrafic& g_;
    bool began_;
};

CGrafic::CGrafic(QWidget* parent, const PerformanceCounter* counter)
    : QWidget(parent), clock(counter) {
    setObjectName(QStringLiteral("CGrafic"));
    // paintEvent fills its whole rectangle from back_, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the crosshair follows the mouse without a button
    clock.SetResolution(20);
    // Sizes under 10 pixels become 100 so the first back buffer has a usable area.
    if (width() < 10 || height() < 10) {
        resize(width() < 10 ? 100 : width(), height() < 10 ? 100 : height());
    }
    // Creates back_ and draws it before any paint event can copy from it.
    ReSizing();
}

CGrafic::~CGrafic() = default;

double CGrafic::MultiGetMin() const {
    // Without a buffer the range is 0 to 0.
    return buffer != nullptr ? plot::MultiGetMin(*buffer, visible) : 0.0;
}

double CGrafic::MultiGetMax() const {
    return buffer != nullptr ? plot::MultiGetMax(*buffer, visible) : 0.0;
}

std::uint32_t CGrafic::ChannelColor(int channel) {
    // Channels start at 1 and wrap over the colour table: with N colours, channel N+1 takes the
    // first colour again; 0 and negatives take the first.
    if (channel < 1) channel = 1;
    return plot::kCurveColors[static_cast<size_t>(channel - 1) % plot::kCurveColors.size()];
}

// ----- sizes and painting

void CGrafic::SizeBackBuffer(int w, int h) {
    // The old canvas was made on the old image, so it is dropped before back_ is replaced and a
    // new one is built on the new image.
    canvas_.reset();
    back_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    back_.fill(draw::ColorRef(ColorGround));
    canvas_ = std::make_unique<draw::Canvas>(back_);
    // Left inactive so that the first Painting guard begins it.
    canvas_->End();
    // The image is fresh, so AddDraw must not continue tails drawn into the old one.
    drawn_ = false;
}

void CGrafic::ReSizing() {
    SizeBackBuffer(width(), height());
    DrawGrid();
}

void CGrafic::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the rectangle Qt asks for is copied from the back buffer.
    painter.drawImage(event->rect().topLeft(), back_, event->rect());
}

void CGrafic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize to the size back_ already has keeps the picture and skips the redraw.
    if (back_.size() != event->size()) ReSizing();
}

// A page being printed is drawn on directly, so the graph stays lines and
// text there; the screen draws into the back buffer.
draw::Canvas& CGrafic::Surface() {
    return target_ != nullptr ? *target_ : *canvas_;
}

void CGrafic::UseBrush(std::uint32_t colour, BrushStyle style) {
    Surface().SetBrush({draw::ColorRef(colour), style, {}});
}

void CGrafic::UsePen(std::uint32_t colour, PenStyle style) {
    Surface().SetPenColor(draw::ColorRef(colour));
    Surface().SetPenStyle(style);
}

plot::ClipRect CGrafic::Clip() const {
    // Beyond the picture by more than a wide pen reaches.
    const double margin = 64.0 + std::max(LineWidth, 0);
    // Example: an image 800 wide with LineWidth 2 clips x to -66 … 865, so a line leaving the
    // picture is still drawn up to past the edge, with its pen width.
    return {-margin, -margin, back_.width() - 1 + margin, back_.height() - 1 + margin};
}

void CGrafic::PixelLine(double x1, double y1, double x2, double y2) {
    // A NaN end drops the segment; infinite ends are clamped to ±kPixelLimit so the clipping gets
    // finite numbers.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
    const double far = plot::kPixelLimit;
    x1 = std::clamp(x1, -far, far);
    y1 = std::clamp(y1, -far, far);
    x2 = std::clamp(x2, -far, far);
    y2 = std::clamp(y2, -far, far);
    // Entirely outside the clip rectangle: nothing is drawn.
    if (!plot::ClipSegment(Clip(), x1, y1, x2, y2)) return;
    Surface().Line(Px(x1), Px(y1), Px(x2), Px(y2));
}

void CGrafic::DataLine(double x1, double y1, double x2, double y2) {
    // Data coordinates are mapped to pixels through the live view's LM_X and LM_Y before clipping.
    PixelLine(LM_X(x1), LM_Y(y1), LM_X(x2), LM_Y(y2));
}

// ----- the full redraw

void CGrafic::DrawGrid() {
    // A zero-sized widget has nothing to draw.
    if (width() <= 0 || height() <= 0) return;
    bool rescan = false;
    bool stale = false;
    // A hidden control gets its resize event only when shown.
    if (target_ == nullptr && back_.size() != size()) SizeBackBuffer(width(), height());
    {
        // The guard's scope ends before the stale redraw below, so the nested DrawGrid begins its
        // own painting.
        Painting painting(*this);
        draw::Canvas& cv = Surface();
        // Borders grow with the drawing scale, in pixels.
        view.borderX = BorderX * DrawScale();
        view.borderY = BorderY * DrawScale();
        view.SetSize(back_.width(), back_.height());

        // A double click only sets the request; it turns into autoscale here, at the next full
        // redraw.
        if (autoscaleRequest) {
            autoscale = true;
            autoscaleRequest = false;
        }
        // Autoscale takes the ranges rescanned. Where the curve's pass reads
        // every sample of both channels it rescans them on the way, so a long
        // test is read once, not three times: the view is set from the ranges
        // the buffer keeps, and should the pass find them stale, the buffer
        // takes the rescanned ones and the redraw is made again.
        plot::Range keptX;
        plot::Range keptY;
        // The ranges are only taken when both channels have the same number of samples.
        if (buffer != nullptr && autoscale && buffer->GetCount(chanX) == buffer->GetCount(chanY)) {
            const int count = buffer->GetCount(chanX);
            const bool channels = chanX >= 0 && chanY >= 0 && chanX < buffer->GetCanCount() &&
                                  chanY < buffer->GetCanCount();
            // Only one curve without decimation has the pass read every sample of both channels,
            // which is what a rescan needs.
            if (channels && count > 0 && curves && !multi && !decimation) {
                keptX = {buffer->GetMin(chanX), buffer->cans[static_cast<size_t>(chanX)].max};
                keptY = {buffer->GetMin(chanY), buffer->cans[static_cast<size_t>(chanY)].max};
                // Kept ranges that are not finite cannot be trusted to match, so FiniteRange is
                // read instead.
                rescan = std::isfinite(keptX.min) && std::isfinite(keptX.max) &&
                         std::isfinite(keptY.min) && std::isfinite(keptY.max);
            }
            const plot::Range x = rescan ? keptX : plot::FiniteRange(*buffer, chanX);
            const plot::Range y = rescan  ? keptY
                                  : multi ? plot::Range{MultiGetMin(), MultiGetMax()}
                                          : plot::FiniteRange(*buffer, chanY);
            plot::Autoscale(view, x, y, {ProcGrid, XMin, XMinPred, XStart, YMin, YMinPred, YStart});
        }
        // drawnView_ is the view the picture is drawn in; AddDraw, markers and readout all use it,
        // so pan changes show only after the next redraw.
        plot::SettleView(view);
        view.UpdateSpans();
        drawnView_ = view;

        const int w = back_.width();
        const int h = back_.height();
        const int bx = Px(view.borderX);
        const int ph = Px(view.plotHeight);

        // Background and the frame of the plot area.
        cv.SetFont(ScaledFont(Font));
        cv.SetPenWidth(1);
        UsePen(ColorBorder, PenStyle::Solid);
        // The ground is filled, then the plot area's frame is drawn with a clear brush so it does
        // not cover that fill.
        UseBrush(ColorGround, BrushStyle::Solid);
        cv.Rectangle(0, 0, w, h);
        UseBrush(ColorGround, BrushStyle::Clear);
        cv.Rectangle(bx - 1, 0, w, ph + 1);
        UseBrush(ColorGround, BrushStyle::Solid);

        // The owner's callback draws between ground and grid; its drawing nests inside this
        // Painting.
        if (OnOutBuffer) OnOutBuffer(this);

        cv.SetPenStyle(PenStyle::Dot);
        // Print windows are not drawn on the printed page itself.
        if (buffer != nullptr && mode != kPrint) DrawPrintRects();
        // The rubber band of a zoom or region drag, from the press point to the mouse.
        if (buttonHeld && (mode == kZoom || mode == kRegion)) {
            cv.SetPenColor(draw::ColorRef(kRed));
            UseBrush(kBand, BrushStyle::Solid);
            cv.Rectangle(pressPos.x(), pressPos.y(), mousePos.x(), mousePos.y());
        }
        DrawGridLines();

        // Zero axes.
        UsePen(ColorOsi, PenStyle::Solid);
        // The lines through data x = 0 and y = 0, across the whole image.
        const int y0 = Px(drawnView_.LM_Y(0));
        const int x0 = Px(drawnView_.LM_X(0));
        cv.Line(0, y0, w, y0);
        cv.Line(x0, 0, x0, h);

        if (CursorVis) {
            const plot::View& v = drawnView_;
            cv.SetPenColor(draw::ColorRef(ColorGrid));
            // Mapping the mouse to data and back snaps the crosshair to where that data value is
            // drawn; its lines span the view's limits as panned.
            const double my = v.LM_Y(v.ML_Y(mousePos.y()));
            const double mx = v.LM_X(v.ML_X(mousePos.x()));
            PixelLine(v.LM_X(v.lowerX - v.panX), my, v.LM_X(v.upperX - v.panX), my);
            PixelLine(mx, v.LM_Y(v.lowerY - v.panY), mx, v.LM_Y(v.upperY - v.panY));
        }

        cv.SetPenWidth(LineWidth);
        // Until DrawCurves sets them, nothing counts as drawn, so an AddDraw cannot continue old
        // tails.
        tails_.clear();
        drawnUpTo_ = -1;
        plot::Scanned scanned;
        if (buffer != nullptr && curves) DrawCurves(rescan ? &scanned : nullptr);
        if (rescan) {
            // A zero's sign moves no pixel; any other difference does (a NaN
            // differs from everything).
            stale = !scanned.any || scanned.minX != keptX.min || scanned.maxX != keptX.max ||
                    scanned.minY != keptY.min || scanned.maxY != keptY.max;
            // Kept as C_Buffer::GetMax keeps what it rescans.
            C_Buffer::SCan& cx = buffer->cans[static_cast<size_t>(chanX)];
            C_Buffer::SCan& cy = buffer->cans[static_cast<size_t>(chanY)];
            if (scanned.any) {
                cx.min = scanned.minX;
                cx.max = scanned.maxX;
                cy.min = scanned.minY;
                cy.max = scanned.maxY;
            }
        }
        // The readout comes after the curves so no curve covers its text.
        if (CursorVis) DrawReadout();
        DrawOverCurves();
        drawn_ = true;
    }
    // Drawn to a view from stale ranges: again, now from the rescanned ones.
    if (stale) {
        DrawGrid();
        return;
    }
    // A page target needs no widget update.
    if (target_ == nullptr) update();
}

void CGrafic::DrawPrintRects() {
    draw::Canvas& cv = Surface();
    const plot::View& v = drawnView_;
    const auto& rects = buffer->printRects;
    // k counts every rectangle, also those of other channel pairs, so the sheet number follows the
    // buffer's order.
    for (size_t k = 0; k < rects.size(); ++k) {
        const C_Buffer::SPrintRect& r = rects[k];
        // Only rectangles made for the current X and Y channels belong to this picture.
        if (r.xChannel != chanX || r.yChannel != chanY) continue;
        cv.SetPenColor(draw::ColorRef(kPrintWindow));
        UseBrush(kPrintWindow, BrushStyle::BDiagonal);
        const int x1 = Px(v.LM_X(r.lowerX));
        const int y1 = Px(v.LM_Y(r.upperY));
        cv.Rectangle(x1, y1, Px(v.LM_X(r.upperX)), Px(v.LM_Y(r.lowerY)));
        // The sheet it prints on: the protocol itself is sheet 1.
        draw::Font big = Font;
        big.SetSize(Sc(16));
        big.color = draw::ColorRef(ColorText);
        cv.SetFont(big);
        // The first rectangle is sheet 2, the next sheet 3, and so on.
        cv.TextOut(x1, y1, std::to_string(k + 2) + " лист");
        // The axis font and a solid ground brush are restored for what is drawn after.
        cv.SetFont(ScaledFont(Font));
        UseBrush(ColorGround, BrushStyle::Solid);
    }
}

void CGrafic::DrawGridLines() {
    draw::Canvas& cv = Surface();
    const plot::View& v = drawnView_;
    // Grid positions are kept in gridX_ and gridY_ so DrawOverCurves can put a number at each.
    gridX_ = plot::GridLines(v.LM_X(0), v.plotWidth, CouGridX);
    gridY_ = plot::GridLines(v.LM_Y(0), v.plotHeight, CouGridY);
    UsePen(ColorGrid, PenStyle::Dot);
    const int ph = Px(v.plotHeight);
    for (double x : gridX_)
        cv.Line(Px(x), 0, Px(x), ph);
    // Horizontal lines start at the left border, leaving the Y number strip clear.
    for (double y : gridY_)
        cv.Line(Px(v.borderX), Px(y), back_.width(), Px(y));
}

void CGrafic::DrawCurves(plot::Scanned* scan) {
    const int count = buffer->GetCount(chanX);
    int step = 1;
    // One sample per pixel column: 10000 samples of channel 0 over 800 pixels gives step 12.
    if (decimation) step = std::max(1, buffer->GetCount(0) / std::max(1, back_.width()));
    decimationStep = step;
    if (!multi) {
        Tail tail{chanY, ColorGrafik};
        UsePen(ColorGrafik, PenStyle::Solid);
        // Only the single-curve pass collects the rescan.
        TraceChannel(drawnView_, chanY, 0, step, tail, scan);
        tails_.push_back(tail);
    } else {
        const int channels = std::min(buffer->GetCanCount(), static_cast<int>(visible.size()));
        // In multi mode channel 0 is never drawn; each visible channel from 1 gets its own colour
        // and tail.
        for (int c = 1; c < channels; ++c) {
            if (!visible[static_cast<size_t>(c)]) continue;
            Tail tail{c, ChannelColor(c)};
            UsePen(tail.colour, PenStyle::Solid);
            TraceChannel(drawnView_, c, 0, step, tail);
            tails_.push_back(tail);
        }
    }
    if (count > 0) {
        // The last index the stepped pass reached: 1000 samples with step 12 give 83·12 = 996.
        drawnUpTo_ = (count - 1) / step * step;
        // drawnX_ lets AddDraw check that the sample at drawnUpTo_ is still the one drawn.
        drawnX_ = buffer->GetValue(chanX, drawnUpTo_);
    }
}

QRect CGrafic::TraceChannel(const plot::View& m, int channel, int from, int step, Tail& tail,
                            plot::Scanned* scan) {
    path_.Clear();
    plot::CurveTracer tracer(Clip(), envelope, path_);
    // Starting from the previous end point joins a continued trace to what was drawn before.
    if (tail.has) tracer.Add(tail.px, tail.py);
    // A channel the buffer lacks (a damaged file, a method's odd axis) draws
    // nothing.
    static const SampleStore kNone;
    const auto has = [this](int c) { return c >= 0 && c < buffer->GetCanCount(); };
    const bool both = has(chanX) && has(channel);
    const SampleStore& xs = both ? buffer->cans[static_cast<size_t>(chanX)].samples : kNone;
    const SampleStore& ys = both ? buffer->cans[static_cast<size_t>(channel)].samples : kNone;
    // Pixels per data unit on each axis; NonZero keeps a zero span from dividing by zero.
    const plot::Mapping map{m.lowerX, m.panX, m.plotWidth / plot::NonZero(m.spanX),  m.borderX,
                            m.lowerY, m.panY, m.plotHeight / plot::NonZero(m.spanY), m.borderY,
                            m.height};
    const size_t count = xs.size();
    const size_t paired = std::min(count, ys.size());
    const auto s = static_cast<size_t>(std::max(step, 1));
    size_t i = static_cast<size_t>(std::max(from, 0));
    // The tracer returns the index after the last pair it took, where the loop below goes on.
    if (i < paired) i = tracer.AddSamples(xs.data(), ys.data(), i, paired, s, map, scan);
    // An X channel longer than the Y channel: the missing Y are 0.
    for (; i < count; i += s)
        tracer.Add(map.X(xs[i]), map.Y(0.0));
    tracer.Finish();
    // The tail keeps the last point so the next AddDraw continues the curve from it.
    tail.has = tracer.HasLast();
    tail.px = tracer.LastX();
    tail.py = tracer.LastY();
    // The box of the drawn pixels lets AddDraw update only that part of the widget.
    return DrawPath();
}

QRect CGrafic::DrawPath() {
    QRect box;
    for (size_t k = 0; k < path_.Polylines(); ++k) {
        points_.clear();
        for (size_t i = path_.Begin(k); i < path_.End(k); ++i) {
            const plot::Pixel p = path_.points[i];
            points_.emplace_back(p.x, p.y);
        }
        // A polyline of one point draws no segment and is skipped.
        if (points_.size() < 2) continue;
        Surface().Polyline(points_);
        // The returned box is the union of every drawn point's pixel.
        for (const QPoint& p : points_)
            box |= QRect(p, QSize(1, 1));
    }
    return box;
}

void CGrafic::DrawReadout() {
    draw::Canvas& cv = Surface();
    const plot::View& v = drawnView_;
    cv.SetPenWidth(1);
    UseBrush(ColorGround, BrushStyle::Clear);
    cv.SetTextColor(draw::ColorRef(ColorText));
    // Both values are the data under the mouse in the drawn view.
    const std::string text = nameX + "=" + FormatAxisNumber(v.ML_X(mousePos.x())) + ", " + nameY +
                             "=" + FormatAxisNumber(v.ML_Y(mousePos.y()));
    // The text sits 4 pixels right of the mouse and two font sizes above it.
    cv.TextOut(mousePos.x() + 4, mousePos.y() - 2 * ScaledFont(Font).Size(), text);
}

void CGrafic::DrawOverCurves() {
    draw::Canvas& cv = Surface();
    const plot::View& v = drawnView_;
    const int w = back_.width();
    const int h = back_.height();
    const int bx = Px(v.borderX);
    const int by = Px(v.borderY);
    const int ph = Px(v.plotHeight);
    // overlay_ and overlayLines_ are rebuilt here each time; AddDraw tests new segments against
    // them.
    overlay_.clear();
    overlayLines_.clear();
    auto text = [&](int x, int y, const std::string& s) {
        cv.TextOut(x, y, s);
        // Each text's box is recorded as something a live segment must not cross.
        overlay_.emplace_back(x, y, cv.TextWidth(s), cv.TextHeight());
    };

    // Bottom strip with the X numbers.
    cv.SetPenWidth(1);
    UseBrush(ColorGround, BrushStyle::Solid);
    UsePen(ColorBorder, PenStyle::Solid);
    cv.Rectangle(bx - 1, ph, w, h);
    cv.SetPenWidth(2);
    numberBoxes_.clear();
    auto number = [&](int x, int y, const std::string& s) {
        text(x, y, s);
        // Axis numbers also keep their boxes in numberBoxes_.
        numberBoxes_.push_back(overlay_.back());
    };
    // Numbers lie whole within the strips, right of the left one, inside
    // the frame and apart: an end number is shifted in or left out.
    // Apart from each other and clear of the frame, so no glyph touches it.
    const int gap = Sc(4);
    const int margin = Sc(2);
    // Each placed number moves the lower bound: a number at 100 of width 30 leaves the next one no
    // room before 134.
    double from = bx;
    for (double x : gridX_) {
        cv.SetPenColor(draw::ColorRef(kRed));
        cv.Line(Px(x), ph, Px(x), ph + 4);
        const std::string s = FormatAxisNumber(v.ML_X(x));
        const int tw = cv.TextWidth(s);
        const auto left = plot::PlaceAxisNumber(tw, Px(x), from, w - 1 - margin);
        // No place that keeps it whole and apart: the number is left out.
        if (!left) continue;
        number(Px(*left), ph + Sc(6), s);
        from = Px(*left) + tw + gap;
    }
    // Left strip with the Y numbers, outlined in the pen the ticks left.
    cv.Rectangle(0, 0, bx, h);
    from = 1;
    for (double y : gridY_) {
        cv.SetPenColor(draw::ColorRef(kRed));
        cv.Line(bx, Px(y), bx - 4, Px(y));
        const std::string s = FormatAxisNumber(v.ML_Y(y));
        const int th = cv.TextHeight();
        // Y numbers are placed by text height, as they stack vertically.
        const auto top = plot::PlaceAxisNumber(th, Px(y) + 1, from, h - 1 - margin);
        if (!top) continue;
        // The number column starts 45 scaled pixels left of the border, never left of pixel 1.
        number(std::max(1, bx - Sc(45)), Px(*top), s);
        from = Px(*top) + th;
    }
    // Outer frame and the two caption boxes.
    UseBrush(ColorGround, BrushStyle::Clear);
    UsePen(ColorBorder, PenStyle::Solid);
    cv.Rectangle(0, 0, w, h);
    UseBrush(ColorGround, BrushStyle::Solid);
    // The caption box of the Y channel, top left of the plot area, and below it the X channel's,
    // bottom right.
    cv.Rectangle(bx - 1, 0, 2 * bx, by);
    cv.Rectangle(w - bx, ph - by, w, ph + 1);
    if (buffer != nullptr) {
        if (!multi) {
            cv.SetTextColor(draw::ColorRef(ColorXLabel));
            text(bx + 4, 4, buffer->GetName(chanY));
        }
        cv.SetTextColor(draw::ColorRef(ColorYLabel));
        text(w - bx + 4, ph - by + Sc(6), buffer->GetName(chanX));
    }
    // What a live segment must not cross without this being drawn again:
    // strips with their ticks, frame, caption boxes (a pen of 2 and round
    // caps reach a pixel further).
    overlay_.emplace_back(0, 0, bx + 3, h);
    overlay_.emplace_back(0, ph - 2, w, h - ph + 2);
    overlay_.emplace_back(0, 0, w, 3);
    overlay_.emplace_back(w - 3, 0, 3, h);
    overlay_.emplace_back(QPoint(bx - 2, 0), QPoint(2 * bx + 1, by + 1));
    overlay_.emplace_back(QPoint(w - bx - 1, ph - by - 1), QPoint(w, ph + 2));

    // Markers are drawn only with the curves, as they sit on them.
    if (curves) DrawMarker();
}

void CGrafic::DrawMarker() {
    // Without a back buffer there is no canvas to guard.
    if (buffer == nullptr || !canvas_) return;
    Painting painting(*this);
    draw::Canvas& cv = Surface();
    const plot::View& v = drawnView_;
    // Pictured lines are in data coordinates and are drawn only when X is not channel 0; their
    // ends are kept as overlay lines.
    if (chanX != 0) {
        for (const C_Buffer::SPicLine& line : buffer->picLines) {
            cv.SetPenWidth(1);
            UsePen(static_cast<std::uint32_t>(line.colour), PenStyle::Solid);
            const double x1 = v.LM_X(line.x1);
            const double y1 = v.LM_Y(line.y1);
            const double x2 = v.LM_X(line.x2);
            const double y2 = v.LM_Y(line.y2);
            PixelLine(x1, y1, x2, y2);
            overlayLines_.push_back({x1, y1, x2, y2});
        }
    }
    // Every dot is known before a label is placed, so no label covers one;
    // leaders go under the dots and the labels over both.
    draw::Font small = Font;
    small.SetSize(Sc(11));
    const int lh = Sc(20);  // label height
    small.color = draw::ColorRef(kLime);
    cv.SetFont(small);
    struct Mark {
        int x = 0;
        int y = 0;
        std::string text;
        bool shown = true;
    };
    std::vector<Mark> marks;
    std::vector<plot::LabelSpot> spots;
    std::vector<size_t> labelled;
    std::vector<plot::Box> keepOut;
    for (size_t i = 0; i < buffer->picPoints.size(); ++i) {
        const C_Buffer::SPicPoint& pt = buffer->picPoints[i];
        const double dataX = buffer->GetValue(chanX, pt.sampleIndex);
        const double dataY = buffer->GetValue(chanY, pt.sampleIndex);
        const double px = v.LM_X(dataX);
        const double py = v.LM_Y(dataY);
        Mark m{Px(px), Px(py), pt.label};
        // A marker out of view still gets an entry, so marks stays indexed like picPoints and
        // labelled can index both.
        if (markersInViewOnly && !InView(v, dataX, dataY)) {
            m.shown = false;
            marks.push_back(std::move(m));
            continue;
        }
        // The dot and a pixel around it stay free of labels.
        keepOut.push_back({m.x - 6.0, m.y - 6.0, 12.0, 12.0});
        if (!m.text.empty()) {
            // With X on channel 0 and Y on channels 1 to 3, the label gets the Y channel name's
            // first character in front.
            if (chanX == 0 && chanY >= 1 && chanY <= 3)
                m.text = FirstCharacter(buffer->GetName(chanY)) + m.text;
            // Where the label goes when nothing is in its way: staggered up,
            // left and right by turns.
            double top = py - double(lh) * static_cast<double>(i);
            // A label pushed above the top is kept at the top while its dot is below it.
            if (top < 0 && py > 0) top = 0;
            // Odd points put the label 60 scaled pixels right of the dot, even points 60 left.
            const double left = i % 2 == 1 ? px + Sc(60) : px - Sc(60);
            // Wide enough for its text: a clipped label cannot be read.
            const double width = std::max(Sc(40), cv.TextWidth(m.text) + Sc(10));
            // In whole pixels, as the boxes are drawn.
            spots.push_back(
                {double(m.x), double(m.y), {double(Px(left)), double(Px(top)), width, double(lh)}});
            labelled.push_back(i);
        }
        marks.push_back(std::move(m));
    }
    const int w = back_.width();
    const int bx = Px(v.borderX);
    const int by = Px(v.borderY);
    const int ph = Px(v.plotHeight);
    // The caption boxes stay readable.
    keepOut.push_back({bx - 1.0, 0.0, bx + 1.0, double(by)});
    keepOut.push_back({double(w - bx), double(ph - by), double(bx), by + 1.0});
    // Inside the frame of the plot area.
    const plot::Box area{double(bx), 1.0, double(w - 1 - bx), ph - 1.0};
    // boxes[k] is taken as the place of spot k, that is of picPoints[labelled[k]].
    const std::vector<plot::Box> boxes = plot::PlaceLabels(spots, area, keepOut);
    labelBoxes_.clear();
    for (size_t k = 0; k < boxes.size(); ++k) {
        C_Buffer::SPicPoint& pt = buffer->picPoints[labelled[k]];
        // The chosen places are written back into the buffer's points.
        pt.labelX = static_cast<float>(boxes[k].left);
        pt.labelY = static_cast<float>(boxes[k].top);
        labelBoxes_.emplace_back(Px(boxes[k].left), Px(boxes[k].top), Px(boxes[k].width),
                                 Px(boxes[k].height));
    }

    cv.SetPenWidth(1);
    UsePen(kGrey, PenStyle::Dot);
    // Leaders from each label's centre to its dot, drawn first so dots and labels lie over them.
    for (size_t k = 0; k < labelBoxes_.size(); ++k) {
        const QRect& r = labelBoxes_[k];
        const Mark& m = marks[labelled[k]];
        const double cx = r.left() + r.width() / 2.0;
        const double cy = r.top() + r.height() / 2.0;
        PixelLine(cx, cy, m.x, m.y);
        overlayLines_.push_back({cx, cy, double(m.x), double(m.y)});
    }
    UsePen(kGreen, PenStyle::Solid);
    UseBrush(kGreen, BrushStyle::Solid);
    for (const Mark& m : marks) {
        if (!m.shown) continue;
        cv.Ellipse(m.x - 5, m.y - 5, m.x + 5, m.y + 5);
        // Each dot's box joins the overlay, so a live segment through it redraws the markers.
        overlay_.emplace_back(m.x - 6, m.y - 6, 12, 12);
    }
    for (size_t k = 0; k < labelBoxes_.size(); ++k) {
        const QRect& r = labelBoxes_[k];
        const int l = r.left();
        const int t = r.top();
        const int rw = r.width();
        // The marker whose index equals selectedMarker gets a red ground.
        const bool selected = static_cast<int>(labelled[k]) == selectedMarker;
        UseBrush(selected ? kRed : kLabelGround, BrushStyle::Solid);
        cv.RoundRect(l, t, l + rw, t + lh, 5, 5);
        overlay_.emplace_back(l - 1, t - 1, rw + 2, lh + 2);
        // Inside the outline, so the box keeps its green edge.
        cv.TextRect(l + 1, t + 1, l + rw - 1, t + lh - 1, l + Sc(5), t + Sc(4),
                    marks[labelled[k]].text);
    }
    cv.SetFont(ScaledFont(Font));
    // Nested inside a redraw, the redraw's own update shows the markers.
    if (painting.Outermost()) update();
}

// ----- drawing operations for handlers and owners

void CGrafic::lLine(std::uint32_t colour, double x1, double y1, double x2, double y2) {
    // Callable on its own or from OnOutBuffer during a redraw; only when on its own does it update
    // the widget.
    Painting painting(*this);
    Surface().SetPenColor(draw::ColorRef(colour));
    DataLine(x1, y1, x2, y2);
    if (painting.Outermost()) update();
}

void CGrafic::lEllipse(std::uint32_t /*colour*/, double x, double y, double r) {
    Painting painting(*this);
    // The circle's box is the data point ± r mapped to pixels on each axis.
    Surface().Ellipse(Px(LM_X(x - r)), Px(LM_Y(y - r)), Px(LM_X(x + r)), Px(LM_Y(y + r)));
    if (painting.Outermost()) update();
}

void CGrafic::lRect(std::uint32_t /*colour*/, double x1, double y1, double x2, double y2) {
    Painting painting(*this);
    // The rectangle is filled with the ground colour.
    UseBrush(ColorGround, BrushStyle::Solid);
    Surface().Rectangle(Px(LM_X(x1)), Px(LM_Y(y1)), Px(LM_X(x2)), Px(LM_Y(y2)));
    if (painting.Outermost()) update();
}

void CGrafic::Pointer(double px, double py, int r, const std::string& text) {
    draw::Canvas& cv = Surface();
    // The radius is held within the canvas's pixel range before the circle is drawn.
    const double radius = std::clamp(static_cast<double>(r), -plot::kPixelLimit, plot::kPixelLimit);
    const int x = Px(px);
    const int y = Px(py);
    cv.Ellipse(Px(x - radius), Px(y - radius), Px(x + radius), Px(y + radius));
    const int top = Px(y - radius);
    // A leader goes 10 pixels up and right from the circle's top, then 50 pixels right, with the
    // text above it.
    PixelLine(x, top, x + 10.0, top - 10.0);
    PixelLine(x + 10.0, top - 10.0, x + 60.0, top - 10.0);
    cv.SetPenColor(draw::ColorRef(ColorText));
    cv.TextOut(Px(x + 20.0), Px(top - 12 - 1.5 * ScaledFont(Font).Size()), text);
    // The brush is left solid for drawing that follows.
    cv.SetBrushStyle(BrushStyle::Solid);
}

void CGrafic::gPointer(std::uint32_t colour, double x, double y, int r, const std::string& text) {
    Painting painting(*this);
    Surface().SetPenColor(draw::ColorRef(colour));
    Surface().SetBrushStyle(BrushStyle::Clear);
    Pointer(LM_X(x), LM_Y(y), r, text);
    if (painting.Outermost()) update();
}

void CGrafic::gPointInd(std::uint32_t colour, int index, int r, const std::string& text) {
    // No samples: nothing to point at.
    if (buffer == nullptr || buffer->GetCount(chanX) == 0) return;
    Painting painting(*this);
    Surface().SetPenColor(draw::ColorRef(colour));
    Surface().SetBrushStyle(BrushStyle::Clear);
    Surface().SetTextColor(draw::ColorRef(colour));
    // The sample at index is found in the X and Y channels and mapped through the view.
    Pointer(LM_X(buffer->GetValue(chanX, index)), LM_Y(buffer->GetValue(chanY, index)), r, text);
    if (painting.Outermost()) update();
}

// ----- binding and modes

void CGrafic::Init(C_Buffer* b, const std::string& xName, const std::string& yName, int xChannel,
                   int yChannel) {
    // Nothing is drawn here; drawn_ false makes the next AddDraw do a full redraw.
    buffer = b;
    nameX = xName;
    nameY = yName;
    chanX = xChannel;
    chanY = yChannel;
    drawn_ = false;
}

void CGrafic::SetChanX(const std::string& name, int channel) {
    // New channel data needs new limits, so autoscale is turned on before the redraw.
    autoscale = true;
    chanX = channel;
    nameX = name;
    DrawGrid();
}

void CGrafic::SetChanY(const std::string& name, int channel) {
    autoscale = true;
    chanY = channel;
    nameY = name;
    DrawGrid();
}

void CGrafic::SetMode(int code) {
    // Code 3 turns autoscale on without changing the mode; codes below 3 are the mode itself, 4 is
    // region mode and 5 clears the print windows; any other code only redraws.
    if (code == 3) {
        autoscale = true;
    } else if (code < 3) {
        mode = code;
    } else if (code == 4) {
        mode = kRegion;
    } else if (code == 5 && buffer != nullptr) {
        buffer->ClearPrintRects();
    }
    DrawGrid();
}

void CGrafic::SetOrigin(bool autoscaleOn, double xLower, double xUpper, double yLower,
                        double yUpper) {
    // Takes effect at the next redraw; nothing is drawn here.
    autoscale = autoscaleOn;
    view.SetLimits(xLower, xUpper, yLower, yUpper);
}

// ----- live drawing

bool CGrafic::AddDrawInView(int n) const {
    // Fewer than 20 samples are always redrawn in full.
    if (n < 20) return false;
    if (chanX < 0 || chanX >= buffer->GetCanCount()) return false;
    // The running ranges: a rescan per sample would cost the whole buffer.
    const C_Buffer::SCan& x = buffer->cans[static_cast<size_t>(chanX)];
    // The running X range must lie within the view's limits, pan not counted, or the picture would
    // need new limits.
    if (!(x.max <= view.upperX && x.min >= view.lowerX)) return false;
    if (multi) return MultiGetMax() <= view.upperY && MultiGetMin() >= view.lowerY;
    if (chanY < 0 || chanY >= buffer->GetCanCount()) return false;
    const C_Buffer::SCan& y = buffer->cans[static_cast<size_t>(chanY)];
    return y.max <= view.upperY && y.min >= view.lowerY;
}

bool CGrafic::CoversOverlay(const QRect& box) const {
    // New segments are widened by the pen's reach before testing: a pen of 3 reaches 4 pixels.
    const int reach = std::max(LineWidth, 1) + 1;
    const QRect wide = box.adjusted(-reach, -reach, reach, reach);
    for (const QRect& r : overlay_) {
        if (r.intersects(wide)) return true;
    }
    const plot::ClipRect clip{double(wide.left()), double(wide.top()), double(wide.right()),
                              double(wide.bottom())};
    for (OverlayLine l : overlayLines_) {
        // An overlay line crossing the widened box counts as touched.
        if (plot::ClipSegment(clip, l.x1, l.y1, l.x2, l.y2)) return true;
    }
    return false;
}

void CGrafic::AddDraw() {
    if (buffer == nullptr || !curves) return;
    const int n = buffer->GetCount(chanX) - 1;
    if (n < 1) return;
    // A nonzero Period fixes the right X limit for a single curve.
    if (!multi && Period != 0) view.upperX = Period;
    // Goes on from the last sample drawn when the picture still shows it.
    bool continues = drawn_ && !tails_.empty() && drawnUpTo_ >= 0 && drawnUpTo_ <= n;
    if (continues) {
        const double x = buffer->GetValue(chanX, drawnUpTo_);
        // The sample already drawn must still hold the X value drawn; otherwise the buffer changed
        // under the picture.
        continues = x == drawnX_ || (std::isnan(x) && std::isnan(drawnX_));
    }
    if (!continues || !AddDrawInView(n)) {
        DrawGrid();
        return;
    }
    // No new samples since the last draw.
    if (drawnUpTo_ == n) return;
    QRect box;
    {
        Painting painting(*this);
        draw::Canvas& cv = Surface();
        cv.SetPenWidth(LineWidth);
        for (Tail& tail : tails_) {
            UsePen(tail.colour, PenStyle::Solid);
            UseBrush(ColorGrafik, BrushStyle::Solid);
            // New samples are traced one by one from the one after the last drawn, each curve from
            // its own tail.
            box |= TraceChannel(drawnView_, tail.channel, drawnUpTo_ + 1, 1, tail);
        }
        drawnUpTo_ = n;
        drawnX_ = buffer->GetValue(chanX, n);
        // A full redraw draws strips, frame, captions and markers over the
        // curve; a segment that reaches them gets them drawn again, so the
        // picture stays that of a full redraw.
        if (!box.isEmpty() && CoversOverlay(box)) {
            // The overlay is drawn again, and the whole image is updated.
            DrawOverCurves();
            box = back_.rect();
        }
    }
    if (!box.isEmpty()) {
        const int reach = std::max(LineWidth, 1) + 1;
        // The update reaches as far as the pen does.
        update(box.adjusted(-reach, -reach, reach, reach));
    }
}

// ----- scale

void CGrafic::SetScale(double scale) {
    // Non-positive, NaN or unchanged scales are ignored.
    if (!(scale > 0.0) || scale == scale_) return;
    scale_ = scale;
    DrawGrid();
}

draw::Font CGrafic::ScaledFont(draw::Font f) const {
    // Font height is rounded to whole units after scaling.
    f.height = static_cast<int>(std::lround(f.height * DrawScale()));
    return f;
}

int CGrafic::Sc(double pixels) const {
    // Example: at scale 1.5, Sc(45) is 67.5, rounded to 68.
    return static_cast<int>(std::lround(pixels * DrawScale()));
}

// ----- rendering into a page

void CGrafic::GET_BUFFER(int x, int y, int w, int h, draw::Canvas& canvas) {
    if (w <= 0 || h <= 0) return;
    // The widget takes the page rectangle's size so the view lays out for it.
    resize(w, h);
    if (back_.size() != QSize(w, h)) SizeBackBuffer(w, h);
    view.borderX = BorderX;
    view.borderY = BorderY;
    view.SetSize(w, h);
    // One grid step per centimetre of page: 96·0.3937 ≈ 37.8 pixels, so a plot area 378 wide gets
    // 10.
    CouGridX = view.plotWidth / kPixelsPerCentimetre;
    CouGridY = view.plotHeight / kPixelsPerCentimetre;
    drawOffsetX = x;
    drawOffsetY = y;
    mode = kPrint;
    // The page is drawn on only now: the plot does not keep it. Its pen,
    // brush, font and origin are the page's again afterwards.
    canvas.Save();
    const QPoint origin = canvas.Origin();
    // The rectangle's corner becomes (0, 0), so DrawGrid draws as if on its own image.
    canvas.SetOrigin(origin.x() + x, origin.y() + y);
    canvas.SetClipRect(0, 0, w, h);
    // Surface now returns the page for this redraw only.
    target_ = &canvas;
    DrawGrid();
    target_ = nullptr;
    canvas.Restore();
}

void CGrafic::GET_BUFFER(int x, int y, int w, int h, QPaintDevice& device) {
    // The device is wrapped in a canvas for this one call.
    draw::Canvas canvas(device);
    GET_BUFFER(x, y, w, h, canvas);
}

// ----- mouse

void CGrafic::MouseDowns(Qt::MouseButton button, int x, int y) {
    if (button == Qt::LeftButton) {
        buttonHeld = true;
        pressPos = QPoint(x, y);
        // The pan at the press is the base a drag adds to.
        pressPanX = view.panX;
        pressPanY = view.panY;
        // Panning by hand turns autoscale off, or the next redraw would reset the view.
        if (mode == kPan) autoscale = false;
    }
    DrawGrid();
}

void CGrafic::MouseMoves(int x, int y) {
    if (buttonHeld && mode == kPan && selectedMarker < 0) {
        // The pixel drag is turned into data units: span 100 over 500 pixels with a 50-pixel drag
        // pans by 10; Y is subtracted since screen y grows downward.
        view.panX = (x - pressPos.x()) * view.spanX / plot::NonZero(view.plotWidth) + pressPanX;
        view.panY = pressPanY - (y - pressPos.y()) * view.spanY / plot::NonZero(view.plotHeight);
        DrawGrid();
    }
    mousePos = QPoint(x, y);
    // Nothing selects a marker, so there is no label to drag.
    if (clock.Changed()) DrawGrid();
    clock.Acknowledge();
}

void CGrafic::MouseUps(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    buttonHeld = false;
    if (mode != kZoom && mode != kRegion) {
        DrawGrid();
        return;
    }
    // A release within 5 pixels on either axis is a click, not a drag.
    if (!(std::abs(pressPos.x() - x) > 5 && std::abs(pressPos.y() - y) > 5)) {
        DrawGrid();
        return;
    }
    const double x1 = ML_X(pressPos.x());
    const double x2 = ML_X(x);
    const double ya = ML_Y(pressPos.y());
    const double yb = ML_Y(y);
    // Y limits are sorted; X keeps its order since drag direction chooses the action.
    const double upper = std::max(ya, yb);
    const double lower = std::min(ya, yb);
    autoscale = false;
    // A rightward drag zooms in zoom mode or adds a print window in region mode; a leftward one
    // zooms out, only in zoom mode.
    if (x > pressPos.x()) {
        if (mode == kZoom) {
            view.SetLimits(x1, x2, lower, upper);
        } else if (buffer != nullptr) {
            buffer->AddPrintRect(static_cast<float>(x1), static_cast<float>(x2),
                                 static_cast<float>(upper), static_cast<float>(lower), chanX,
                                 chanY);
        }
    } else if (mode == kZoom) {
        // Out, about 0 rather than the centre.
        view.upperX *= 1.5;
        // Example: X limits 0 to 100 become 0 to 150; -20 to 100 become -10 to 150.
        view.lowerX *= 0.5;
        view.upperY *= 1.5;
        view.lowerY *= 0.5;
    }
    DrawGrid();
}

void CGrafic::MouseDBCLK() {
    // The autoscale is applied by the redraw from the press that follows.
    autoscaleRequest = true;
}

void CGrafic::mousePressEvent(QMouseEvent* event) {
    // The mouse position is taken as whole pixels.
    const QPoint p = event->position().toPoint();
    MouseDowns(event->button(), p.x(), p.y());
}

void CGrafic::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMoves(p.x(), p.y());
}

void CGrafic::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseUps(event->button(), p.x(), p.y());
}

// The press that comes with a double click is a press as well.
void CGrafic::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseDBCLK();
    const QPoint p = event->position().toPoint();
    MouseDowns(event->button(), p.x(), p.y());
}
