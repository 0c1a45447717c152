#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

// Where the on-screen keyboard lies, without any widget.
namespace keys {

// What the keyboard must leave clear, the most important first.
struct Clearance {
    QRect edited;                // the field or list row being typed in
    std::vector<QRect> buttons;  // the buttons of the panel the keyboard serves
    QRect panel;                 // the rest of that panel, spared where there is room
};

// The keyboard's origin inside `area` (global coordinates): where it is
// (`current`) while it covers neither the edited field nor a button; else
// the spot that covers least of the field, then of the buttons, then of the
// panel. Tried in turn, the first of equals kept: the area's bottom, its
// top, under and over the panel, under and over the field, under and over
// each button; centred on the area, on the panel, at the left and at the
// right.
QPoint KeyboardSpot(const QRect& area, const QSize& keyboard, const Clearance& clear,
                    const std::optional<QPoint>& current = std::nullopt);

// Where a floating panel moves (its new top, global coordinates) when no
// place of the keyboard leaves its field and buttons clear: up or down as
// little as makes room for the keyboard under or over it in the area; none
// when the two are taller than the area.
std::optional<int> PanelTopBesideKeyboard(const QRect& area, int keyboardHeight,
                                          const QRect& panel);

}  // namespace keys
