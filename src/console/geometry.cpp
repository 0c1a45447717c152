/*
 * Pure arithmetic for the main window's placement, scale and readout text, with no widgets. Each
 * function takes plain Point, Size and Rect values and returns a new one. Drag and edge-resize
 * rules work from the values captured at the mouse press, so the caller must keep those until
 * release. PanelClearOf scores candidate origins instead of searching the whole window.
 */
#include "console/geometry.h"

#include <algorithm>
#include <cmath>

#include "model/numtext.h"

namespace console {

Rect ScreenFit(Rect available, Size minimum) {
    // Keeps the free area's origin and only grows it to the minimum, never shrinks it.
    return {available.x, available.y, std::max(available.w, minimum.w),
            std::max(available.h, minimum.h)};
}

double UiScale(Size window) {
    // For a 1720x800 window the ratios are 1.237 and 1.060. The smaller is floored to 21/20,
    // giving 1.05. Any window under kNormalWindow gives 1.
    const double ratio = std::min(static_cast<double>(window.w) / kNormalWindow.w,
                                  static_cast<double>(window.h) / kNormalWindow.h);
    // Steps keep a small resize from refitting every control.
    return std::clamp(std::floor(ratio * 20.0) / 20.0, 1.0, 2.0);
}

Point CentredOrigin(Size window, Size panel) {
    // A panel larger than the window gets a negative origin. For example, a window 800 wide and a
    // panel 1000 wide give x = -100.
    return {(window.w - panel.w) / 2, (window.h - panel.h) / 2};
}

Point DraggedOrigin(Point originAtPress, Point cursorAtPress, Point cursorNow) {
    return {originAtPress.x + cursorNow.x - cursorAtPress.x,
            originAtPress.y + cursorNow.y - cursorAtPress.y};
}

Size EdgeResized(Size atPress, Point cursorAtPress, Point cursorNow, Size minimum, bool maximised,
                 Size current) {
    // A maximised window returns `current` unchanged, whatever the cursor did.
    if (maximised) return current;
    return {std::max(minimum.w, atPress.w + cursorNow.x - cursorAtPress.x),
            std::max(minimum.h, atPress.h + cursorNow.y - cursorAtPress.y)};
}

Point PanelClearOf(Point preferred, Size panel, Size window, const std::vector<Rect>& keep) {
    auto clampIn = [&](Point p) {
        return Point{std::clamp(p.x, 0, std::max(0, window.w - panel.w)),
                     std::clamp(p.y, 0, std::max(0, window.h - panel.h))};
    };
    auto covered = [&](Point p) {
        long long area = 0;
        for (const Rect& r : keep) {
            const int w = std::min(p.x + panel.w, r.x + r.w) - std::max(p.x, r.x);
            const int h = std::min(p.y + panel.h, r.y + r.h) - std::max(p.y, r.y);
            if (w > 0 && h > 0) area += 1LL * w * h;
        }
        return area;
    };
    auto travel = [&](Point p) {
        return std::abs(p.x - preferred.x) + std::abs(p.y - preferred.y);
    };
    // The candidates are the clamped preferred point, then four per kept rectangle: left, right,
    // above and below it. Area is summed per rectangle. Strict comparisons let an earlier
    // candidate win a full tie. Example in a 1000x800 window: panel 200x100 at (100,100), keep
    // {150,50,100,100}. The preferred spot covers 5000. Right (250,100) covers 0 with travel 150.
    // Below (100,150) covers 0 with travel 50, so it wins.
    std::vector<Point> tries{clampIn(preferred)};
    for (const Rect& r : keep) {
        tries.push_back(clampIn({r.x - panel.w, preferred.y}));
        tries.push_back(clampIn({r.x + r.w, preferred.y}));
        tries.push_back(clampIn({preferred.x, r.y - panel.h}));
        tries.push_back(clampIn({preferred.x, r.y + r.h}));
    }
    Point best = tries.front();
    for (const Point& p : tries) {
        const long long c = covered(p);
        const long long b = covered(best);
        if (c < b || (c == b && travel(p) < travel(best))) best = p;
    }
    return best;
}

std::string TestTimeText(double seconds) {
    // NaN and huge values must not reach the integer conversion.
    if (!(seconds > 0.0)) return SecToStr(0, ":");
    constexpr double kMax = 1e12;
    // Fractions are truncated, so 3725.9 becomes 3725 seconds.
    return SecToStr(static_cast<int64_t>(std::trunc(std::min(seconds, kMax))), ":");
}

int SampleDropWidth(int firstItemTextWidth) {
    // There is a jump at 280: a width of 279 gives 280, but 280 gives 560.
    return firstItemTextWidth >= 280 ? 2 * firstItemTextWidth : 280;
}

ListLine SplitListLine(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return {line, ""};
    // Splits at the first "=", so "a=b=c" gives caption "a" and value "b=c". A line without "="
    // becomes the caption with an empty value.
    return {line.substr(0, eq), line.substr(eq + 1)};
}

}  // namespace console
