/*
 * Keeps the window's floating panels, each with its own close action, so opening one first closes
 * the others. Add registers a panel with the on-screen keyboard and records its close action. Open
 * and Toggle call CloseAll, which runs the close action of every shown panel except the one kept.
 * Centre places a panel with CentredOrigin.
 */
#include "console/floating_panels.h"

#include <QWidget>

#include "console/geometry.h"
#include "controls/tfkeyboard.h"

namespace console {

void FloatingPanels::Add(QWidget* panel, std::function<void()> close) {
    // The keyboard leaves its buttons clear.
    TFKeyBoard::ServePanel(panel);
    panels_.push_back({panel, std::move(close)});
}

void FloatingPanels::Add(QWidget* panel) {
    // The default close action hides the panel and then runs hidden_.
    Add(panel, [this, panel] {
        panel->hide();
        hidden_();
    });
}

void FloatingPanels::Open(QWidget* panel) {
    CloseAll(panel);
    panel->show();
    panel->raise();
}

bool FloatingPanels::Toggle(QWidget* panel) {
    // Toggle returns whether the panel is shown afterwards. Hiding here skips the close action, so
    // hidden_ is not run.
    if (!panel->isHidden()) {
        panel->hide();
        return false;
    }
    Open(panel);
    return true;
}

void FloatingPanels::CloseAll(const QWidget* keep) {
    for (const Panel& p : panels_) {
        if (p.panel != keep && !p.panel->isHidden()) p.close();
    }
}

void FloatingPanels::Centre(QWidget* panel) const {
    const Point at =
        CentredOrigin({window_.width(), window_.height()}, {panel->width(), panel->height()});
    panel->move(at.x, at.y);
    panel->raise();
}

}  // namespace console
