/*
 * Chooses where the on-screen keyboard goes, on plain rectangles in one coordinate system and with
 * no state kept. KeyboardSpot scores a short list of candidate origins by how much the keyboard
 * would cover of the edited field, then of the buttons, then of the panel, and keeps the cheapest.
 * PanelTopBesideKeyboard is the fallback that moves the panel itself so the keyboard fits beside
 * it.
 */
#include "keyboard_place.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace keys {

namespace {

// The overlap area is computed in long long so that two large int sides cannot overflow; an empty
// intersection counts as zero.
long long Covered(const QRect& keyboard, const QRect& r) {
    const QRect overlap = keyboard.intersected(r);
    return overlap.isEmpty() ? 0LL : 1LL * overlap.width() * overlap.height();
}

}  // namespace

QPoint KeyboardSpot(const QRect& area, const QSize& keyboard, const Clearance& clear,
                    const std::optional<QPoint>& current) {
    using Cost = std::tuple<long long, long long, long long>;
    // Costs compare as tuples, lexicographically: any less cover of the field beats every saving
    // on buttons or panel.
    auto cost = [&](const QPoint& at) {
        const QRect k(at, keyboard);
        long long buttons = 0;
        for (const QRect& b : clear.buttons)
            buttons += Covered(k, b);
        return Cost{Covered(k, clear.edited), buttons, Covered(k, clear.panel)};
    };
    // Larger than the area: at its left or top edge.
    const int xMax = std::max(area.x(), area.x() + area.width() - keyboard.width());
    const int yMax = std::max(area.y(), area.y() + area.height() - keyboard.height());
    // The panel's cover is ignored here, so a keyboard already in place does not move only to
    // spare the panel.
    if (current) {
        const Cost now = cost(*current);
        if (std::get<0>(now) == 0 && std::get<1>(now) == 0) return *current;
    }
    auto x = [&](int v) { return std::clamp(v, area.x(), xMax); };
    auto y = [&](int v) { return std::clamp(v, area.y(), yMax); };

    std::vector<int> ys{yMax, area.y()};
    std::vector<int> xs{x(area.x() + (area.width() - keyboard.width()) / 2)};
    if (!clear.panel.isEmpty()) {
        ys.push_back(y(clear.panel.y() + clear.panel.height()));
        ys.push_back(y(clear.panel.y() - keyboard.height()));
        xs.push_back(x(clear.panel.x() + (clear.panel.width() - keyboard.width()) / 2));
    }
    if (!clear.edited.isEmpty()) {
        ys.push_back(y(clear.edited.y() + clear.edited.height()));
        ys.push_back(y(clear.edited.y() - keyboard.height()));
    }
    // Between the buttons and the field: under or over a row of buttons.
    for (const QRect& b : clear.buttons) {
        ys.push_back(y(b.y() + b.height()));
        ys.push_back(y(b.y() - keyboard.height()));
    }
    xs.push_back(area.x());
    xs.push_back(xMax);

    QPoint best(xs.front(), ys.front());
    Cost bestCost = cost(best);
    // X outer, y inner, with a strict comparison: on equal cost the earlier pair stays.
    for (int cx : xs) {
        for (int cy : ys) {
            const QPoint at(cx, cy);
            const Cost c = cost(at);
            if (c < bestCost) {
                best = at;
                bestCost = c;
            }
        }
    }
    return best;
}

std::optional<int> PanelTopBesideKeyboard(const QRect& area, int keyboardHeight,
                                          const QRect& panel) {
    // Example: an area 800 high from 0, a keyboard 300 high and a panel at 400, 300 high. Under
    // gives 200, a move of 200; over gives 400, no move, so 400 is returned. On equal moves, under
    // wins.
    if (panel.height() + keyboardHeight > area.height()) return std::nullopt;
    // The keyboard under the panel, or over it.
    const int under =
        std::min(panel.y(), area.y() + area.height() - keyboardHeight - panel.height());
    const int over = std::max(panel.y(), area.y() + keyboardHeight);
    return std::abs(under - panel.y()) <= std::abs(over - panel.y()) ? under : over;
}

}  // namespace keys
