// The entry panels of the real window against a fake unit: the numeric
// entry, the password, the data zoom and the on-screen keyboard as the
// window offers it; and where the window places them.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/numeric_entry_panel.h"
#include "console/panel_entry.h"
#include "console/paramlist.h"
#include "console/zoom_panel.h"
#include "console_rig.h"
#include "controls/megadatchik.h"
#include "controls/symbolfont.h"
#include "controls/tfkeyboard.h"
#include "station/entry_rules.h"
#include "support/test_output.h"

namespace {

using console::Point;
using console::Size;
using testsupport::ConsoleRig;
using Args = std::vector<double>;

// ----- places

TEST(EntryRules, PlacesOfTheNumericEntryAndOfTheKeyboardUnderTheZoomPanel) {
    // The numeric entry is centred on the control bar and placed 30 above its top, then clamped
    // into the window. Case one: x = 4 + (900 - 500) / 2 = 204, y = 560 - 30 = 530. Case two gives
    // -200 and -20, which clamp to 0 and 0. Case three gives 1400 and 670, which clamp to 1390 -
    // 500 = 890 and 755 - 140 = 615.
    struct SpeedCase {
        Point bar;
        Size barSize, panel, window;
        Point expected;
    };
    const SpeedCase speed[] = {
        {{4, 560}, {900, 130}, {500, 140}, {1390, 755}, {204, 530}},
        // Kept inside the window.
        {{-100, 10}, {300, 130}, {500, 140}, {1390, 755}, {0, 0}},
        {{1200, 700}, {900, 130}, {500, 140}, {1390, 755}, {890, 615}},
    };
    for (const SpeedCase& c : speed) {
        EXPECT_EQ(console::entry::SpeedEntryOrigin(c.bar, c.barSize, c.panel, c.window), c.expected)
            << c.bar.x << "," << c.bar.y;
    }

    struct KeyboardCase {
        Point window;
        int windowWidth, panelTop;
        Point screen;
        Size screenSize;
        Point expected;
    };
    // Every keyboard case uses the full 910 by 242 size.
    const Size keyboard{910, 242};
    // The keyboard is centred on the window, 335 below the panel's top. Case three: x = 512 - 455
    // = 57, and y = 219 + 335 = 554 puts the bottom at 796, past 768, so it is lifted to 768 - 242
    // = 526. Case four: x = -300 + 57 = -243 is pushed to 0, and y = 435 fits. Case two has a zero
    // screen size and gets no adjustment.
    const KeyboardCase zoom[] = {
        // As the panel says: centred on the window, 335 below the panel's top.
        {{100, 50}, 1391, 200, {0, 0}, {1920, 1080}, {100 + 695 - 455, 585}},
        {{0, 0}, 1390, 212, {0, 0}, {0, 0}, {240, 547}},
        // Lifted onto a screen that is too short, no more than needed.
        {{0, 0}, 1024, 219, {0, 0}, {1024, 768}, {57, 526}},
        // Pushed back onto a screen it would leave sideways.
        {{-300, 0}, 1024, 100, {0, 0}, {1280, 1024}, {0, 435}},
    };
    for (const KeyboardCase& c : zoom) {
        EXPECT_EQ(console::entry::ZoomKeyboardOrigin(c.window, c.windowWidth, c.panelTop, keyboard,
                                                     c.screen, c.screenSize),
                  c.expected)
            << c.window.x << "," << c.panelTop;
    }
}

// ----- the window

QColor Base(const QWidget* w) {
    // The edit's Base palette colour marks its state in these tests: white when untouched, pink
    // (255, 192, 203) when refused, green (120, 230, 120) when the password is accepted.
    return w->palette().color(QPalette::Base);
}

void Save(QWidget* w, const char* name) {
    // Saves the widget's image to the test output folder so it can be looked at; nothing is
    // asserted on it.
    w->grab().save(QString::fromStdString((testsupport::TestOutputFolder() / name).string()));
}

// keyboardMode: the configuration's "Использовать Вирт. клавиатуру";
// password: its "Пароль", none when not given.
void StartRig(ConsoleRig& rig, int keyboardMode, std::optional<int> password = std::nullopt) {
    // Settings are written before Start. The start-up message is confirmed if shown, and polling
    // is stopped so the unit log holds only what each test causes.
    rig.Setting("7", "Использовать Вирт. клавиатуру", keyboardMode);
    if (password) rig.Setting("7", "Пароль", *password);
    rig.Start();
    if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
    rig.StopPolling();
}

// Shows the set-up screen with the method choice (set-up mode shows the work screen).
void ShowSetupScreen(ConsoleRig& rig) {
    // Set-up mode alone leaves the work screen showing, so page 1 is selected by hand after it.
    rig.window->Command(241);
    rig.Find<QStackedWidget>("BaseTab")->setCurrentIndex(1);
}

class EntryPanels : public ::testing::Test {
protected:
    void Start(int keyboardMode = 1) {
        StartRig(rig, keyboardMode);
        // The on-screen keyboard is a child found by name; the tests below drive its keys
        // directly.
        keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
        ASSERT_NE(keyboard, nullptr);
    }

    // A press on one row of a readout, as a finger gives it.
    void PressRow(const char* readout, int row) {
        // A readout's press areas are its children named click0, click1 and so on, one per row.
        auto* area = rig.Find<TMegaDatchik>(readout)->findChild<QWidget*>(
            QStringLiteral("click%1").arg(row));
        ASSERT_NE(area, nullptr) << readout << row;
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    }

    // A key of the on-screen keyboard.
    void Key(const char* name) {
        auto* b = keyboard->findChild<TMegaButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // Returns the arguments of each SetValue call in the unit log, in order, so a test can compare
    // both what was sent and how many times.
    std::vector<Args> SetValues() const {
        std::vector<Args> out;
        for (const auto& c : rig.unit->calls) {
            if (c.name == "SetValue") out.push_back(c.args);
        }
        return out;
    }

    C_Kanal& Channel(int i) { return rig.window->Work()->Channel(i); }

    ConsoleRig rig;
    TFKeyBoard* keyboard = nullptr;
};

TEST_F(EntryPanels, ProtectionTypedOnTheKeyboardReachesTheUnit) {
    Start();
    // Full scale 500 sets the accepted range to 0..500, and 100 is the value the entry opens with.
    Channel(1).fullScale = 500.0;
    Channel(1).protection = 100.0;
    rig.Click("INDICMODE2");
    rig.unit->ClearLog();

    // Row 1 of the first setpoint readout opens the entry for the protection (target 2). Its value
    // shows as "100,00", using the comma separator the rig sets.
    PressRow("DatchikUstav1", 1);
    auto* panel = rig.Find<QWidget>("SPEED_ENTER");
    auto* edit = rig.Find<QLineEdit>("SPEED_EDIT");
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(rig.Find<console::NumericEntryPanel>("SPEED_ENTER")->EntryTarget(), 2);
    EXPECT_EQ(edit->text().toStdString(), "100,00");
    auto* bar = rig.Find<QWidget>("CONTROLPANEL");
    // The panel sits 30 above the control bar, by the same rule SpeedEntryOrigin shows above.
    EXPECT_EQ(panel->y(), bar->mapTo(rig.window.get(), QPoint(0, 0)).y() - 30);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    Save(rig.window.get(), "entry_numeric_window.png");
    Save(keyboard, "entry_keyboard.png");

    // The three keys type "150". The focus stays in the edit, so the keyboard types without taking
    // the focus.
    for (const char* k : {"K_49", "K_53", "K_48"})
        Key(k);
    EXPECT_EQ(edit->text().toStdString(), "150");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    rig.Click("SPEED_OK");
    EXPECT_EQ(Channel(1).protection, 150.0);
    // One SetValue with {0, 16}, as the next tests confirm: the channel's zero-based index, and 16
    // for a protection.
    EXPECT_EQ(SetValues(), (std::vector<Args>{{0, 16}}));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(keyboard->isVisible());
}

TEST_F(EntryPanels, RefusedValuesStayOnThePanelAndSendNothing) {
    Start();
    Channel(1).fullScale = 500.0;
    Channel(1).protection = 100.0;
    rig.Click("INDICMODE2");
    // "abc" and "150 кН" are not numbers. "500,5" is above the full scale of 500 and "-5" is below
    // 0, so the named range follows fullScale.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "ВВЕДИТЕ ЧИСЛО"},
        {"500,5", "ДОПУСТИМО ОТ 0 ДО 500"},
        {"-5", "ДОПУСТИМО ОТ 0 ДО 500"},
        {"150 кН", "ВВЕДИТЕ ЧИСЛО"},
    };
    auto* panel = rig.Find<QWidget>("SPEED_ENTER");
    auto* edit = rig.Find<QLineEdit>("SPEED_EDIT");
    for (const auto& [typed, refusal] : cases) {
        rig.unit->ClearLog();
        PressRow("DatchikUstav1", 1);
        // Reopening the panel resets the edit to white, so each refusal is checked from a clean
        // field.
        EXPECT_EQ(Base(edit), QColor(Qt::white));
        edit->setText(QString::fromUtf8(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(panel->isHidden()) << typed;
        EXPECT_EQ(rig.Find<QLabel>("SPEED_HINT")->text().toStdString(), refusal);
        // A refusal colours the edit, leaves the protection and the unit untouched, and keeps both
        // the panel and the keyboard up.
        EXPECT_NE(Base(edit), QColor(Qt::white)) << typed;
        EXPECT_EQ(Channel(1).protection, 100.0) << typed;
        EXPECT_TRUE(SetValues().empty()) << typed;
        EXPECT_TRUE(keyboard->isVisible());
    }
    Save(panel, "entry_numeric_refused.png");
    rig.Click("SPEED_CANCEL");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_TRUE(SetValues().empty());
}

// A value the unit cannot take now stays off the channel, and the panel
// says why instead of closing: no unit, a unit that stopped answering.
TEST(EntryUnit, WithoutAUnitOrAnAnswerThePanelSaysSoAndKeepsTheValue) {
    // One case per way a unit can be unavailable: the case's connects flag goes to the rig
    // constructor, and answers sets the fake unit once it is built.
    for (const testsupport::UnitUnavailable& c : testsupport::kUnitUnavailable) {
        ConsoleRig rig(c.connects);
        StartRig(rig, 1);
        rig.unit->answering = c.answers;
        C_Kanal& k = rig.window->Work()->Channel(1);
        k.fullScale = 500.0;
        k.setPoint = 20.0;
        k.protection = 100.0;
        rig.Click("INDICMODE2");
        // Row 0 (setpoint) and row 1 (protection) are both refused, and the channel keeps 20 and
        // 100.
        for (int row : {0, 1}) {
            rig.unit->ClearLog();
            auto* area = rig.Find<TMegaDatchik>("DatchikUstav1")
                             ->findChild<QWidget*>(QStringLiteral("click%1").arg(row));
            QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
            rig.Find<QLineEdit>("SPEED_EDIT")->setText("42");
            rig.Click("SPEED_OK");
            EXPECT_FALSE(rig.Find<QWidget>("SPEED_ENTER")->isHidden()) << c.says << row;
            EXPECT_EQ(rig.Find<QLabel>("SPEED_HINT")->text().toStdString(), c.says);
            EXPECT_EQ(rig.unit->Count("SetValue"), 0) << c.says << row;
            rig.Click("SPEED_CANCEL");
        }
        EXPECT_EQ(k.setPoint, 20.0) << c.says;
        EXPECT_EQ(k.protection, 100.0) << c.says;
    }
}

// The entry writes the channel of the readout it was opened from only while
// that readout shows: a zone change that hides it leaves its channel alone.
TEST(EntryUnit, AReadoutHiddenSinceTheEntryOpenedWritesNothing) {
    // Channel 5's readout shows in zone 67. The entry opens on it (target 10), then zone 68 hides
    // the readout before OK. The value is not written, nothing is sent, and the hint explains why.
    ConsoleRig rig;
    StartRig(rig, 1);
    C_Work& w = *rig.window->Work();
    w.Channel(5).fullScale = 300.0;
    rig.Click("INDICMODE2");
    rig.window->Command(67);
    auto* area = rig.Find<TMegaDatchik>("MegaDatchik2")->findChild<QWidget*>("click0");
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    ASSERT_EQ(rig.Find<console::NumericEntryPanel>("SPEED_ENTER")->EntryTarget(), 10);
    rig.window->Command(68);
    ASSERT_FALSE(rig.Find<QWidget>("MegaDatchik2")->isVisible());
    rig.unit->ClearLog();
    rig.Find<QLineEdit>("SPEED_EDIT")->setText("25");
    rig.Click("SPEED_OK");
    EXPECT_EQ(w.Channel(5).setPoint, 0.0);
    EXPECT_EQ(rig.unit->Count("SetValue"), 0);
    // The hint is non-empty, so the panel reports the refusal instead of closing quietly.
    EXPECT_FALSE(rig.Find<QLabel>("SPEED_HINT")->text().isEmpty());
}

TEST_F(EntryPanels, EachTargetWritesItsFieldAndSendsItsCode) {
    Start();
    // A full scale of 1000 on every channel keeps 42,5 inside the range of each target.
    for (int c : {1, 2, 3, 4, 5})
        Channel(c).fullScale = 1000.0;
    rig.Click("INDICMODE2");
    struct Case {
        int zone;  // 68 tension, 67 compression
        const char* readout;
        int row;
        double* field;
        std::vector<Args> sent;
    };
    // Each target writes its own field and sends {channel index from 0, field code}: 15 for a
    // setpoint, 16 for a protection or the auxiliary protection. The zone code is sent first so
    // the readout pressed is the one showing.
    const Case cases[] = {
        {68, "DatchikUstav1", 0, &Channel(1).setPoint, {{0, 15}}},
        {68, "DatchikUstav2", 1, &Channel(2).protection, {{1, 16}}},
        {68, "DatchikUstav3", 0, &Channel(3).setPoint, {{2, 15}}},
        {67, "MegaDatchik1", 1, &Channel(4).auxProtection, {{3, 16}}},
        {67, "MegaDatchik2", 0, &Channel(5).setPoint, {{4, 15}}},
    };
    // The extensometer's readout shows with the extensometer switched on.
    rig.Find<TMegaButton>("TENZ_ON")->Down = true;
    // The timer tick makes the window pick up the extensometer switch just set.
    rig.window->Timer1Timer();
    for (const Case& c : cases) {
        rig.window->Command(c.zone);
        rig.unit->ClearLog();
        PressRow(c.readout, c.row);
        rig.Find<QLineEdit>("SPEED_EDIT")->setText("42,5");
        rig.Click("SPEED_OK");
        EXPECT_EQ(*c.field, 42.5) << c.readout << c.row;
        EXPECT_EQ(SetValues(), c.sent) << c.readout << c.row;
    }

    // The break percentage is one for both force channels; nothing is sent.
    rig.window->Command(68);
    rig.unit->ClearLog();
    PressRow("DatchikUstav1", 2);
    rig.Find<QLineEdit>("SPEED_EDIT")->setText("35");
    rig.Click("SPEED_OK");
    EXPECT_EQ(Channel(1).breakPercent, 35.0);
    EXPECT_EQ(Channel(4).breakPercent, 35.0);
    EXPECT_TRUE(SetValues().empty());

    // The speed opens with the readout's number and goes to the active channel.
    rig.window->Command(5);
    rig.window->Timer1Timer();
    QWidget* speed = rig.Find<QLabel>("Ind_SPEED");
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->rect().center());
    EXPECT_EQ(rig.Find<console::NumericEntryPanel>("SPEED_ENTER")->EntryTarget(), 0);
    const std::string shown = rig.Find<QLineEdit>("SPEED_EDIT")->text().toStdString();
    EXPECT_EQ(shown + " мм/мин", rig.Find<QLabel>("Ind_SPEED")->text().toStdString());
    rig.unit->ClearLog();
    rig.Find<QLineEdit>("SPEED_EDIT")->setText("12");
    rig.Click("SPEED_OK");
    EXPECT_EQ(Channel(2).speed, 12.0);
    EXPECT_EQ(rig.unit->Count("SetSpeed"), 1);
}

// Case one has a configured password, refuses two wrong entries including an empty one, then
// accepts the right one. Case two has no password key: any typed text is refused and an empty
// entry opens the settings. A wrong entry colours the edit pink, dispatches nothing and stays on
// page 0.
TEST(EntryPassword, WrongStaysPinkRightOneOpensTheSettings) {
    struct Case {
        std::optional<int> configured;  // nothing: no password in the file
        std::vector<std::string> wrong;
        std::string right;
    };
    const Case cases[] = {{470391, {"1234", ""}, "470391"}, {std::nullopt, {"1"}, ""}};
    for (const Case& c : cases) {
        ConsoleRig local;
        StartRig(local, 1, c.configured);
        TFBase& w = *local.window;

        local.Click("MENU_CUSTOM");
        auto* panel = local.Find<QWidget>("PAROLMES");
        auto* edit = local.Find<QLineEdit>("ParolEdit");
        ASSERT_FALSE(panel->isHidden());
        // The panel is centred in the window using integer division.
        EXPECT_EQ(panel->x(), (w.width() - panel->width()) / 2);
        EXPECT_EQ(panel->y(), (w.height() - panel->height()) / 2);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_TRUE(w.findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
        for (const std::string& typed : c.wrong) {
            local.ClearTraces();
            edit->setText(QString::fromStdString(typed));
            local.Click("PASSWORD_OK");
            EXPECT_FALSE(panel->isHidden()) << typed;
            EXPECT_EQ(Base(edit), QColor(255, 192, 203)) << typed;
            EXPECT_TRUE(local.dispatched.empty()) << typed;
            EXPECT_EQ(local.Find<QStackedWidget>("BaseTab")->currentIndex(), 0);
        }
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(c.right));
        // The edit is a password field: it shows one '*' per character typed.
        EXPECT_EQ(edit->displayText(), QString(static_cast<int>(c.right.size()), '*'));
        local.ClearTraces();
        local.unit->ClearLog();
        QTest::keyClick(edit, Qt::Key_Return);
        // Return in the edit accepts like PASSWORD_OK. Only code 18 is dispatched; it switches the
        // pump off once, disables the three mode buttons and turns to page 2.
        EXPECT_EQ(local.dispatched, (std::vector<int>{18}));
        EXPECT_EQ(local.unit->Count("PumpOff"), 1);
        EXPECT_EQ(Base(edit), QColor(120, 230, 120));
        for (const char* mode : {"MODE_INSTAL", "MODE_WORK", "MODE_RESULT"})
            EXPECT_FALSE(local.Find<TMegaButton>(mode)->Enabled) << mode;
        EXPECT_EQ(local.Find<QStackedWidget>("BaseTab")->currentIndex(), 2);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_FALSE(w.findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
        // Acceptance closes the panel and the keyboard and moves the focus out of the edit.
        EXPECT_NE(QApplication::focusWidget(), edit);
    }
}

TEST_F(EntryPanels, PasswordCancelClosesPanelAndKeyboard) {
    Start();
    rig.Click("MENU_CUSTOM");
    rig.Find<QLineEdit>("ParolEdit")->setText("12");
    rig.Click("PASSWORD_OK");
    Save(rig.Find<QWidget>("PAROLMES"), "entry_password_refused.png");
    // The refused field is pink where no text is drawn.
    const QImage field = rig.Find<QLineEdit>("ParolEdit")->grab().toImage();
    // The pixel 8 in from the right edge, halfway down, lies past the typed text, so it shows the
    // field colour alone.
    EXPECT_EQ(QColor(field.pixel(field.width() - 8, field.height() / 2)), QColor(255, 192, 203));
    rig.Click("PASSWORD_CANCEL");
    EXPECT_TRUE(rig.Find<QWidget>("PAROLMES")->isHidden());
    EXPECT_FALSE(keyboard->isVisible());
    // Cancel empties the field, and the next opening starts white, not pink.
    EXPECT_TRUE(rig.Find<QLineEdit>("ParolEdit")->text().isEmpty());
    rig.Click("MENU_CUSTOM");
    EXPECT_EQ(Base(rig.Find<QLineEdit>("ParolEdit")), QColor(Qt::white));
}

class ZoomPanel : public EntryPanels {
protected:
    // Code 243 is sent first. "ГОСТ 1497" is then picked from the method list, and its parameter
    // object is kept for the checks.
    void SetUp() override {
        Start();
        rig.window->Command(243);
        auto* methods = rig.Find<QListWidget>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8("ГОСТ 1497"), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        methods->setCurrentItem(found.first());
        method = rig.window->Work()->Methods().Current();
    }

    int RowOf(const console::ParamList& list, const char* name) const {
        // List rows show captions drawn through SymbolText, so the method's caption for the name
        // is passed through it before comparing. Returns -1 when no row matches.
        const std::string caption = method->GetCaption(name);
        for (int r = 0; r < list.rowCount(); ++r) {
            if (list.item(r, 0)->text() == draw::SymbolText(caption)) return r;
        }
        return -1;
    }

    C_Parametr* method = nullptr;
};

TEST_F(ZoomPanel, CopiesTheListEditsGoStraightToTheMethodAndXClosesIt) {
    rig.Click("PANEL_STARTDATA");
    auto* panel = rig.Find<QWidget>("ZOOMPANEL");
    auto* copy = rig.Find<console::ParamList>("SELECT_DATA");
    auto* list = rig.Find<console::ParamList>("ListStart");
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->x(), (rig.window->width() - panel->width()) / 2);
    // The zoom panel copies ListStart row for row, is centred horizontally, raises its flag and
    // takes the focus.
    EXPECT_TRUE(rig.Find<console::ZoomPanel>("ZOOMPANEL")->ZoomFlag());
    ASSERT_EQ(copy->rowCount(), list->rowCount());
    for (int r = 0; r < list->rowCount(); ++r) {
        EXPECT_EQ(copy->item(r, 0)->text(), list->item(r, 0)->text());
        EXPECT_EQ(copy->ValueAt(r), list->ValueAt(r));
    }
    EXPECT_TRUE(copy->hasFocus());
    // Mode 3: narrow, without its close and drag buttons, under the panel.
    ASSERT_TRUE(keyboard->isVisible());
    // In mode 3 the keyboard is narrow and hides MegaButton6.
    EXPECT_EQ(keyboard->width(), TFKeyBoard::kNarrowWidth);
    EXPECT_TRUE(keyboard->findChild<TMegaButton*>("MegaButton6")->isHidden());
    const QPoint origin = rig.window->mapToGlobal(QPoint(0, 0));
    // On the window: where it lies on its screen.
    const QRect screen =
        QRect(origin, rig.window->size()).intersected(rig.window->screen()->availableGeometry());
    const Point at = console::entry::ZoomKeyboardOrigin(
        {origin.x(), origin.y()}, rig.window->width(), panel->y(),
        {keyboard->width(), keyboard->height()}, {screen.x(), screen.y()},
        {screen.width(), screen.height()});
    EXPECT_EQ(keyboard->pos(), QPoint(at.x, at.y));
    Save(panel, "entry_zoom.png");

    const int row = RowOf(*copy, "fD0");
    ASSERT_GE(row, 0);
    copy->item(row, 1)->setText("12,5");
    // An edit in the copy reaches the method at once, with no OK step.
    EXPECT_DOUBLE_EQ(method->GetFloat("fD0"), 12.5);
    // What the method keeps is what the copy shows.
    copy->item(row, 1)->setText("-7");
    // Whatever the method makes of -7, the copy shows the method's text for it.
    EXPECT_EQ(copy->ValueAt(row), method->GetValueText("fD0"));

    rig.Click("ZoomClose");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_FALSE(rig.Find<console::ZoomPanel>("ZOOMPANEL")->ZoomFlag());
    // After closing, the original list shows the method's value as well.
    EXPECT_EQ(list->ValueAt(RowOf(*list, "fD0")), method->GetValueText("fD0"));
}

TEST_F(ZoomPanel, ResultModeClosesIt) {
    rig.Click("PANEL_DATA");
    ASSERT_FALSE(rig.Find<QWidget>("ZOOMPANEL")->isHidden());
    rig.window->Command(243);
    // Result mode (243) closes the zoom panel, clears its flag and hides the keyboard.
    EXPECT_TRUE(rig.Find<QWidget>("ZOOMPANEL")->isHidden());
    EXPECT_FALSE(rig.Find<console::ZoomPanel>("ZOOMPANEL")->ZoomFlag());
    EXPECT_FALSE(keyboard->isVisible());
}

TEST_F(ZoomPanel, KeyboardTypesIntoTheFocusedCellAndNeverTakesTheFocus) {
    rig.Click("PANEL_DATA");
    auto* copy = rig.Find<console::ParamList>("SELECT_DATA");
    ASSERT_GT(copy->rowCount(), 0);
    copy->setCurrentCell(0, 1);
    // ENGRUS switches the layout, so the next key types "й" into a cell editor that typing opened
    // inside the copy.
    Key("ENGRUS");
    Key("K_081");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(copy->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), QStringLiteral("й"));
    Key("ENGRUS");
    // C_S affects only the next key: the same key then gives "A" and "a".
    Key("C_S");
    Key("K_065");
    Key("K_065");
    EXPECT_EQ(editor->text(), QStringLiteral("йAa"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The keyboard never becomes the active window, so the cell editor keeps the focus.
    EXPECT_NE(QApplication::activeWindow(), keyboard);

    // Asked for again in the configured mode it stays as the zoom panel showed it.
    rig.Click("MegaButton28");
    EXPECT_EQ(keyboard->width(), TFKeyBoard::kNarrowWidth);
    EXPECT_TRUE(keyboard->findChild<TMegaButton*>("MegaButton6")->isHidden());
}

// The row a list edits, in global coordinates.
QRect RowOnScreen(const QTableWidget& list, int row) {
    // The row spans the viewport's width and is mapped to global coordinates, the same space as
    // the top-level keyboard window's geometry.
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    return {list.viewport()->mapToGlobal(QPoint(0, cell.y())),
            QSize(list.viewport()->width(), cell.height())};
}

// The last row shown whole.
int LastShownRow(const QTableWidget& list) {
    // Moves down while the next row's bottom lies inside the viewport, so a list with zero or one
    // row gives 0.
    int last = 0;
    while (last + 1 < list.rowCount() &&
           list.visualRect(list.model()->index(last + 1, 0)).bottom() < list.viewport()->height())
        ++last;
    return last;
}

// The window with the keyboard window drawn where it lies, to look at.
void SaveWithKeyboard(QWidget* window, TFKeyBoard* keyboard, const char* name) {
    QImage shot = window->grab().toImage();
    QPainter p(&shot);
    // The keyboard is a separate window that the window's grab leaves out, so it is drawn at its
    // global position minus the window's global origin.
    p.drawPixmap(keyboard->pos() - window->mapToGlobal(QPoint(0, 0)), keyboard->grab());
    p.end();
    shot.save(QString::fromStdString((testsupport::TestOutputFolder() / name).string()));
}

TEST_F(ZoomPanel, TheKeyboardNeverCoversTheEditedRowAtTheSmallestWindow) {
    // The smallest window size; processEvents lets the resize take effect before any panel is
    // placed.
    rig.window->resize(1032, 755);
    QApplication::processEvents();
    auto expectClear = [this](const QRect& edited, const char* what) {
        ASSERT_TRUE(keyboard->isVisible()) << what;
        EXPECT_FALSE(keyboard->geometry().intersects(edited))
            << what << ": keyboard " << keyboard->y() << ".." << keyboard->geometry().bottom()
            << ", row " << edited.y() << ".." << edited.bottom();
    };

    // The zoom panel's list, from its last row shown up to its first.
    rig.Click("PANEL_STARTDATA");
    auto* copy = rig.Find<console::ParamList>("SELECT_DATA");
    ASSERT_GT(copy->rowCount(), 1);
    // Rows are checked from the last fully shown one up to the first, each made current so the
    // keyboard places itself for it.
    for (int row = LastShownRow(*copy); row >= 0; --row) {
        copy->setCurrentCell(row, 1);
        expectClear(RowOnScreen(*copy, row), "zoom panel");
    }
    SaveWithKeyboard(rig.window.get(), keyboard, "keyboard_zoom_first_row.png");
    rig.Click("ZoomClose");

    // The numeric entry opens just above the control bar, at the bottom.
    QWidget* speed = rig.Find<QLabel>("Ind_SPEED");
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->rect().center());
    auto* edit = rig.Find<QLineEdit>("SPEED_EDIT");
    ASSERT_TRUE(edit->isVisible());
    // The numeric entry's edit, in global coordinates, must be clear of the keyboard as well.
    expectClear(QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()), "numeric entry");
    SaveWithKeyboard(rig.window.get(), keyboard, "keyboard_numeric_entry.png");
    rig.Click("SPEED_CANCEL");

    // The screen's own lists, each row tapped from the bottom up.
    for (const char* name : {"ListPodgotov", "ListStart", "ListFinish"}) {
        auto* list = rig.Find<console::ParamList>(name);
        // Lists that the current screen hides are skipped.
        if (!list->isVisible()) continue;
        // Reached by a tap, not holding the focus from before.
        list->clearFocus();
        for (int row = LastShownRow(*list); row >= 0; --row) {
            const QRect at = list->visualRect(list->model()->index(row, 1));
            // The tap lands in the value column of the row; the current row must follow it before
            // the keyboard is checked.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
            ASSERT_EQ(list->currentRow(), row) << name;
            expectClear(RowOnScreen(*list, row), name);
        }
    }
}

TEST(EntryKeyboard, ButtonsAndListsShowItInTheConfiguredMode) {
    struct Case {
        int setting;
        bool shown;
        int width;
        bool closeButton;
    };
    // Only the low byte of the setting picks the mode: 0x103 acts as mode 3 (narrow, no close
    // button), and 0x100 acts as mode 0 (never shown). Mode 1 shows MegaButton6 and mode 2 does
    // not, both at full width.
    const Case cases[] = {
        {0, false, 0, false},
        {1, true, TFKeyBoard::kWidth, true},
        {2, true, TFKeyBoard::kWidth, false},
        // Only the low byte is the mode.
        {0x103, true, TFKeyBoard::kNarrowWidth, false},
        {0x100, false, 0, false},
    };
    for (const Case& c : cases) {
        ConsoleRig rig;
        StartRig(rig, c.setting);
        TFKeyBoard* keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
        // MENU5 is clicked from set-up mode as it stands; the other two buttons need the set-up
        // screen showing.
        for (const std::string button : {"MENU5", "MegaButton28", "MegaButton7"}) {
            keyboard->hide();
            rig.window->Command(241);
            if (button != "MENU5") ShowSetupScreen(rig);
            rig.Click(button.c_str());
            EXPECT_EQ(keyboard->isVisible(), c.shown) << c.setting << button;
            if (!c.shown) continue;
            EXPECT_EQ(keyboard->width(), c.width) << c.setting << button;
            EXPECT_EQ(!keyboard->findChild<TMegaButton*>("MegaButton6")->isHidden(), c.closeButton);
        }
        // A touch on an input list brings it up too.
        keyboard->hide();
        ShowSetupScreen(rig);
        auto* list = rig.Find<console::ParamList>("ListPodgotov");
        // The focus is moved to the method list first so the tap on ListPodgotov gives the list
        // the focus.
        rig.Find<QWidget>("Mirandex")->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(keyboard->isVisible(), c.shown) << c.setting << " list";
        // The close question puts it away.
        rig.window->FormCloseClick();
        EXPECT_FALSE(keyboard->isVisible());
        rig.Click("Butt_NO");
    }
}

// Switched off, by the setting or by a file without it, a КЛАВИАТУРА button
// says so and where the settings switch it on; a field taking the focus
// stays quiet.
TEST(EntryKeyboard, ButtonsSayWhereToSwitchItOnWhenItIsOff) {
    const std::string message =
        "ЭКРАННАЯ КЛАВИАТУРА ВЫКЛЮЧЕНА В НАСТРОЙКАХ. ВКЛЮЧИТЬ: НАСТРОЙКИ, «Общие настройки», "
        "«Использовать Вирт. клавиатуру» = 1";
    // The first case writes 0 to the key; the second starts without the key. Both must load iVK as
    // 0.
    for (const bool keyInFile : {true, false}) {
        ConsoleRig rig;
        if (keyInFile) {
            StartRig(rig, 0);
        } else {
            rig.Start();
            if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
            rig.StopPolling();
        }
        ASSERT_EQ(rig.window->Work()->Config().iVK, 0);
        for (const std::string button :
             {"MENU5", "MegaButton28", "MegaButton7", "CONFIG_KEYBOARD"}) {
            rig.window->Command(241);
            if (button == "MegaButton28" || button == "MegaButton7") ShowSetupScreen(rig);
            // CONFIG_KEYBOARD lies on page 2, which is selected by hand.
            if (button == "CONFIG_KEYBOARD")
                rig.Find<QStackedWidget>("BaseTab")->setCurrentIndex(2);
            QApplication::processEvents();
            rig.Click(button.c_str());
            EXPECT_FALSE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible()) << button;
            EXPECT_EQ(rig.window->MessageText(), message) << keyInFile << button;
            rig.Click("Butt_OK");
            EXPECT_EQ(rig.window->MessageText(), "") << button;
        }
        ShowSetupScreen(rig);
        rig.Find<QWidget>("Mirandex")->setFocus();
        rig.Find<QWidget>("ListPodgotov")->setFocus();
        QApplication::processEvents();
        // Moving the focus onto an input list with the keyboard off shows no message.
        EXPECT_EQ(rig.window->MessageText(), "");
    }
}

}  // namespace

namespace {

// A speed the channel cannot take stays on the panel with the range it can,
// and the speed keys stop at the channel's limit: what goes is what the
// readout shows, and a channel without a limit says so and moves nothing.
TEST_F(EntryPanels, SpeedsTheChannelCannotTakeAreRefusedAndTheKeysStopAtItsLimit) {
    Start();
    // After code 5, channel 2 takes the speed, as in the target test above.
    rig.window->Command(5);
    C_Kanal& l = Channel(2);
    auto* panel = rig.Find<QWidget>("SPEED_ENTER");
    auto* edit = rig.Find<QLineEdit>("SPEED_EDIT");
    auto* hint = rig.Find<QLabel>("SPEED_HINT");
    auto openSpeed = [&] {
        rig.window->Timer1Timer();
        QWidget* speed = rig.Find<QLabel>("Ind_SPEED");
        QTest::mouseClick(speed, Qt::LeftButton, {}, speed->rect().center());
        ASSERT_FALSE(panel->isHidden());
    };

    struct Typed {
        double limit;
        const char* text;
        const char* says;
    };
    // A zero limit refuses any speed with kNoSpeedLimit. A limit of 20 refuses "20,5" and "-1"
    // with the range 0 to 20. The speed stays 2 and no SetSpeed goes out.
    const Typed refused[] = {
        {0.0, "5", station::entry::kNoSpeedLimit},
        {20.0, "20,5", "ДОПУСТИМО ОТ 0 ДО 20"},
        {20.0, "-1", "ДОПУСТИМО ОТ 0 ДО 20"},
    };
    for (const Typed& c : refused) {
        l.speedLimit = c.limit;
        l.speed = 2.0;
        openSpeed();
        // Met before anything is typed.
        EXPECT_EQ(hint->text().toStdString(), c.limit > 0.0 ? "" : station::entry::kNoSpeedLimit);
        rig.unit->ClearLog();
        edit->setText(QString::fromUtf8(c.text));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(panel->isHidden()) << c.text;
        EXPECT_EQ(hint->text().toStdString(), c.says) << c.text;
        EXPECT_EQ(l.speed, 2.0) << c.text;
        EXPECT_EQ(rig.unit->Count("SetSpeed"), 0) << c.text;
        if (c.limit == 0.0) Save(panel, "entry_speed_no_limit.png");
        rig.Click("SPEED_CANCEL");
    }

    // The keys: up to the limit, which they name; without a limit nothing.
    struct Key {
        double limit, speed;
        const char* button;
        double after;
        int sent;
        std::string says;
    };
    // SpeedUp takes 10 to 10.5. From 19.75 it stops at 20 and names the limit, and SpeedMultUp
    // from 15 does the same. SpeedDown from 0.25 stops at the float 0.001 widened to double, so
    // exact equality needs the cast. With no limit, no key moves the speed or sends anything.
    const Key keys[] = {
        {20.0, 10.0, "SpeedUp", 10.5, 1, ""},
        {20.0, 19.75, "SpeedUp", 20.0, 1, "СКОРОСТЬ НЕ БОЛЬШЕ ПРЕДЕЛА КАНАЛА: 20 мм/мин"},
        {20.0, 15.0, "SpeedMultUp", 20.0, 1, "СКОРОСТЬ НЕ БОЛЬШЕ ПРЕДЕЛА КАНАЛА: 20 мм/мин"},
        {20.0, 0.25, "SpeedDown", static_cast<double>(0.001f), 1,
         "СКОРОСТЬ НЕ МЕНЬШЕ 0,001 мм/мин"},
        {0.0, 2.0, "SpeedUp", 2.0, 0, station::entry::kNoSpeedLimit},
        {0.0, 2.0, "SpeedMultDown", 2.0, 0, station::entry::kNoSpeedLimit},
        {0.0, 2.0, "SPEED_1", 2.0, 0, station::entry::kNoSpeedLimit},
    };
    for (const Key& k : keys) {
        l.speedLimit = k.limit;
        l.speed = k.speed;
        // Set-up mode before each key; the message confirmed at the end of an iteration keeps the
        // next comparison clean.
        rig.window->Command(241);
        rig.unit->ClearLog();
        rig.Click(k.button);
        EXPECT_EQ(l.speed, k.after) << k.button << " from " << k.speed;
        EXPECT_EQ(rig.unit->Count("SetSpeed"), k.sent) << k.button << " from " << k.speed;
        EXPECT_EQ(rig.window->MessageText(), k.says) << k.button << " from " << k.speed;
        if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
    }

    // A method's speed the channel changes is named as the method is chosen.
    l.speedLimit = 0.0;
    ShowSetupScreen(rig);
    auto* methods = rig.Find<QListWidget>("Mirandex");
    const auto found = methods->findItems(QString::fromUtf8("ГОСТ 14019"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    methods->setCurrentItem(found.front());
    // With no limit on channel 2, choosing this method replaces the method's speed of 5 with the
    // minimum 0,001 and says so.
    EXPECT_EQ(rig.window->MessageText(),
              "СКОРОСТЬ МЕТОДА 5 мм/мин ЗАМЕНЕНА НА 0,001 мм/мин: ПРЕДЕЛ СКОРОСТИ КАНАЛА НЕ "
              "ЗАДАН (Config.INI)");
    Save(rig.Find<QWidget>("Messager"), "entry_method_speed_note.png");
}

}  // namespace
