// The window's side of working the machine by hand and watching its
// hydraulic station: it builds and places the manual control, station and
// hold panels and wires them to the station's manual control.

#include <QEvent>
#include <QFrame>

#include <functional>
#include <vector>

#include "console/compression_panel.h"
#include "console/geometry.h"
#include "console/hold_panel.h"
#include "console/hydraulic_panel.h"
#include "console/keyboard_offer.h"
#include "console/setup_screen.h"
#include "console/tension_panel.h"
#include "console/tfbase.h"
#include "console/work_screen.h"
#include "console/zoom_panel.h"
#include "controls/megabutton.h"
#include "station/station_manual.h"

namespace {

// Where the manual panels open.
constexpr int kManualLeft = 400;
constexpr int kManualTop = 300;

// Tells the station when a watched panel is hidden, whoever hid it.
class HiddenWatch final : public QObject {
public:
    HiddenWatch(QObject* owner, std::function<void()> hidden)
        : QObject(owner), hidden_(std::move(hidden)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) hidden_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> hidden_;
};

}  // namespace

void TFBase::BuildManualPanels() {
    using console::CompressionManualPanel;
    using console::KeyboardOffer;
    using console::TensionManualPanel;
    using M = station::ManualControl;
    M& manual = station_->Manual();
    KeyboardOffer* keyboard = keyboard_;
    tensionPanel_ = new TensionManualPanel(this);
    compressionPanel_ = new CompressionManualPanel(this);
    compressionPanel_->Bind(manual);
    auto* stationPanel = new console::HydraulicStationPanel(this);
    auto* holdPanel = new console::HoldPanel(this);
    // Closed as their close buttons close them: the crosshead stops.
    panels_.Add(tensionPanel_, [&manual] { manual.CloseManualPanels(); });
    panels_.Add(compressionPanel_, [&manual] { manual.CloseManualPanels(); });
    panels_.Add(stationPanel);
    panels_.Add(holdPanel);
    // Hidden by any path (the menu button again, a service key, a zone or
    // screen change): the jog buttons are out of reach, so the crosshead stops.
    auto* watch = new HiddenWatch(&manual, [&manual] { manual.ManualPanelHidden(); });
    tensionPanel_->installEventFilter(watch);
    compressionPanel_->installEventFilter(watch);

    // The menus that open these panels are built with their screens.
    auto manualPanelClick = [this, &manual] {
        const std::optional<station::ManualPanelChoice> choice = manual.PanelForZone();
        if (!choice) return;
        QFrame* panel = choice->zone == 0 ? static_cast<QFrame*>(tensionPanel_) : compressionPanel_;
        // The readouts of what the crosshead moves stay in sight.
        std::vector<console::Rect> readouts;
        for (const char* name : {"Datch", "Datch1", "Datch2"}) {
            const QWidget* r = findChild<QWidget*>(name);
            if (r == nullptr || r->isHidden()) continue;
            const QPoint at = r->mapTo(this, QPoint(0, 0));
            readouts.push_back({at.x(), at.y(), r->width(), r->height()});
        }
        for (QFrame* p :
             {static_cast<QFrame*>(tensionPanel_), static_cast<QFrame*>(compressionPanel_)}) {
            const console::Point at =
                console::PanelClearOf({kManualLeft, kManualTop}, {p->width(), p->height()},
                                      {width(), height()}, readouts);
            p->move(at.x, at.y);
        }
        compressionPanel_->ShowSetPoint(4, choice->setPoint);
        compressionPanel_->ClearRefusal();
        panels_.Toggle(panel);
    };
    for (const char* name : {"MENU_PUDIK", "MegaButton53"}) {
        if (auto* b = findChild<TMegaButton*>(name))
            b->OnClick = [manualPanelClick](TMegaButton*) { manualPanelClick(); };
    }
    if (auto* b = findChild<TMegaButton*>("MegaButton45")) {
        b->OnClick = [this, stationPanel, &manual](TMegaButton*) {
            const bool shown = panels_.Toggle(stationPanel);
            panels_.Centre(stationPanel);
            // Shown at once rather than after up to 10 s of empty fields.
            if (shown) manual.RefreshStation();
        };
    }
    auto holdPanelClick = [this, holdPanel] {
        if (!panels_.Toggle(holdPanel)) return;
        holdPanel->ClearRefusal();
        panels_.Centre(holdPanel);
    };
    connect(workScreen_, &console::WorkScreen::holdPanelRequested, this, holdPanelClick);

    connect(tensionPanel_, &TensionManualPanel::command, this, &TFBase::Command);
    connect(tensionPanel_, &TensionManualPanel::upperGripToggled, &manual,
            [&manual](bool close) { manual.GripToggled(true, close); });
    connect(tensionPanel_, &TensionManualPanel::lowerGripToggled, &manual,
            [&manual](bool close) { manual.GripToggled(false, close); });
    connect(tensionPanel_, &TensionManualPanel::outputToggled, &manual,
            [&manual](bool locked) { manual.OutputToggled(0, locked); });
    connect(tensionPanel_, &TensionManualPanel::closeRequested, &manual, &M::CloseManualPanels);
    connect(compressionPanel_, &CompressionManualPanel::command, this, &TFBase::Command);
    connect(compressionPanel_, &CompressionManualPanel::holdRequested, this, holdPanelClick);
    connect(compressionPanel_, &CompressionManualPanel::outputToggled, &manual,
            [&manual](bool locked) { manual.OutputToggled(3, locked); });
    connect(compressionPanel_, &CompressionManualPanel::closeRequested, &manual,
            &M::CloseManualPanels);
    connect(compressionPanel_, &CompressionManualPanel::keyboardRequested, keyboard,
            &KeyboardOffer::Show);
    connect(stationPanel, &console::HydraulicStationPanel::shownChanged, &manual,
            &M::SetStationShown);
    connect(holdPanel, &console::HoldPanel::applyRequested, &manual,
            [holdPanel, &manual] { manual.ApplyHoldProgram(holdPanel->Fields()); });
    connect(holdPanel, &console::HoldPanel::closed, keyboard, &KeyboardOffer::Hide);
    connect(holdPanel, &console::HoldPanel::keyboardRequested, keyboard, &KeyboardOffer::Show);

    // What the station's manual control shows.
    connect(&manual, &M::outputLockShown, tensionPanel_, [this](int zone, bool locked) {
        if (zone == 0) tensionPanel_->ShowOutputLock(locked);
    });
    connect(&manual, &M::outputLockShown, compressionPanel_, [this](int zone, bool locked) {
        if (zone == 3) compressionPanel_->ShowOutputLock(locked);
    });
    connect(&manual, &M::panelsHidden, tensionPanel_, &QWidget::hide);
    connect(&manual, &M::panelsHidden, compressionPanel_, &QWidget::hide);
    // The zoom panel goes with its flag, and the keyboard with them.
    connect(&manual, &M::entryClosed, this, [this] { zoomPanel_->CloseIfOpen(); });
    connect(&manual, &M::entryClosed, keyboard, &KeyboardOffer::Hide);
    connect(&manual, &M::ratesShown, tensionPanel_,
            [this](double tension) { tensionPanel_->ShowRate(tension); });
    connect(&manual, &M::ratesShown, compressionPanel_,
            [this](double, double compression) { compressionPanel_->ShowRate(compression); });
    connect(&manual, &M::stationRead, stationPanel, &console::HydraulicStationPanel::ShowReadings);
    connect(&manual, &M::holdProgramAnswered, holdPanel,
            [holdPanel](const QString& why) { holdPanel->ShowRefusal(why.toStdString()); });
}
