// The manual control panels, the hydraulic station with its service tick,
// the zero hold and the hold panel of the real window, offscreen, against a
// fake unit (and, for the station's inputs, the real unit over a fake link).

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "console/zoom_panel.h"
#include "console_rig.h"
#include "controls/megadatchik.h"
#include "controls/tfkeyboard.h"
#include "link/dev_quelm.h"
#include "platform/sleeper.h"
#include "station/entry_rules.h"
#include "station/station_manual.h"
#include "station/station_program.h"
#include "support/fake_link.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;
using Codes = std::vector<int>;
using Call = testsupport::FakeUnit::Call;

// Renders the widget as it is now and writes a PNG under the test output folder, named by the
// caller; no assertion reads these files back.
void SavePicture(QWidget* w, const std::string& file) {
    w->grab().toImage().save(
        QString::fromStdString((testsupport::TestOutputFolder() / file).string()));
}

QString Text(const ConsoleRig& rig, const char* label) {
    return rig.Find<QLabel>(label)->text();
}

// Both colour checks need one channel above 200 and the other two below 100, so a colour cannot
// pass both. A grey like (128,128,128) passes neither. Tests that expect Reddish equal to one flag
// and Greenish equal to its opposite therefore also reject a neutral colour.
bool Reddish(const QColor& c) {
    return c.red() > 200 && c.green() < 100 && c.blue() < 100;
}

bool Greenish(const QColor& c) {
    return c.green() > 200 && c.red() < 100 && c.blue() < 100;
}

// QLabel paints its text with the WindowText role of its palette, so this is the colour the
// operator sees.
QColor TextColour(QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}

// Settings key that switches the on-screen keyboard on. Tests pass it under section "7" with value
// 1 before Ready, so it is in place when the window starts.
constexpr const char* kKeyboardSetting = "Использовать Вирт. клавиатуру";

// A started window with its polling stopped and its traces cleared.
void Ready(ConsoleRig& rig) {
    // Start must come first. Polling and the station's Timer3 are then stopped, so no tick reads
    // the unit between a test's steps. The traces and the unit's log are cleared last, so start-up
    // traffic stays out of expected call lists; for example, the tick test expects exactly one
    // GetValue.
    rig.Start();
    rig.StopPolling();
    rig.window->Station().findChild<QTimer*>("Timer3")->stop();
    rig.ClearTraces();
    rig.unit->ClearLog();
}

// ---------------------------------------------------------------- manual panels

TEST(ManualPanels, TheZoneDecidesThePanelWhichOpensAtItsPlaceAndTogglesShut) {
    // One row per opener: the zone code chosen first, the button that opens the panel, the panel
    // expected, the panel that must stay hidden, and the set-point text that panel shows.
    struct Case {
        int zoneCode;
        const char* opener;
        const char* panel;
        const char* other;
        const char* setPointText;
    };
    // Zone 68 opens PUDIK and shows channel 1's set point, so 12.5 appears as "12,5" with a comma
    // decimal. Zone 67 opens PUDIK_PRESS and shows channel 4's 30.0 as "30,0". MegaButton53 is a
    // second opener for the same compression panel.
    const Case cases[] = {{68, "MENU_PUDIK", "PUDIK", "PUDIK_PRESS", "12,5"},
                          {67, "MENU_PUDIK", "PUDIK_PRESS", "PUDIK", "30,0"},
                          {67, "MegaButton53", "PUDIK_PRESS", "PUDIK", "30,0"}};
    for (const Case& c : cases) {
        // A fresh rig per row, because the panels toggle and one row's open panel would change the
        // next row's click.
        ConsoleRig rig;
        Ready(rig);
        rig.window->Work()->Channel(1).setPoint = 12.5;
        rig.window->Work()->Channel(4).setPoint = 30.0;
        rig.window->Command(c.zoneCode);
        rig.Click(c.opener);
        auto* panel = rig.Find<QWidget>(c.panel);
        EXPECT_TRUE(panel->isVisible()) << c.panel;
        EXPECT_FALSE(rig.Find<QWidget>(c.other)->isVisible()) << c.panel;
        EXPECT_EQ(panel->pos(), QPoint(400, 300)) << c.panel;
        EXPECT_EQ(rig.Find<QLineEdit>("MaskEdit1")->text(), c.setPointText) << c.panel;
        SavePicture(panel, std::string("manual_") + c.panel + ".png");
        // A second click on the same opener shuts the panel it opened.
        rig.Click(c.opener);
        EXPECT_FALSE(panel->isVisible()) << c.panel;
    }
}

// At every window size the manual panel opens clear of the readouts of what
// the crosshead moves, inside the window.
TEST(ManualPanels, OpenWhereTheReadoutsOfTheMovedChannelStayInSight) {
    // Runs from the smallest size the window is checked at, 1032x755, up to 1920x1080.
    const QSize sizes[] = {{1032, 755}, {1280, 800}, {1390, 755}, {1920, 1080}};
    for (const QSize& size : sizes) {
        for (const auto& [zone, name] : {std::pair{68, "PUDIK"}, std::pair{67, "PUDIK_PRESS"}}) {
            ConsoleRig rig;
            Ready(rig);
            rig.window->resize(size);
            // Drain lets the resize and relayout finish before the panel picks its place, so the
            // place is computed for the new size.
            rig.Drain();
            rig.window->Command(zone);
            rig.Click("MENU_PUDIK");
            auto* panel = rig.Find<QWidget>(name);
            ASSERT_TRUE(panel->isVisible()) << name;
            const std::string what =
                std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " + name;
            EXPECT_TRUE(rig.window->rect().contains(panel->geometry())) << what;
            for (const char* readout : {"Datch", "Datch1"}) {
                auto* r = rig.Find<QWidget>(readout);
                ASSERT_TRUE(r->isVisible()) << readout;
                // The readouts may sit inside nested containers, so their top-left corner is
                // mapped into window coordinates before the overlap test.
                const QRect at(r->mapTo(rig.window.get(), QPoint(0, 0)), r->size());
                EXPECT_FALSE(panel->geometry().intersects(at)) << what << " covers " << readout;
            }
            SavePicture(rig.window.get(),
                        "manual_place_" + std::to_string(size.width()) + "_" + name + ".png");
        }
    }
}

TEST(ManualPanels, ButtonsSendTheirCodes) {
    struct Case {
        const char* button;
        Codes codes;
        std::vector<std::string> unit;
    };
    // All rows run on one rig and toggle state, so their order matters. The push-button rows open
    // each grip again after closing it, so the two grips are never closed together and the jog
    // codes still pass. The first GRIP_UP and CONT_ON rows switch on, and the rows after them
    // switch off.
    const Case cases[] = {
        {"CONT_UPOFF", {12}, {"UpperGripClamp"}},
        {"CONT_UPON", {13}, {"UpperGripRelease"}},
        {"CONT_DOWNOFF", {15}, {"LowerGripClamp"}},
        {"CONT_DOWNON", {16}, {"LowerGripRelease"}},
        {"CONT_UP", {19}, {"MoveUp"}},
        {"CONT_DOWN", {20}, {"MoveDown"}},
        {"CONT_STOP", {21}, {"MoveStop"}},
        {"CONT_UP1", {19}, {"MoveUp"}},
        {"CONT_DOWN1", {20}, {"MoveDown"}},
        {"CONT_STOP1", {21}, {"MoveStop"}},
        // Closing the upper grip stops the crosshead first, opening it after.
        {"GRIP_UP", {21, 12}, {"MoveStop", "UpperGripClamp"}},
        {"GRIP_UP", {13, 21}, {"UpperGripRelease", "MoveStop"}},
        {"GRIP_DOWN", {15}, {"LowerGripClamp"}},
        {"GRIP_DOWN", {16}, {"LowerGripRelease"}},
        // The pump toggles.
        {"CONT_ON", {17}, {"PumpOn"}},
        {"CONT_ON", {18}, {"PumpOff"}},
        {"CONT_ON1", {17}, {"PumpOn"}},
        {"CONT_ON1", {18}, {"PumpOff"}},
    };
    ConsoleRig rig;
    Ready(rig);
    for (const Case& c : cases) {
        // Cleared per row so each expectation holds only the codes and unit calls of that row's
        // own click.
        rig.ClearTraces();
        rig.unit->ClearLog();
        rig.Click(c.button);
        EXPECT_EQ(rig.dispatched, c.codes) << c.button;
        EXPECT_EQ(rig.unit->Names(), c.unit) << c.button;
    }
}

// Each grip shows one state on its three buttons, the one commanded or
// reported: ЗАКРЫТЬ and its toggle lit while closed, ОТКРЫТЬ while open.
TEST(ManualPanels, EachGripShowsOneState) {
    // The actions below build on each other on one rig; each row's flags are the grip states after
    // that row and all earlier rows.
    ConsoleRig rig;
    Ready(rig);
    rig.window->Command(68);
    rig.Click("MENU_PUDIK");
    struct Case {
        const char* what;
        std::function<void(ConsoleRig&)> act;
        bool upperClosed;
        bool lowerClosed;
    };
    const Case cases[] = {
        {"both closed by their buttons",
         [](ConsoleRig& r) {
             r.Click("CONT_UPOFF");
             r.Click("CONT_DOWNOFF");
         },
         true, true},
        {"the upper opened", [](ConsoleRig& r) { r.Click("CONT_UPON"); }, false, true},
        {"the lower opened", [](ConsoleRig& r) { r.Click("CONT_DOWNON"); }, false, false},
        {"the upper closed by its toggle", [](ConsoleRig& r) { r.Click("GRIP_UP"); }, true, false},
        {"both reported closed", [](ConsoleRig& r) { r.unit->status->GripsChanged(true, true); },
         true, true},
        {"both reported open", [](ConsoleRig& r) { r.unit->status->GripsChanged(false, false); },
         false, false},
    };
    // Down is the button's lit state, which is what the operator sees, whatever the widget's
    // enabled state.
    auto down = [&rig](const char* name) { return rig.Find<TMegaButton>(name)->Down; };
    for (const Case& c : cases) {
        c.act(rig);
        // Lets any events queued by the action or the unit's report reach the buttons before their
        // lit state is read.
        QApplication::processEvents();
        EXPECT_EQ(down("CONT_UPOFF"), c.upperClosed) << c.what;
        EXPECT_EQ(down("CONT_UPON"), !c.upperClosed) << c.what;
        EXPECT_EQ(down("GRIP_UP"), c.upperClosed) << c.what;
        EXPECT_EQ(down("CONT_DOWNOFF"), c.lowerClosed) << c.what;
        EXPECT_EQ(down("CONT_DOWNON"), !c.lowerClosed) << c.what;
        EXPECT_EQ(down("GRIP_DOWN"), c.lowerClosed) << c.what;
    }
}

TEST(ManualPanels, BothGripsClosedLockTheJogButtonsUntilOneOpens) {
    ConsoleRig rig;
    Ready(rig);
    auto* up = rig.Find<TMegaButton>("CONT_UP");
    auto* down = rig.Find<TMegaButton>("CONT_DOWN");
    // With only the upper grip closed the jog stays free; the lock needs both grips closed.
    rig.Click("GRIP_UP");
    EXPECT_TRUE(up->Enabled);
    rig.ClearTraces();
    // Closing the second grip sends its clamp code 15 and then a stop, 21, in that order.
    rig.Click("GRIP_DOWN");
    // The lower grip closing the pair stops the crosshead as well.
    EXPECT_EQ(rig.dispatched, (Codes{15, 21}));
    EXPECT_FALSE(up->Enabled);
    EXPECT_FALSE(down->Enabled);
    EXPECT_TRUE(rig.Find<TMegaButton>("CONT_STOP")->Enabled);
    rig.ClearTraces();
    // Clicks on the locked jog buttons dispatch nothing at all, not even a rejected code.
    rig.Click("CONT_UP");
    rig.Click("CONT_DOWN");
    EXPECT_TRUE(rig.dispatched.empty());
    // Choosing the tension zone frees the manual controls but not the jog.
    rig.window->Command(68);
    EXPECT_FALSE(up->Enabled);
    rig.Click("GRIP_UP");
    EXPECT_TRUE(up->Enabled);
    EXPECT_TRUE(down->Enabled);
    // The grips' push buttons lock the jog the same way.
    rig.Click("CONT_UPOFF");
    EXPECT_TRUE(rig.Find<TMegaButton>("GRIP_UP")->Down);
    EXPECT_FALSE(up->Enabled);
    rig.Click("CONT_DOWNON");
    EXPECT_TRUE(up->Enabled);
}

// Whatever closed the grips, the jog stays where it is: the unit's own
// report, a program's codes, the output buttons freeing the controls.
TEST(ManualPanels, GripsTheUnitReportsClosedLockEveryJog) {
    ConsoleRig rig;
    Ready(rig);
    // The rest of the test drives the grips through this status sink, so it stops here if the fake
    // unit was not given one.
    ASSERT_NE(rig.unit->status, nullptr);
    const char* jogs[] = {"CONT_UP", "CONT_DOWN", "CONT_UP1", "CONT_DOWN1"};
    rig.unit->status->GripsChanged(true, true);
    for (const char* name : jogs)
        EXPECT_FALSE(rig.Find<TMegaButton>(name)->Enabled) << name;
    rig.ClearTraces();
    for (const char* name : jogs)
        rig.Click(name);
    // A program line or any other caller of the dispatcher gets no further.
    rig.window->Command(19);
    rig.window->Command(20);
    EXPECT_TRUE(rig.dispatched.empty());
    EXPECT_EQ(rig.unit->Count("MoveUp") + rig.unit->Count("MoveDown"), 0);
    // Freeing the manual controls (the tension zone, start-up) keeps the lock.
    rig.window->Command(68);
    // Each output button is clicked twice, locking and then freeing the manual controls. The test
    // then checks that this freeing does not also lift the grip lock on the jog.
    rig.Click("OUTPUD");
    rig.Click("OUTPUD");
    rig.Click("OUTPUD1");
    rig.Click("OUTPUD1");
    for (const char* name : jogs)
        EXPECT_FALSE(rig.Find<TMegaButton>(name)->Enabled) << name;
    // A grip the unit does not report on keeps its state.
    rig.unit->status->GripsChanged(std::nullopt, std::nullopt);
    EXPECT_FALSE(rig.Find<TMegaButton>("CONT_UP")->Enabled);

    // The lower grip alone reported open is enough to free every jog button.
    rig.unit->status->GripsChanged(std::nullopt, false);
    for (const char* name : jogs)
        EXPECT_TRUE(rig.Find<TMegaButton>(name)->Enabled) << name;
    rig.ClearTraces();
    rig.unit->ClearLog();
    rig.Click("CONT_UP");
    EXPECT_EQ(rig.dispatched, (Codes{19}));
    EXPECT_EQ(rig.unit->Names(), (std::vector<std::string>{"MoveUp"}));
}

// Grips closed by the operator's buttons or by program lines lock the jog
// through the same rule as the unit's report.
TEST(ManualPanels, GripsClosedByButtonsOrProgramLinesLockTheJog) {
    // Two closers for the same end state: the operator's push buttons, and program lines run
    // through ProgCommand, which returns 0 when it accepts a line.
    const std::function<void(ConsoleRig&)> closers[] = {
        [](ConsoleRig& rig) {
            rig.Click("CONT_UPOFF");
            rig.Click("CONT_DOWNOFF");
        },
        [](ConsoleRig& rig) {
            EXPECT_EQ(rig.window->Station().Program().ProgCommand("Закрыть верхний захват"), 0);
            EXPECT_EQ(rig.window->Station().Program().ProgCommand("Закрыть нижний захват"), 0);
        },
    };
    for (const auto& close : closers) {
        ConsoleRig rig;
        Ready(rig);
        close(rig);
        EXPECT_FALSE(rig.Find<TMegaButton>("CONT_UP")->Enabled);
        rig.unit->ClearLog();
        // Move up is sent through the dispatcher directly, so the test shows the unit receives
        // nothing even without a button.
        rig.window->Command(19);
        EXPECT_EQ(rig.unit->Count("MoveUp"), 0);
    }
}

TEST(ManualPanels, OutputButtonLocksTheManualControlsAndTheTensionZoneFreesThem) {
    ConsoleRig rig;
    Ready(rig);
    // The upper grip is closed first so that its toggle is lit. That makes the output button's
    // effect on it visible.
    rig.Click("GRIP_UP");
    rig.ClearTraces();
    // The output button sends only a stop, 21. The toggle goes dark without any release code
    // reaching the unit.
    rig.Click("OUTPUD");
    EXPECT_EQ(rig.dispatched, (Codes{21}));
    EXPECT_FALSE(rig.Find<TMegaButton>("GRIP_UP")->Down);
    const char* six[] = {"GRIP_UP", "GRIP_DOWN", "CONT_UP", "CONT_STOP", "CONT_DOWN", "CONT_ON"};
    for (const char* name : six)
        EXPECT_FALSE(rig.Find<TMegaButton>(name)->Enabled) << name;
    // The second output button locks the pump toggle on the other panel in the same way.
    rig.Click("OUTPUD1");
    EXPECT_FALSE(rig.Find<TMegaButton>("CONT_ON1")->Enabled);
    // The tension zone frees all six controls and the second panel's pump toggle, and it clears
    // the output button's lit state.
    rig.window->Command(68);
    for (const char* name : six)
        EXPECT_TRUE(rig.Find<TMegaButton>(name)->Enabled) << name;
    EXPECT_TRUE(rig.Find<TMegaButton>("CONT_ON1")->Enabled);
    EXPECT_FALSE(rig.Find<TMegaButton>("OUTPUD")->Down);
}

TEST(ManualPanels, ClosingHidesBothPanelsTheZoomPanelAndTheKeyboardAndStopsTheCrosshead) {
    // DecoExit closes the tension panel and MegaButton70 the compression panel. The first letter
    // of the name picks zone 68 or 67 below, so each button is tried on its own panel.
    for (const char* close : {"DecoExit", "MegaButton70"}) {
        ConsoleRig rig;
        // The keyboard setting is on so that PANEL_DATA brings up both the zoom panel and the
        // keyboard. The close is then seen to shut them as well.
        rig.Setting("7", kKeyboardSetting, 1);
        Ready(rig);
        rig.Click("PANEL_DATA");
        ASSERT_TRUE(rig.Find<console::ZoomPanel>("ZOOMPANEL")->ZoomFlag());
        ASSERT_TRUE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
        rig.window->Command(close[0] == 'D' ? 68 : 67);
        rig.Click("MENU_PUDIK");
        rig.ClearTraces();
        rig.Click(close);
        // Exactly one stop is dispatched, and no other code comes with the close.
        EXPECT_EQ(rig.dispatched, (Codes{21})) << close;
        EXPECT_FALSE(rig.Find<QWidget>("PUDIK")->isVisible()) << close;
        EXPECT_FALSE(rig.Find<QWidget>("PUDIK_PRESS")->isVisible()) << close;
        EXPECT_FALSE(rig.Find<QWidget>("ZOOMPANEL")->isVisible()) << close;
        EXPECT_FALSE(rig.Find<console::ZoomPanel>("ZOOMPANEL")->ZoomFlag()) << close;
        EXPECT_FALSE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible()) << close;
    }
}

TEST(ManualPanels, TheCrossheadStopsWhicheverPathTakesThePanelOutOfSight) {
    // One row per way of hiding a panel: a label for the trace, the zone that picks the panel, the
    // panel's name, and the action that hides it.
    struct Case {
        const char* path;
        int zoneCode;
        const char* panel;
        std::function<void(ConsoleRig&)> hide;
    };
    const Case cases[] = {
        {"its close button", 68, "PUDIK", [](ConsoleRig& r) { r.Click("DecoExit"); }},
        {"the menu button again", 68, "PUDIK", [](ConsoleRig& r) { r.Click("MENU_PUDIK"); }},
        {"the menu button again", 67, "PUDIK_PRESS",
         [](ConsoleRig& r) { r.Click("MegaButton53"); }},
        {"the service key", 68, "PUDIK",
         [](ConsoleRig& r) { r.Find<QAction>("Action1")->trigger(); }},
        {"a zone change", 68, "PUDIK", [](ConsoleRig& r) { r.window->Command(67); }},
        {"a zone change", 67, "PUDIK_PRESS", [](ConsoleRig& r) { r.window->Command(68); }},
        {"a screen change", 67, "PUDIK_PRESS", [](ConsoleRig& r) { r.window->Command(80); }},
    };
    for (const Case& c : cases) {
        // The scoped trace labels every failure below with the hiding path and the panel.
        SCOPED_TRACE(std::string(c.path) + ", " + c.panel);
        ConsoleRig rig;
        Ready(rig);
        rig.window->Command(c.zoneCode);
        rig.Click("MENU_PUDIK");
        auto* panel = rig.Find<QWidget>(c.panel);
        ASSERT_TRUE(panel->isVisible());
        // A jog is started first, up on the tension panel or down on the compression panel, so
        // there is a move for the hide to stop.
        rig.Click(c.zoneCode == 68 ? "CONT_UP" : "CONT_DOWN1");
        rig.unit->ClearLog();
        rig.ClearTraces();
        c.hide(rig);
        EXPECT_FALSE(panel->isVisible());
        // Exactly one stop, both on the unit and among the dispatched codes. A path such as a zone
        // change, which touches both panels, must not send it twice.
        EXPECT_EQ(rig.unit->Count("MoveStop"), 1);
        EXPECT_EQ(std::count(rig.dispatched.begin(), rig.dispatched.end(), 21), 1);
    }
}

TEST(ManualPanels, NumbersAreTypedOnTheOnScreenKeyboard) {
    for (const char* field : {"MaskEdit1", "MaskEdit5"}) {
        ConsoleRig rig;
        rig.Setting("7", kKeyboardSetting, 1);
        Ready(rig);
        rig.window->Command(67);
        rig.Click("MENU_PUDIK");
        rig.Click("PressHold");
        // After PressHold the keyboard starts hidden. That makes its appearance below the effect
        // of clicking the field.
        ASSERT_FALSE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
        QTest::mouseClick(rig.Find<QLineEdit>(field), Qt::LeftButton);
        EXPECT_TRUE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible()) << field;
        // The clicked field also keeps the focus, so the keyboard's keys go into it.
        EXPECT_TRUE(rig.Find<QLineEdit>(field)->hasFocus()) << field;
    }
}

TEST(ManualPanels, CompressionSetPointGoesToTheChannelItShowsAndReachesTheUnit) {
    ConsoleRig rig;
    Ready(rig);
    C_Work& w = *rig.window->Work();
    // A full scale of 200 bounds what the set point may be; 250 below is refused for that reason.
    w.Channel(4).fullScale = 200.0;
    // Channel 1 is given a value to show that the compression panel writes channel 4 and leaves
    // channel 1 alone.
    w.Channel(1).setPoint = 7.0;
    rig.window->Command(67);
    rig.Click("MENU_PUDIK");
    rig.unit->ClearLog();
    auto* edit = rig.Find<QLineEdit>("MaskEdit1");
    edit->setText("50");
    rig.Click("MegaButton8");
    // Kept as typed; the unit's sign for the zone is the link's.
    EXPECT_EQ(w.Channel(4).setPoint, 50.0);
    EXPECT_EQ(w.Channel(1).setPoint, 7.0);
    // Exactly one call reaches the fake unit. The sign the real unit holds for this zone is
    // checked in the CompressionSign test, where the register image shows -50.
    EXPECT_EQ(rig.unit->calls, (std::vector<Call>{{"SetValue", {3, 15}}}));
    EXPECT_TRUE(Text(rig, "PressMessage").isEmpty());
    // Shown again as typed, and taken again as shown.
    rig.Click("DecoExit");
    rig.Click("MENU_PUDIK");
    // The set point of 50 is shown back as "50,0", formatted with the comma separator, and the
    // next line shows that this text is accepted again.
    EXPECT_EQ(edit->text(), "50,0");
    rig.Click("MegaButton8");
    EXPECT_TRUE(Text(rig, "PressMessage").isEmpty());
    EXPECT_EQ(w.Channel(4).setPoint, 50.0);

    // Each entry is refused: "abc" is not a number, 250 is above the full scale of 200, -5 is
    // negative, and the empty field has no value. None of them reaches the unit or changes the
    // stored 50, and each leaves a message on the panel.
    for (const char* typed : {"abc", "250", "-5", ""}) {
        rig.unit->ClearLog();
        edit->setText(typed);
        rig.Click("MegaButton8");
        EXPECT_TRUE(rig.unit->calls.empty()) << typed;
        EXPECT_EQ(w.Channel(4).setPoint, 50.0) << typed;
        EXPECT_FALSE(Text(rig, "PressMessage").isEmpty()) << typed;
    }
    SavePicture(rig.Find<QWidget>("PUDIK_PRESS"), "manual_pudik_press_refused.png");
}

// Without a unit, or with one that does not answer, the panel says so and
// the set-point stays as it was; the hidden displacement field writes nothing.
TEST(ManualPanels, SetPointTheUnitCannotTakeIsRefusedOnThePanel) {
    // Each row gives a way the unit is unavailable: whether it connects, whether it answers, and
    // the panel text expected.
    for (const testsupport::UnitUnavailable& c : testsupport::kUnitUnavailable) {
        ConsoleRig rig(c.connects);
        Ready(rig);
        // Without a connection the window may open a message at start-up; it is dismissed so it
        // does not stand over the panel.
        if (rig.Find<QWidget>("Messager")->isVisible()) rig.Click("Butt_OK");
        rig.unit->answering = c.answers;
        C_Work& w = *rig.window->Work();
        w.Channel(4).fullScale = 200.0;
        w.Channel(4).setPoint = 10.0;
        rig.window->Command(67);
        rig.Click("MENU_PUDIK");
        rig.unit->ClearLog();
        rig.Find<QLineEdit>("MaskEdit1")->setText("50");
        rig.Click("MegaButton8");
        EXPECT_EQ(Text(rig, "PressMessage").toStdString(), c.says);
        EXPECT_TRUE(rig.Find<QWidget>("PUDIK_PRESS")->isVisible());
        // The refused write leaves the earlier set point of 10, and the panel stays open to show
        // why.
        EXPECT_EQ(w.Channel(4).setPoint, 10.0) << c.says;
    }
    ConsoleRig rig;
    Ready(rig);
    C_Work& w = *rig.window->Work();
    rig.window->Command(67);
    rig.Click("MENU_PUDIK");
    rig.unit->ClearLog();
    auto* hidden = rig.Find<QLineEdit>("MaskEdit2");
    hidden->setText("30");
    // The hidden field is driven by emitting returnPressed and by calling its button's OnClick
    // directly, since the field is not visible. Neither path may write channel 5 or call the unit.
    emit hidden->returnPressed();
    rig.Find<TMegaButton>("MegaButton52")->OnClick(rig.Find<TMegaButton>("MegaButton52"));
    EXPECT_EQ(w.Channel(5).setPoint, 0.0);
    EXPECT_TRUE(rig.unit->calls.empty());
}

TEST(ManualPanels, RateReadoutsShowTheDisplacementRate) {
    ConsoleRig rig;
    Ready(rig);
    // Channel 2's rate of 1.234 is formatted by the Timer1 tick with two decimals and a comma,
    // giving "1,23". The compression panel's readout shows the same rate negated.
    rig.window->Work()->Channel(2).rate = 1.234;
    rig.window->Timer1Timer();
    EXPECT_EQ(Text(rig, "SPEED_PUD"), "1,23 мм/мин");
    EXPECT_EQ(Text(rig, "SPEED_PUD1"), "-1,23 мм/мин");
}

TEST(ManualPanels, ZeroHoldStartsAndStopsTheUnitsProgram) {
    ConsoleRig rig;
    Ready(rig);
    // The button toggles. The first click sends one SetValue and the second sends another with a
    // different code, and their order in the log is fixed.
    rig.Click("ZEROAUTO");
    rig.Click("ZEROAUTO");
    EXPECT_EQ(rig.unit->calls, (std::vector<Call>{{"SetValue", {0, 30}}, {"SetValue", {0, 22}}}));
}

TEST(ManualPanels, ZeroHoldWithoutAUnitThatAnswersStaysUpAndSaysWhy) {
    for (const testsupport::UnitUnavailable& c : testsupport::kUnitUnavailable) {
        SCOPED_TRACE(c.says);
        ConsoleRig rig(c.connects);
        Ready(rig);
        if (rig.Find<QWidget>("Messager")->isVisible()) rig.Click("Butt_OK");
        rig.unit->answering = c.answers;
        rig.unit->ClearLog();
        rig.Click("ZEROAUTO");
        // When the unit cannot take the command, the button pops back up, nothing is sent, and the
        // message joins a fixed prefix to the row's reason.
        EXPECT_FALSE(rig.Find<TMegaButton>("ZEROAUTO")->Down);
        EXPECT_TRUE(rig.unit->calls.empty());
        EXPECT_EQ(rig.window->MessageText(),
                  std::string("ПОДДЕРЖАНИЕ НУЛЯ НЕ ВКЛЮЧЕНО: ") + c.says);
    }
}

TEST(ManualPanels, ANewTestReleasesTheZeroHoldOnTheUnitAndItsButtonComesUp) {
    ConsoleRig rig;
    Ready(rig);
    rig.Click("ZEROAUTO");
    ASSERT_TRUE(rig.Find<TMegaButton>("ZEROAUTO")->Down);
    rig.unit->ClearLog();
    // Command 32 starts a new test. It must release the hold exactly once and raise the button.
    rig.window->Command(32);
    EXPECT_FALSE(rig.Find<TMegaButton>("ZEROAUTO")->Down);
    EXPECT_EQ(std::count(rig.unit->calls.begin(), rig.unit->calls.end(), Call{"SetValue", {0, 22}}),
              1);
}

// ---------------------------------------------------------------- hydraulic station

// The unit's pauses, kept short and unrecorded: the engine thread idles
// through them while the window's thread reads.
class ShortSleeper final : public platform::Sleeper {
public:
    // Every pause lasts 1 ms whatever length is asked, so the unit's waits keep the test fast and
    // leave no record.
    void SleepMs(int) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

// The real unit over a fake serial link, so the station's input word, oil
// and ambient temperatures come from the unit's register image.
class StationRig {
public:
    // A comma decimal separator, so the temperatures format as "65,0 °C", the form the tests
    // expect.
    StationRig() { platform::SetDecimalSeparator(','); }

    void Start() {
        console::ConsoleDeps deps;
        deps.programFolder = folder.path();
        deps.clock = &clock;
        deps.random = &random;
        deps.messages = &fileErrors;
        // The window owns the unit through the returned pointer; the raw pointer kept here is
        // valid only while the window lives. The sleeper, sinks and link factory the unit is built
        // with are declared before the window, so they are destroyed after it.
        deps.makeUnit = [this](const console::UnitWiring& w) {
            auto u = std::make_unique<DEVICE_QUELM>(
                UnitDeps{sleeper, w.samples, unitMessages, links, w.status, w.testZone});
            unit = u.get();
            return std::unique_ptr<C_Connect>(std::move(u));
        };
        window = std::make_unique<TFBase>(std::move(deps));
        window->resize(1390, 755);
        window->show();
        // Waits up to 5000 ms for the window's start-up to finish against the scripted link.
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->Started(); }, 5000));
        // Both timers and the station's polling are stopped, so reads happen only when a test
        // calls a tick itself.
        for (QTimer* t :
             {window->findChild<QTimer*>("Timer1"), window->Station().findChild<QTimer*>("Timer3")})
            t->stop();
        window->Station().StopPolling();
        // The rest depends on the unit having connected over the fake link.
        ASSERT_TRUE(window->Work()->Connected());
    }

    // What the unit answers next: the live block's oil temperature (its
    // seventh float), the ambient temperature and the input word.
    void Answer(float oil, float ambient, std::uint16_t word) {
        // The live block is eight floats with the oil temperature at index 6. The input word is
        // split low byte first, so 0x8004 becomes {0x04, 0x80, 0, 0}.
        std::vector<float> live(8, 0.0f);
        live[6] = oil;
        script.ReplyFloats(1, live);
        script.ReplyFloats(11, {ambient});
        script.replies[41] = {static_cast<std::uint8_t>(word & 0xFF),
                              static_cast<std::uint8_t>(word >> 8), 0, 0};
        // The live read brings the oil temperature into the image.
        window->Timer5Timer();
    }

    // The window's label with this object name.
    QLabel* Label(const char* name) const { return window->findChild<QLabel*>(name); }

    testsupport::TempFolder folder;
    testsupport::FakeClock clock;
    testsupport::ScriptedRandom random;
    testsupport::RecordingSink fileErrors;
    testsupport::RecordingSink unitMessages;
    testsupport::EventLog log;
    ShortSleeper sleeper;
    testsupport::FakeUnitScript script;
    testsupport::FakeLinkFactory links{log, script};
    DEVICE_QUELM* unit = nullptr;
    std::unique_ptr<TFBase> window;
};

// The two rows sit on either side of the limit, 65.0 and 64.9, so the oil warning is seen to start
// at the limit itself.
TEST(HydraulicStation, OilAtTheLimitTurnsRedAndWarnsJustBelowNeither) {
    struct Case {
        float oil;
        const char* text;
        bool hot;
    };
    // 65.0 is the limit, so that row is red and warns. 64.9, just below it, is green with no
    // message.
    const Case cases[] = {{65.0f, "65,0 °C", true}, {64.9f, "64,9 °C", false}};
    for (const Case& c : cases) {
        StationRig rig;
        rig.Start();
        // The station panel is opened first, because the tick reads the station only while the
        // panel shows.
        QTest::mouseClick(rig.window->findChild<TMegaButton*>("MegaButton45"), Qt::LeftButton);
        rig.Answer(c.oil, 23.5f, 0);
        // Answer has put the oil in the image through the live read. This tick reads the ambient
        // temperature and the input word, and it formats and colours the labels.
        rig.window->Station().Manual().Timer3Timer();
        EXPECT_EQ(rig.Label("TTEMP1")->text(), c.text);
        EXPECT_EQ(Reddish(TextColour(rig.Label("TTEMP1"))), c.hot) << c.oil;
        EXPECT_EQ(Greenish(TextColour(rig.Label("TTEMP1"))), !c.hot) << c.oil;
        EXPECT_EQ(rig.Label("TTEMP")->text(), "23,5 °C");
        EXPECT_EQ(rig.window->MessageText(),
                  c.hot ? "ВНИМАНИЕ!!! Превышен допустимый предел температуры масла!" : "")
            << c.oil;
    }
}

TEST(HydraulicStation, LevelAndFilterBitsShowTheirState) {
    struct Case {
        std::uint16_t word;
        const char* level;
        const char* filter;
    };
    // Level on input 3 (bit 2), filter on input 16 (bit 15).
    const Case cases[] = {{0x0000, "НОРМА", "НОРМА"},
                          {0x0004, "НИЗКИЙ", "НОРМА"},
                          {0x8000, "НОРМА", "ЗАГРЯЗНЕН"},
                          {0xFFFB, "НОРМА", "ЗАГРЯЗНЕН"},
                          {0x8004, "НИЗКИЙ", "ЗАГРЯЗНЕН"}};
    StationRig rig;
    rig.Start();
    // Inputs are numbered from 1. Input 3 is bit 2, mask 0x0004, and input 16 is bit 15, mask
    // 0x8000. The word 0xFFFB has every bit set except bit 2, so only the wired bits count.
    rig.window->Work()->Config().iLevel = 3;
    rig.window->Work()->Config().iFiltr = 16;
    QTest::mouseClick(rig.window->findChild<TMegaButton*>("MegaButton45"), Qt::LeftButton);
    for (const Case& c : cases) {
        rig.Answer(40.0f, 20.0f, c.word);
        rig.window->Station().Manual().Timer3Timer();
        QLabel* level = rig.Label("TMASLO");
        QLabel* filter = rig.Label("TFILTR");
        EXPECT_EQ(level->text(), c.level) << c.word;
        EXPECT_EQ(filter->text(), c.filter) << c.word;
        for (QLabel* l : {level, filter}) {
            const bool good = l->text() == "НОРМА";
            EXPECT_EQ(Greenish(TextColour(l)), good) << c.word;
            EXPECT_EQ(Reddish(TextColour(l)), !good) << c.word;
            // Good states are drawn in 22 point and bad ones in 16 point, so the font size follows
            // the state as well as the colour.
            EXPECT_EQ(l->font().pointSize(), good ? 22 : 16) << c.word;
        }
    }
    SavePicture(rig.window->findChild<QWidget*>("PanelIZNOS"), "manual_station_panel.png");
    // An input that is not wired claims nothing.
    rig.window->Work()->Config().iLevel = 0;
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.Label("TMASLO")->text(), "—");
}

TEST(HydraulicStation, RunningTimeGrowsOnlyWhileThePumpRuns) {
    ConsoleRig rig;
    Ready(rig);
    C_Config& c = rig.window->Work()->Config();
    // iWORK counts seconds, and each tick with the pump running adds 10. Three ticks take 7170 to
    // 7200, which NORMA shows as whole hours: 7200 / 3600 = "2 ч".
    c.iWORK = 7170;
    rig.Click("MegaButton45");
    rig.Click("CONT_ON");
    for (int i = 0; i < 3; ++i)
        rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(c.iWORK, 7200);
    EXPECT_EQ(Text(rig, "NORMA"), "2 ч");
    // The second click switches the pump off, so the next tick adds nothing.
    rig.Click("CONT_ON");
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(c.iWORK, 7200);
}

TEST(HydraulicStation, TickReadsTheStationOnlyWhileItsPanelShows) {
    ConsoleRig rig;
    Ready(rig);
    // With the panel hidden, the tick still makes one read; the hot-oil warning test shows that
    // this read is the oil temperature. With the panel open, the tick makes three reads, in this
    // order.
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.unit->calls, (std::vector<Call>{{"GetValue", {12}}}));
    rig.Click("MegaButton45");
    rig.unit->ClearLog();
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.unit->calls,
              (std::vector<Call>{{"GetValue", {26}}, {"GetValue", {11}}, {"GetValue", {12}}}));
}

TEST(HydraulicStation, StartUpRunsTheTickEveryTenSeconds) {
    ConsoleRig rig;
    // Start without Ready, so the station's timer is left as start-up set it.
    rig.Start();
    EXPECT_TRUE(rig.window->Station().findChild<QTimer*>("Timer3")->isActive());
    EXPECT_EQ(rig.window->Station().findChild<QTimer*>("Timer3")->interval(), 10000);
}

TEST(HydraulicStation, MenuShowsThePanelCentredAndItsTitleHidesIt) {
    ConsoleRig rig;
    Ready(rig);
    auto* panel = rig.Find<QWidget>("PanelIZNOS");
    rig.Click("MegaButton45");
    ASSERT_TRUE(panel->isVisible());
    // Centred means the same margin on each side, computed with integer division.
    const QPoint centred((rig.window->width() - panel->width()) / 2,
                         (rig.window->height() - panel->height()) / 2);
    EXPECT_EQ(panel->pos(), centred);
    // Dragged by its title it stays.
    auto* title = rig.Find<QWidget>("TEMPT");
    const QPoint grip = title->rect().center();
    QTest::mousePress(title, Qt::LeftButton, {}, grip);
    // The move is built by hand so that it carries the held left button. The title treats the
    // press and move as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 30)),
                     QPointF(title->mapToGlobal(grip + QPoint(40, 30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // The release at the first point ends the drag without hiding the panel, which stays 40 by 30
    // pixels off centre.
    QTest::mouseRelease(title, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), centred + QPoint(40, 30));
    // A click on it hides it.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_FALSE(panel->isVisible());
    // The menu button toggles: the first click shows the panel and the second hides it again.
    rig.Click("MegaButton45");
    rig.Click("MegaButton45");
    EXPECT_FALSE(panel->isVisible());
}

TEST(HydraulicStation, CloseButtonHidesThePanel) {
    ConsoleRig rig;
    Ready(rig);
    auto* panel = rig.Find<QWidget>("PanelIZNOS");
    rig.Click("MegaButton45");
    ASSERT_TRUE(panel->isVisible());
    auto* close = rig.Find<QWidget>("IZNOS_EXIT");
    EXPECT_TRUE(close->isVisible());
    // The close button sits wholly inside the panel, so it can be reached wherever the panel is
    // placed.
    EXPECT_TRUE(panel->rect().contains(QRect(close->mapTo(panel, QPoint(0, 0)), close->size())));
    rig.Click("IZNOS_EXIT");
    EXPECT_FALSE(panel->isVisible());
    rig.Click("MegaButton45");
    EXPECT_TRUE(panel->isVisible());
}

// A warning every 10 s while the oil stays hot: one copy, never over a
// question, and the stop button in reach while a test runs.
TEST(HydraulicStation, RepeatedWarningNeitherStacksNorTakesTheStopButton) {
    ConsoleRig rig;
    Ready(rig);
    // An oil value of 70 is above the 65 limit, so every tick warns. Command 1 starts a test,
    // which gives the stop button a purpose.
    rig.unit->values[12] = 70.0;
    rig.window->Command(1);
    rig.window->Station().Manual().Timer3Timer();
    const std::string warning = "ВНИМАНИЕ!!! Превышен допустимый предел температуры масла!";
    EXPECT_EQ(rig.window->MessageText(), warning);
    auto* stop = rig.Find<TMegaButton>("BUT_STOP");
    const QPoint messagerAt = rig.Find<QWidget>("Messager")->pos();
    // More ticks with the warning still up must neither add a copy nor move the message.
    rig.window->Station().Manual().Timer3Timer();
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.Find<QWidget>("Messager")->pos(), messagerAt);
    EXPECT_TRUE(stop->isEnabled());
    // Nor does the message cover it.
    const QRect stopArea(stop->mapTo(rig.window.get(), QPoint(0, 0)), stop->size());
    EXPECT_FALSE(rig.Find<QWidget>("Messager")->geometry().intersects(stopArea));
    SavePicture(rig.window.get(), "manual_oil_warning_during_test.png");
    // While the message is up the screens behind it are disabled; answering it enables them again.
    EXPECT_FALSE(rig.Find<QWidget>("Mirandex")->isEnabled());
    // Answered, the screens come back whole.
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.Find<QWidget>("Mirandex")->isEnabled());
    // A question waits for its answer; the warning comes a tick later.
    rig.window->FormCloseClick();
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.window->MessageText(), "Закрыть программу?");
    EXPECT_FALSE(rig.Find<QWidget>("Butt_OK")->isVisible());
    // Answering no keeps the program running. The next tick then brings the warning back.
    rig.Click("Butt_NO");
    EXPECT_FALSE(rig.ended);
    rig.window->Station().Manual().Timer3Timer();
    EXPECT_EQ(rig.window->MessageText(), warning);
    rig.ClearTraces();
    // The stop button still works: its code, 2, goes first, and the test ends in the finished
    // state.
    rig.Click("BUT_STOP");
    ASSERT_FALSE(rig.dispatched.empty());
    EXPECT_EQ(rig.dispatched.front(), 2);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kFinished);
}

// The same typed compression set-point reaches the unit's register image
// as the same bytes by every path, and what a path shows is taken back.
TEST(CompressionSign, EveryPathPutsTheSameSetPointInTheUnit) {
    // Two ways to type the compression set point: the press panel's field, and the numeric entry
    // opened from a readout row.
    enum class Path { PressPanel, NumericEntry };
    for (Path path : {Path::PressPanel, Path::NumericEntry}) {
        StationRig rig;
        rig.Start();
        TFBase& win = *rig.window;
        win.Work()->Channel(4).fullScale = 200.0;
        win.Command(67);
        // Reads set point 1 as a float from the real unit's register image, so it shows the value
        // after the unit's sign is applied.
        auto setPoint1 = [&rig] {
            return rig.unit->Image().GetFloat(RegisterImage::kSetpoints, RegisterImage::kSetpoint1);
        };
        // Each path types the text and confirms it, then returns the path's message or hint text;
        // an empty result means the value was taken.
        auto type = [&](const char* text) {
            if (path == Path::PressPanel) {
                auto* edit = win.findChild<QLineEdit*>("MaskEdit1");
                edit->setText(text);
                QTest::mouseClick(win.findChild<TMegaButton*>("MegaButton8"), Qt::LeftButton);
                return win.findChild<QLabel*>("PressMessage")->text();
            }
            auto* edit = win.findChild<QLineEdit*>("SPEED_EDIT");
            edit->setText(text);
            QTest::mouseClick(win.findChild<TMegaButton*>("SPEED_OK"), Qt::LeftButton);
            return win.findChild<QLabel*>("SPEED_HINT")->text();
        };
        auto open = [&] {
            if (path == Path::PressPanel) {
                // The menu button toggles, so it is clicked only when the panel is hidden. This
                // keeps open() from shutting a panel already showing.
                if (win.findChild<QWidget*>("PUDIK_PRESS")->isHidden())
                    QTest::mouseClick(win.findChild<TMegaButton*>("MENU_PUDIK"), Qt::LeftButton);
                return win.findChild<QLineEdit*>("MaskEdit1")->text();
            }
            QTest::mouseClick(win.findChild<TMegaButton*>("INDICMODE2"), Qt::LeftButton);
            // The numeric entry opens from the first clickable row of the readout, after
            // INDICMODE2 has switched the readout's mode.
            auto* row = win.findChild<TMegaDatchik*>("MegaDatchik1")->findChild<QWidget*>("click0");
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            return win.findChild<QLineEdit*>("SPEED_EDIT")->text();
        };
        const int p = static_cast<int>(path);
        open();
        EXPECT_TRUE(type("50").isEmpty()) << p;
        // The unit works the compression zone negative.
        EXPECT_EQ(setPoint1(), -50.0f) << p;
        EXPECT_EQ(win.Work()->Channel(4).setPoint, 50.0) << p;
        // A zone change writes it again, the same.
        win.Command(68);
        win.Command(67);
        EXPECT_EQ(setPoint1(), -50.0f) << p;
        // What the path shows is the value typed, and it is taken back.
        const QString shown = open();
        EXPECT_EQ(station::entry::ParseNumber(shown.toStdString()), 50.0) << p;
        EXPECT_TRUE(type(shown.toUtf8().constData()).isEmpty()) << p;
        EXPECT_EQ(setPoint1(), -50.0f) << p;
    }
}

// The hold program's limits are forces of the zone too: the same typed
// limits reach the unit with the zone's sign, the speed and time as typed.
TEST(CompressionSign, HoldLimitsTakeTheZonesSign) {
    struct Case {
        int zoneCode;
        float upper, lower;
    };
    // The tension zone, 68, keeps the typed limits. Compression, 67, stores both as negative.
    const Case cases[] = {{68, 50.0f, 2.0f}, {67, -50.0f, -2.0f}};
    for (const Case& c : cases) {
        StationRig rig;
        rig.Start();
        TFBase& win = *rig.window;
        // Both force channels get a full scale of 500, so limits of 50 and 2 are in range in
        // either zone.
        for (int k : {1, 4})
            win.Work()->Channel(k).fullScale = 500.0;
        win.Command(c.zoneCode);
        QTest::mouseClick(win.findChild<TMegaButton*>("MegaButton61"), Qt::LeftButton);
        win.findChild<QLineEdit*>("MaskEdit3")->setText("50");
        win.findChild<QLineEdit*>("MaskEdit4")->setText("2");
        QTest::mouseClick(win.findChild<TMegaButton*>("MegaButton60"), Qt::LeftButton);
        EXPECT_TRUE(win.findChild<QLabel*>("HoldMessage")->text().isEmpty());
        const RegisterImage& image = rig.unit->Image();
        EXPECT_EQ(image.GetFloat(RegisterImage::kCycleProgram, RegisterImage::kCycleUpper),
                  c.upper);
        EXPECT_EQ(image.GetFloat(RegisterImage::kCycleProgram, RegisterImage::kCycleLower),
                  c.lower);
        // Speed and hold time are not typed here. Their expected 20 and 15 are the values the
        // panel shows when it opens, stored unsigned.
        EXPECT_EQ(image.GetFloat(RegisterImage::kCycleProgram, RegisterImage::kCycleSpeed), 20.0f);
        EXPECT_EQ(image.GetFloat(RegisterImage::kCycleProgram, RegisterImage::kCycleHold), 15.0f);
    }
}

// ---------------------------------------------------------------- hold program

std::array<std::uint8_t, 48> CycleBlock(const testsupport::FakeUnit& unit) {
    // The block's bytes are copied into a zeroed 48-byte array, so a comparison with the expected
    // array covers trailing zeros too.
    std::array<std::uint8_t, 48> bytes{};
    const auto block = unit.image.Bytes(RegisterImage::kCycleProgram);
    std::copy(block.begin(), block.end(), bytes.begin());
    return bytes;
}

// Writes the value's raw bytes at the offset in host byte order; this matches the unit's order
// only on a little-endian host.
template <class T>
void Put(std::array<std::uint8_t, 48>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(HoldProgram, ReachedFromTheCompressionPanelAndSentWithCode20) {
    ConsoleRig rig;
    Ready(rig);
    rig.window->Command(67);
    rig.Click("MENU_PUDIK");
    rig.Click("PressHold");
    auto* panel = rig.Find<QWidget>("Panel19");
    ASSERT_TRUE(panel->isVisible());
    // The hold panel opens centred in the window, the same rule as the station panel.
    EXPECT_EQ(panel->pos(), QPoint((rig.window->width() - panel->width()) / 2,
                                   (rig.window->height() - panel->height()) / 2));
    // Compression holds on the bending device's force channel.
    rig.window->Work()->Channel(4).fullScale = 500.0;
    rig.unit->ClearLog();
    // Repetitions typed as "2,7" are stored as 2, so the fraction is dropped rather than rounded.
    rig.Find<QLineEdit>("MaskEdit6")->setText("2,7");
    rig.Click("MegaButton60");

    // Little-endian on the unit as here.
    std::array<std::uint8_t, 48> expected{};
    Put(expected, 0, 20.0f);   // speed, kN/s
    Put(expected, 4, 100.0f);  // upper limit
    Put(expected, 8, 1.0f);    // lower limit
    Put(expected, 12, 15.0f);  // hold time, s
    Put(expected, 16, 2);      // repetitions, truncated
    Put(expected, 20, 0);      // cycles done
    expected[24] = 1;          // hold or cycle program
    Put(expected, 26, std::uint16_t{1});
    Put(expected, 28, 0.0f);
    expected[32] = 1;  // flag
    EXPECT_EQ(CycleBlock(*rig.unit), expected);
    // The block is written before the start command, and the two calls must come in that order.
    ASSERT_EQ(rig.unit->calls.size(), 2U);
    EXPECT_EQ(rig.unit->calls[0].name, "SetCycleProgramBlock");
    EXPECT_EQ(rig.unit->calls[1], (Call{"SetValue", {0, 20}}));
    EXPECT_TRUE(Text(rig, "HoldMessage").isEmpty());
    // MegaButton59 closes the hold panel.
    rig.Click("MegaButton59");
    EXPECT_FALSE(panel->isVisible());
}

TEST(HoldProgram, WithoutAUnitOrAnAnswerThePanelSaysSo) {
    for (const testsupport::UnitUnavailable& c : testsupport::kUnitUnavailable) {
        ConsoleRig rig(c.connects);
        Ready(rig);
        if (rig.Find<QWidget>("Messager")->isVisible()) rig.Click("Butt_OK");
        rig.unit->answering = c.answers;
        // The full scale lets the panel's limits pass their checks, so the refusal below comes
        // from the unit alone.
        rig.window->Work()->Channel(1).fullScale = 500.0;
        rig.Click("MegaButton61");
        rig.unit->ClearLog();
        rig.Click("MegaButton60");
        EXPECT_EQ(Text(rig, "HoldMessage").toStdString(), c.says);
        // The panel stays open with the reason, and no start command goes out.
        EXPECT_TRUE(rig.Find<QWidget>("Panel19")->isVisible());
        EXPECT_EQ(rig.unit->Count("SetValue"), 0) << c.says;
    }
}

TEST(HoldProgram, InvalidFieldsSendNothingAndSayWhy) {
    struct Case {
        const char* field;
        const char* text;
        const char* says;
    };
    // Rows run in order on one rig, and each sets one field bad over otherwise valid values. The
    // limits come from the rig: a full scale of 200 refuses 300, protection of 170 refuses 180,
    // and the lower limit of 150 is refused for being above the panel's upper limit of 100.
    const Case cases[] = {
        {"MaskEdit7", "abc", "Скорость, кН/c: не число"},
        {"MaskEdit7", "0", "Скорость, кН/c: должна быть больше 0"},
        {"MaskEdit7", "-5", "Скорость, кН/c: должна быть больше 0"},
        {"MaskEdit7", "5000", "Скорость, кН/c: больше предела скорости 300,00 кН/c"},
        {"MaskEdit3", "", "Макс. порог, кН: не число"},
        {"MaskEdit4", "150", "Мин. порог, кН: больше макс. порога"},
        {"MaskEdit3", "300", "Макс. порог, кН: больше предела канала 200,00 кН"},
        {"MaskEdit3", "180", "Макс. порог, кН: больше защиты 170,00 кН"},
        {"MaskEdit3", "-100", "Макс. порог, кН: должен быть больше 0"},
        {"MaskEdit4", "-5", "Мин. порог, кН: меньше 0"},
        {"MaskEdit5", "-1", "Выдержка, сек: должна быть больше 0"},
        {"MaskEdit5", "0", "Выдержка, сек: должна быть больше 0"},
        {"MaskEdit6", "-1", "Кол-во повторений: должно быть не меньше 1"},
        {"MaskEdit6", "0", "Кол-во повторений: должно быть не меньше 1"},
        {"MaskEdit6", "1x", "Кол-во повторений: не число"},
        {"MaskEdit4", "-250", "Мин. порог, кН: меньше 0"}};
    ConsoleRig rig;
    Ready(rig);
    rig.window->Command(68);
    rig.window->Work()->Channel(1).fullScale = 200.0;
    rig.window->Work()->Channel(1).protection = 170.0;
    rig.Click("MegaButton61");
    for (const Case& c : cases) {
        auto* edit = rig.Find<QLineEdit>(c.field);
        const QString before = edit->text();
        edit->setText(QString::fromUtf8(c.text));
        rig.unit->ClearLog();
        rig.Click("MegaButton60");
        EXPECT_TRUE(rig.unit->calls.empty()) << c.field << " " << c.text;
        EXPECT_EQ(Text(rig, "HoldMessage").toStdString(), c.says) << c.field << " " << c.text;
        if (std::string(c.text) == "5000")
            SavePicture(rig.Find<QWidget>("Panel19"), "manual_hold_panel_refused.png");
        // The field is restored before the next row, so each message comes from that row's field
        // alone.
        edit->setText(before);
    }
    // Put right, it goes.
    rig.unit->ClearLog();
    // With every field back to its starting text, the send goes through with one start command.
    rig.Click("MegaButton60");
    EXPECT_EQ(rig.unit->Count("SetValue"), 1);
    EXPECT_TRUE(Text(rig, "HoldMessage").isEmpty());
}

// In compression the bending device's force channel sets the limits: its
// speed limit and the protection its readout shows.
TEST(HoldProgram, CompressionChecksTheBendingForceChannel) {
    ConsoleRig rig;
    Ready(rig);
    rig.window->Command(67);
    // In compression the limits come from channel 4. Its protection of 80 refuses the panel's
    // upper limit of 100, and its speed limit of 50 refuses 60.
    C_Kanal& force = rig.window->Work()->Channel(4);
    force.fullScale = 500.0;
    force.auxProtection = 80.0;
    force.speedLimit = 50.0;
    rig.Click("MegaButton61");
    rig.unit->ClearLog();
    rig.Click("MegaButton60");
    EXPECT_EQ(Text(rig, "HoldMessage").toStdString(), "Макс. порог, кН: больше защиты 80,00 кН");
    rig.Find<QLineEdit>("MaskEdit3")->setText("70");
    rig.Find<QLineEdit>("MaskEdit7")->setText("60");
    rig.Click("MegaButton60");
    EXPECT_EQ(Text(rig, "HoldMessage").toStdString(),
              "Скорость, кН/c: больше предела скорости 50,00 кН/c");
    EXPECT_TRUE(rig.unit->calls.empty());
    // A speed equal to the limit, 50, is accepted, so the speed check is inclusive.
    rig.Find<QLineEdit>("MaskEdit7")->setText("50");
    rig.Click("MegaButton60");
    EXPECT_TRUE(Text(rig, "HoldMessage").isEmpty());
    EXPECT_EQ(rig.unit->Count("SetValue"), 1);
}

}  // namespace
