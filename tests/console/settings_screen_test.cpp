// The settings screen of the real window against a fake unit: the tree, the
// configuration list, leaving the settings, the service keys and the
// console panel, and renderings for a person to look at.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "console/geometry.h"
#include "console/paramlist.h"
#include "console_rig.h"
#include "controls/symbolfont.h"
#include "controls/tfkeyboard.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;

// The settings screen as the right password leaves it.
void OpenSettings(ConsoleRig& rig) {
    // Skips the password panel and turns the base tab straight to its third page; processing
    // events afterwards lets whatever the page change sets off run before the test looks.
    rig.Find<QStackedWidget>("BaseTab")->setCurrentIndex(2);
    QApplication::processEvents();
}

// The caption must match exactly one item anywhere in the tree, or the assertion fails; being in a
// helper, that assertion returns only from here, not from the calling test.
void ChooseNode(ConsoleRig& rig, const char* text) {
    auto* tree = rig.Find<QTreeWidget>("TreeView1");
    const auto items =
        tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1) << text;
    // A real mouse click on the centre of the item's rectangle, so the node is chosen the way a
    // person would choose it and not by setting the selection directly.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(items[0]).center());
}

// The list shows each caption passed through draw::SymbolText, so the comparison uses that form;
// -1 means no row has the caption, and callers that index with it check first or rely on the
// caption being there.
int RowOf(const console::ParamList& list, const std::string& caption) {
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.item(r, 0)->text() == draw::SymbolText(caption)) return r;
    }
    return -1;
}

// A tap on the value, the text typed, and Enter unless the edit stays open.
void TypeInto(console::ParamList& list, int row, const QString& text, bool enter = true) {
    // Making the value cell current and then asking the view to edit it opens the cell's line
    // editor inside the viewport.
    list.setCurrentCell(row, 1);
    list.editItem(list.item(row, 1));
    QLineEdit* editor = nullptr;
    // Hidden line edits among the viewport's children are skipped, so only the editor shown for
    // this cell is typed into.
    for (QLineEdit* e : list.viewport()->findChildren<QLineEdit*>()) {
        if (!e->isHidden()) editor = e;
    }
    ASSERT_NE(editor, nullptr);
    // Selecting all and erasing first makes the typed text replace the old value; with empty text
    // the cell is simply left empty.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    // With enter false the edit is left open, which is how the tests check that an edit nobody
    // finished is still kept.
    if (!enter) return;
    QTest::keyClick(editor, Qt::Key_Return);
    // The view stores and closes the edit on its next turn.
    QApplication::processEvents();
}

// Reads the Config file in the rig's folder rather than the configuration in memory, with -1 for a
// key that is not there, so -1 means the value has not been written yet.
int IniInt(const ConsoleRig& rig, const char* section, const char* key) {
    TConfigINI ini(rig.folder.path());
    ini.FileName = "Config";
    return ini.ReadI(section, key, -1);
}

// Pending events are processed first so layout and painting are up to date, then the widget is
// grabbed into a PNG in the test output folder.
void Save(QWidget* widget, const char* name) {
    QApplication::processEvents();
    widget->grab().toImage().save(
        QString::fromStdString((testsupport::TestOutputFolder() / name).string()));
}

// The list row whose value is the configuration's iCHANCOUNT; the file keeps it in section 7 under
// this caption as the key.
constexpr const char* kPeriod = "Период обновления, ms";

class SettingsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Start();
        rig.StopPolling();
        // Owned by the window's work object; valid as long as the rig lives.
        config = &rig.window->Work()->Config();
        // The unit declares its channels' settings into groups 11 to 13.
        for (int group : {11, 12, 13}) {
            const std::string g = std::to_string(group);
            config->AddParam("Название канала " + g, "fCHNAME" + g, "K" + g, C_Parametr::kText,
                             group, "", "", "", 1, 1);
            config->AddParam("Значение P " + g, "fKP" + g, "1", C_Parametr::kFloat, group, "0.0000",
                             "100000.0", "0", 1, 0);
        }
        OpenSettings(rig);
        list = rig.Find<console::ParamList>("CUSTOM_LIST");
    }

    // Passes RowOf's result through unchecked, so it is used only with captions the list shows.
    std::string Shown(const char* caption) const { return list->ValueAt(RowOf(*list, caption)); }

    ConsoleRig rig;
    C_Config* config = nullptr;
    console::ParamList* list = nullptr;
};

TEST_F(SettingsScreen, TreeNodesOpenTheirGroupsAndPages) {
    struct Case {
        const char* node;
        int page;
        int group;  // what the list shows; 0: the list is not in front
    };
    // "Каналы" and "Сила" open the same group.
    const Case cases[] = {{"Каналы", 0, 11},        {"Перемещение", 0, 12}, {"Сила", 0, 11},
                          {"Деформация", 0, 13},    {"Калибровка", 1, 0},   {"О программе", 2, 0},
                          {"Общие настройки", 0, 7}};
    // Page 0 holds the list, 1 the calibration and 2 the about page, as the cases expect.
    auto* pages = rig.Find<QStackedWidget>("PageConfig");
    for (const Case& c : cases) {
        ChooseNode(rig, c.node);
        EXPECT_EQ(pages->currentIndex(), c.page) << c.node;
        // Pages without the list have no rows to check.
        if (c.group == 0) continue;
        std::vector<std::string> captions;
        // The expected rows are the group's entries in configuration order, so both the count and
        // the order of the list must match.
        for (int i = 0; i < config->Count(); ++i) {
            if (config->InGroup(i, c.group)) captions.push_back(config->GetCaption(i));
        }
        ASSERT_EQ(list->rowCount(), static_cast<int>(captions.size())) << c.node;
        for (size_t r = 0; r < captions.size(); ++r)
            EXPECT_EQ(list->item(static_cast<int>(r), 0)->text(), draw::SymbolText(captions[r]));
    }
    // The last node chosen was "Общие настройки", group 7, so the period row is on the list and
    // shows the stored number.
    EXPECT_EQ(Shown(kPeriod), std::to_string(config->iCHANCOUNT));
}

TEST_F(SettingsScreen, AnEditIsStoredAtOnceClampedOrRefusedWithAMessage) {
    struct Case {
        const char* typed;
        int stored;
        const char* message;
    };
    // In order: each case starts where the one before left the setting. An
    // empty cell leaves it; a text that is not an integer, whole, leaves it
    // and says why.
    const Case cases[] = {{"250", 250, ""},
                          {"900", 500, ""},
                          {"5", 10, ""},
                          {"120", 120, ""},
                          {"", 120, ""},
                          {"1,5", 120, "'1,5' is not a valid integer value"},
                          {"abc", 120, "'abc' is not a valid integer value"},
                          {"15 ms", 120, "'15 ms' is not a valid integer value"}};
    // From the cases: 900 is stored as 500 and 5 as 10, so the period is clamped to 10 to 500
    // before it is stored.
    const int row = RowOf(*list, kPeriod);
    ASSERT_GE(row, 0);
    for (const Case& c : cases) {
        TypeInto(*list, row, QString::fromUtf8(c.typed));
        // The configuration and the cell must agree after each edit, clamped or not.
        EXPECT_EQ(config->iCHANCOUNT, c.stored) << c.typed;
        EXPECT_EQ(Shown(kPeriod), std::to_string(c.stored)) << c.typed;
        EXPECT_EQ(rig.window->MessageText(), c.message) << c.typed;
        // A refusal's message is dismissed so the next case starts with no message showing.
        if (*c.message != 0) rig.Click("Butt_OK");
    }
    // The password row takes text, kept as the string it was typed.
    TypeInto(*list, RowOf(*list, "Пароль"), "2718");
    EXPECT_EQ(config->iPASSV, "2718");
    // Stored in the configuration only: the file waits for the way out.
    EXPECT_EQ(IniInt(rig, "7", kPeriod), -1);
}

// Closing or powering off from the settings keeps what was typed there, an
// edit still open included: the file has it before the program ends.
TEST_F(SettingsScreen, ClosingOrPoweringOffKeepsWhatWasTyped) {
    struct Case {
        const char* way;
        bool enter;
    };
    const Case cases[] = {
        {"close", true}, {"close", false}, {"power-off", true}, {"power-off", false}};
    // Each way needs its own rig, because each case ends the program.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.enter ? " entered" : " still open"));
        ConsoleRig r;
        r.Start();
        r.StopPolling();
        OpenSettings(r);
        auto* settings = r.Find<console::ParamList>("CUSTOM_LIST");
        TypeInto(*settings, RowOf(*settings, kPeriod), "400", c.enter);
        if (std::string(c.way) == "close") {
            // Both ways ask for confirmation first; Butt_YES gives it.
            r.window->FormCloseClick();
        } else {
            r.window->MegaButton44Click();
        }
        r.Click("Butt_YES");
        EXPECT_TRUE(r.window->Station().Ending());
        // 400 reaches the file before the end even when its edit was never closed with Enter.
        EXPECT_EQ(IniInt(r, "7", kPeriod), 400);
    }
}

TEST_F(SettingsScreen, ChannelGroupEditsGoToThatGroup) {
    ChooseNode(rig, "Перемещение");
    // The comma is taken as the decimal mark: the value reads 2.5 and is shown back as 2,5000 with
    // the row's four decimals, while the same setting of group 11 keeps its 1.
    TypeInto(*list, RowOf(*list, "Значение P 12"), "2,5");
    EXPECT_DOUBLE_EQ(config->GetFloat("fKP12"), 2.5);
    EXPECT_DOUBLE_EQ(config->GetFloat("fKP11"), 1.0);
    EXPECT_EQ(Shown("Значение P 12"), "2,5000");
}

TEST_F(SettingsScreen, SelectingACellAndTimer2RewriteTheListFromTheConfiguration) {
    const int row = RowOf(*list, kPeriod);
    config->iCHANCOUNT = 321;
    // Changing the configuration alone does not touch the list; only a refresh rewrites it.
    EXPECT_NE(Shown(kPeriod), "321");
    // Picks a row other than the period's, so the current cell really changes.
    list->setCurrentCell(row == 0 ? 1 : 0, 0);
    EXPECT_EQ(Shown(kPeriod), "321");
    config->iCHANCOUNT = 123;
    // Started with no delay, Timer2 fires on the next event turn; the last check shows it stops
    // itself after rewriting the list once.
    rig.Find<QTimer>("Timer2")->start(0);
    QApplication::processEvents();
    EXPECT_EQ(Shown(kPeriod), "123");
    EXPECT_FALSE(rig.Find<QTimer>("Timer2")->isActive());
}

TEST_F(SettingsScreen, SectionTitlesTakeNoEdit) {
    // A section title in group 11; its value cell must not open for editing while the group's
    // ordinary rows still do.
    config->AddParam("         ПАРАМЕТРЫ PID", "TITLE11", "", C_Parametr::kText, 11, "", "", "", 1,
                     0);
    ChooseNode(rig, "Каналы");
    const int title = RowOf(*list, "         ПАРАМЕТРЫ PID");
    ASSERT_GE(title, 0);
    EXPECT_FALSE(list->item(title, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(list->item(RowOf(*list, "Значение P 11"), 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(SettingsScreen, AboutPlateStaysCentredOnItsPage) {
    ChooseNode(rig, "О программе");
    auto* plate = rig.Find<QWidget>("SHILDIK");
    // Two window sizes, so the plate has to be placed again when its page is resized, at the
    // origin console::CentredOrigin gives for the page and plate sizes.
    for (QSize window : {QSize(1390, 755), QSize(1600, 900)}) {
        rig.window->resize(window);
        QApplication::processEvents();
        const QWidget* page = plate->parentWidget();
        const console::Point at = console::CentredOrigin({page->width(), page->height()},
                                                         {plate->width(), plate->height()});
        EXPECT_EQ(plate->pos(), QPoint(at.x, at.y)) << window.width();
    }
    Save(rig.window.get(), "console_settings_about.png");
}

TEST_F(SettingsScreen, ServiceKeys) {
    QSignalSpy manualEntry(rig.window.get(), &TFBase::ManualEntryRequested);
    auto* pudik = rig.Find<QWidget>("PUDIK");
    auto* panel11 = rig.Find<QWidget>("Panel11");
    auto* cons = rig.Find<QWidget>("Cons");
    // Disabled first so that Ctrl+D can be seen to enable it.
    panel11->setEnabled(false);
    auto key = [&](Qt::Key k) {
        QTest::keyClick(rig.window.get(), k, Qt::ControlModifier);
        QApplication::processEvents();
    };
    key(Qt::Key_D);
    EXPECT_FALSE(pudik->isHidden());
    EXPECT_TRUE(panel11->isEnabled());
    key(Qt::Key_D);
    EXPECT_TRUE(pudik->isHidden());

    // The window starts frameless; Ctrl+F takes the frame off and on again, and the window must
    // stay visible across the change of flags.
    EXPECT_TRUE(rig.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    key(Qt::Key_F);
    EXPECT_FALSE(rig.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(rig.window->isVisible());
    // The window is activated again after each change of flags before the next key is sent.
    rig.window->activateWindow();
    key(Qt::Key_F);
    EXPECT_TRUE(rig.window->windowFlags().testFlag(Qt::FramelessWindowHint));
    rig.window->activateWindow();

    key(Qt::Key_C);
    EXPECT_FALSE(cons->isHidden());
    // Ctrl+E asks once for manual entry; the signal is counted, not acted on.
    key(Qt::Key_E);
    EXPECT_EQ(manualEntry.count(), 1);
    key(Qt::Key_C);
    EXPECT_TRUE(cons->isHidden());
}

TEST_F(SettingsScreen, ConsolePanelListsEveryParameterByIndex) {
    // Ctrl+C opens the console panel; Button1 and then Button2 fill Memo1.
    QTest::keyClick(rig.window.get(), Qt::Key_C, Qt::ControlModifier);
    rig.Click("Button1");
    rig.Click("Button2");
    const QStringList lines =
        rig.Find<QPlainTextEdit>("Memo1")->toPlainText().split('\n', Qt::SkipEmptyParts);
    // One line per configuration entry, each as its index, two spaces and its name; the first
    // three are the configuration's own entries, ahead of the groups SetUp added.
    ASSERT_EQ(lines.size(), config->Count());
    EXPECT_EQ(lines[0], "0  sMNAME");
    EXPECT_EQ(lines[1], "1  iCHANCOUNT");
    EXPECT_EQ(lines[2], "2  iPASSV");
    Save(rig.window.get(), "console_settings_cons.png");
}

TEST_F(SettingsScreen, Renders) {
    Save(rig.window.get(), "console_settings.png");
    // Opening the settings leaves the first configuration page, the list, in front.
    EXPECT_EQ(rig.Find<QStackedWidget>("PageConfig")->currentIndex(), 0);
}

// ----- leaving the settings

class LeavingSettings : public SettingsScreen {
protected:
    void Leave() {
        // Traces and the unit's log are cleared so only what leaving causes is seen.
        rig.ClearTraces();
        rig.unit->ClearLog();
        rig.Click("CONFIG_EXIT");
    }
    bool Left() {
        // Waits up to two seconds for the first dispatched code; false on timeout, which callers
        // assert against.
        return QTest::qWaitFor([this] { return !rig.dispatched.empty(); }, 2000);
    }
};

TEST_F(LeavingSettings, SendsTheGainsThenAfterThePauseAppliesStartsAfreshAndSaves) {
    // The password panel leaves the mode buttons disabled.
    for (const char* name : {"MODE_INSTAL", "MODE_WORK", "MODE_RESULT"})
        rig.Find<TMegaButton>(name)->SetEnable(false);
    // Channel 1's name is changed so its caption on ZeroingF shows whether the window was
    // refreshed.
    rig.window->Work()->Channel(1).name = "Fx";
    TypeInto(*list, RowOf(*list, kPeriod), "250");
    // Focus is put inside the settings so the later check proves that leaving moved it out.
    list->setFocus();
    // The settings are not left by the way to the help screen.
    EXPECT_FALSE(rig.Find<TMegaButton>("MENU_HELP")->Enabled);
    Leave();
    // 1-2: the gains, and nothing else until the unit had its pause.
    EXPECT_EQ(rig.unit->calls, (std::vector<testsupport::FakeUnit::Call>{{"SetValue", {0, 4}}}));
    EXPECT_TRUE(rig.dispatched.empty());
    EXPECT_EQ(IniInt(rig, "7", kPeriod), -1);
    ASSERT_TRUE(Left());
    // 3-7
    EXPECT_EQ(rig.window->findChild<QTimer*>("Timer1")->interval(), 250);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_FALSE(focused != nullptr && rig.Find<QWidget>("TabSheet2")->isAncestorOf(focused));
    EXPECT_EQ(rig.Find<TMegaButton>("ZeroingF")->Caption, "Fx");
    ASSERT_GE(rig.dispatched.size(), 5u);
    // The first five codes dispatched after the pause, in this order.
    EXPECT_EQ(std::vector<int>(rig.dispatched.begin(), rig.dispatched.begin() + 5),
              (std::vector<int>{32, 21, 5, 7, 241}));
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 0);
    EXPECT_TRUE(rig.Find<TMegaButton>("MODE_INSTAL")->Enabled);
    EXPECT_TRUE(rig.Find<TMegaButton>("MENU_HELP")->Enabled);
    EXPECT_EQ(IniInt(rig, "7", kPeriod), 250);
    TConfigINI ini(rig.folder.path());
    ini.FileName = "Config";
    // Channel settings are saved too, each under its group's section.
    EXPECT_EQ(ini.ReadS("11", "Название канала 11", "?"), "K11");
    EXPECT_EQ(rig.fileErrors.messages.size(), 0u);
}

TEST_F(LeavingSettings, AnEditStillOpenIsStoredBeforeTheUnitAndTheFileGetIt) {
    TypeInto(*list, RowOf(*list, kPeriod), "400", false);
    // 10 is the period the rig starts with; the open edit has not been stored yet.
    EXPECT_EQ(config->iCHANCOUNT, 10);
    Leave();
    // Leaving stores the open edit first, before anything is sent or saved.
    EXPECT_EQ(config->iCHANCOUNT, 400);
    ASSERT_TRUE(Left());
    EXPECT_EQ(IniInt(rig, "7", kPeriod), 400);
}

// A channel switched on in the settings shows as they are left, and one
// switched off goes, without a restart.
TEST_F(LeavingSettings, AChannelSwitchedOnOrOffShowsOrGoesAtOnce) {
    constexpr const char* kUse = "Использовать канал(0-откл)";
    // The row is bound to channel 2's inUse itself, so typing in it switches the channel.
    config->AddParamRef(kUse, "iFILTER2", &rig.window->Work()->Channel(2).inUse, 12, "", "1", "0",
                        1, 1);
    const auto shown = [&] {
        return !rig.Find<QWidget>("Datch1")->isHidden() &&
               !rig.Find<QWidget>("DatchikUstav2")->isHidden() &&
               !rig.Find<QWidget>("ZeroingL")->isHidden();
    };
    const auto enabled = [&] {
        for (const char* name : {"ZeroingL", "DIRECT_L", "BUTXL", "BUTYL", "BUTXL2", "BUTYL2"}) {
            if (!rig.Find<TMegaButton>(name)->Enabled) return false;
        }
        return true;
    };
    // Off, on, off: both changes are checked, each starting from the state the round before left.
    for (const bool on : {false, true, false}) {
        // Opened again each round because leaving turns the base tab back to its first page.
        OpenSettings(rig);
        ChooseNode(rig, "Перемещение");
        TypeInto(*list, RowOf(*list, kUse), on ? "1" : "0");
        ASSERT_EQ(rig.window->Work()->Channel(2).inUse, on ? 1 : 0);
        Leave();
        ASSERT_TRUE(Left());
        EXPECT_EQ(shown(), on);
        EXPECT_EQ(enabled(), on);
    }
}

TEST(SettingsFile, ASettingsFileThatCannotBeWrittenIsReported) {
    ConsoleRig rig;
    // A folder where the file belongs: nothing can be written there.
    std::filesystem::create_directory(rig.folder.path() + "/Config.INI");
    rig.Start();
    rig.StopPolling();
    OpenSettings(rig);
    // Messages raised while starting are dropped, so only what leaving reports is checked.
    rig.fileErrors.messages.clear();
    rig.Click("CONFIG_EXIT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.fileErrors.messages.empty(); }, 2000));
    EXPECT_EQ(rig.fileErrors.messages.back().text,
              "Настройки не сохранены: файл 'Config.INI' не может быть записан");
}

TEST(SettingsKeyboard, EnteringTheListOrACalibrationFieldBringsUpTheKeyboard) {
    ConsoleRig rig;
    rig.Setting("7", "Использовать Вирт. клавиатуру", 1);
    rig.Start();
    rig.StopPolling();
    OpenSettings(rig);
    rig.window->Work()->Channel(1).tablePoints = 1;
    for (const char* target : {"CUSTOM_LIST", "PI1"}) {
        if (std::string(target) == "PI1") ChooseNode(rig, "Калибровка");
        // Hidden before each focus change, so its showing proves that the focus brought it up.
        rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->ShowKeyboard(0);
        ASSERT_FALSE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
        rig.Find<QWidget>(target)->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible()) << target;
    }
    rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->ShowKeyboard(0);
    // The keyboard button brings it up as well.
    rig.Click("CONFIG_KEYBOARD");
    EXPECT_TRUE(rig.window->findChild<TFKeyBoard*>("TFKeyBoard")->isVisible());
}

TEST(SettingsRestart, DisplayPeriodChangedTo500SurvivesARestart) {
    ConsoleRig rig;
    rig.Start();
    rig.StopPolling();
    OpenSettings(rig);
    auto* list = rig.Find<console::ParamList>("CUSTOM_LIST");
    TypeInto(*list, RowOf(*list, kPeriod), "500");
    // Leaving is done once the display timer takes the new period of 500.
    rig.Click("CONFIG_EXIT");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.window->findChild<QTimer*>("Timer1")->interval() == 500; }, 2000));

    // Started again on the same folder, the window reads the saved file, so the period comes back
    // as 500 in the configuration, the timer and the list.
    rig.Start();
    EXPECT_EQ(rig.window->Work()->Config().iCHANCOUNT, 500);
    EXPECT_EQ(rig.window->findChild<QTimer*>("Timer1")->interval(), 500);
    list = rig.Find<console::ParamList>("CUSTOM_LIST");
    EXPECT_EQ(list->ValueAt(RowOf(*list, kPeriod)), "500");
}

}  // namespace

namespace {

// The right password shows the values the configuration holds, before the
// once-only refresh and without a tap on a cell.
TEST(SettingsOpened, ShowsTheCurrentValuesAtOnce) {
    ConsoleRig rig;
    rig.Setting("7", "Номер протокола", 2);
    rig.Start();
    rig.StopPolling();
    // Any message shown on start-up is dismissed first so it does not cover the password panel.
    if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
    auto* list = rig.Find<console::ParamList>("CUSTOM_LIST");
    // A test counted since start-up: the number moved on.
    rig.window->Work()->Config().iNOMPROT = 3;
    rig.Click("MENU_CUSTOM");
    // The empty password opens the settings, as the next assertion requires.
    rig.Find<QLineEdit>("ParolEdit")->setText("");
    rig.Click("PASSWORD_OK");
    ASSERT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 2);
    // The list shows the 3 held in memory, not the 2 the file was given.
    EXPECT_EQ(list->ValueAt(RowOf(*list, "Номер протокола")), "3");
    EXPECT_EQ(list->ValueAt(RowOf(*list, kPeriod)),
              std::to_string(rig.window->Work()->Config().iCHANCOUNT));
}

}  // namespace
