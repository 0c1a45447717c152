// The dispatcher of the real window, offscreen, against a fake unit.

#include <QListWidget>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "console/paramlist.h"
#include "console_rig.h"
#include "controls/symbolfont.h"

namespace {

using testsupport::ConsoleRig;
using Codes = std::vector<int>;

// Reads one integer from the rig folder's "Config" INI and returns -1 when the key is absent, so
// the tests read -1 as "never written" or "removed".
int IniInt(const ConsoleRig& rig, const char* section, const char* key) {
    TConfigINI ini(rig.folder.path());
    ini.FileName = "Config";
    return ini.ReadI(section, key, -1);
}

// Starting a test from a fresh window: the dispatcher handles 1 and then 242, while the engine
// receives 242 first and 1 second. The protocol counter goes to section "7" as 1 and is never
// created in section "4".
TEST(Dispatcher, StartRunsWorkModeFirstAndCountsTheProtocol) {
    ConsoleRig rig;
    rig.Start();
    rig.ClearTraces();
    // Start-up traffic is cleared from both the traces and the unit's log, so the counts below
    // cover only this one command.
    rig.unit->ClearLog();
    rig.window->Command(1);
    EXPECT_EQ(rig.dispatched, (Codes{1, 242}));
    // The engine order is the reverse of the dispatch order: the work-mode code reaches the engine
    // before the start itself.
    EXPECT_EQ(rig.engine, (Codes{242, 1}));
    EXPECT_EQ(IniInt(rig, "7", "Номер протокола"), 1);
    EXPECT_EQ(IniInt(rig, "4", "Номер протокола"), -1);
    EXPECT_EQ(rig.window->ProtocolNumber(), 1);
    EXPECT_TRUE(rig.Find<TMegaButton>("MODE_WORK")->Down);
    EXPECT_EQ(rig.Find<TMegaButton>("MODE_WORK")->Caption, "ИСПЫТАНИЕ № 1");
    EXPECT_EQ(rig.unit->Count("PumpOn"), 1);
    EXPECT_EQ(rig.unit->Count("StartControl"), 1);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kRunning);
}

// The protocol number moves only when a new test starts. A second ПУСК or a work-mode tap while
// the test is running keeps 1. After a stop (2), the next ПУСК takes 2 and writes 2 back to
// section "7".
TEST(Dispatcher, OneProtocolNumberPerTestStarted) {
    ConsoleRig rig;
    rig.Start();
    rig.window->Command(1);
    // A second ПУСК and a tap of the work-mode button during the test.
    rig.window->Command(1);
    // Click also waits for any file work the click started, so the caption read next is final.
    rig.Click("MODE_WORK");
    EXPECT_EQ(rig.window->ProtocolNumber(), 1);
    EXPECT_EQ(rig.Find<TMegaButton>("MODE_WORK")->Caption, "ИСПЫТАНИЕ № 1");
    rig.window->Command(2);
    rig.window->Command(1);
    EXPECT_EQ(rig.window->ProtocolNumber(), 2);
    EXPECT_EQ(IniInt(rig, "7", "Номер протокола"), 2);
    // Writing the counter twice produced no file error.
    EXPECT_TRUE(rig.fileErrors.messages.empty());
}

TEST(Dispatcher, TheProtocolNumberLivesInTheGeneralSettings) {
    struct Case {
        int general;  // section "7", -1 absent
        int old;      // section "4", -1 absent
        int number;
    };
    // A file from before counted in "4": the larger number wins, so none
    // comes twice, and it moves to "7".
    const Case cases[] = {{-1, -1, 0}, {12, -1, 12}, {-1, 5, 5}, {7, 41, 41}, {20, 3, 20}};
    // Worked case {7, 41, 41}: "7" holds 7 and "4" holds 41, so the station uses 41; after one
    // ПУСК "7" holds 42 and "4" is gone. Case {-1, -1, 0}: no key at all gives 0, and the first
    // test writes 1.
    for (const Case& c : cases) {
        ConsoleRig rig;
        // Written before Start, so the window reads these values at start-up as if the file were
        // already there.
        if (c.general >= 0) rig.Setting("7", "Номер протокола", c.general);
        if (c.old >= 0) rig.Setting("4", "Номер протокола", c.old);
        rig.Start();
        EXPECT_EQ(rig.window->ProtocolNumber(), c.number) << c.general << " " << c.old;
        EXPECT_EQ(rig.Find<TMegaButton>("MODE_WORK")->Caption,
                  "ИСПЫТАНИЕ № " + std::to_string(c.number));
        // Checked before any ПУСК, so the old key is removed during start-up and not by the first
        // test.
        EXPECT_EQ(IniInt(rig, "4", "Номер протокола"), -1);
        // The settings screen shows the number the station uses.
        const auto* list = rig.Find<console::ParamList>("CUSTOM_LIST");
        int row = 0;
        while (row < list->rowCount() &&
               list->item(row, 0)->text() != draw::SymbolText("Номер протокола"))
            ++row;
        EXPECT_EQ(list->ValueAt(row), std::to_string(c.number)) << c.general << " " << c.old;
        // The first test after start-up writes the loaded number plus one to section "7".
        rig.window->Command(1);
        EXPECT_EQ(IniInt(rig, "7", "Номер протокола"), c.number + 1);
        EXPECT_EQ(IniInt(rig, "4", "Номер протокола"), -1);
    }
}

// A directory named Config.INI makes every INI write fail. The test expects the failure to be
// reported once per ПУСК while the test still runs under the number it was given.
TEST(Dispatcher, AProtocolNumberThatCannotBeWrittenIsReported) {
    ConsoleRig rig;
    // A folder where the file belongs: nothing can be written there.
    std::filesystem::create_directory(rig.folder.path() + "/Config.INI");
    rig.Start();
    // Start-up may have reported its own failed writes; clearing them leaves only what ПУСК adds.
    rig.fileErrors.messages.clear();
    rig.window->Command(1);
    ASSERT_EQ(rig.fileErrors.messages.size(), 1u);
    EXPECT_EQ(rig.fileErrors.messages[0].text,
              "Номер протокола не сохранен: файл 'Config.INI' не может быть записан");
    // The test runs all the same, under its number.
    EXPECT_EQ(rig.window->ProtocolNumber(), 1);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kRunning);
}

// With autosave off, a stop dispatches 2, 243 and 48. With autosave on, 33 comes between 243 and
// 48 even when nothing was recorded. The save panel shows only when autosave is on and there are
// samples. In every case the engine gets as many codes as were dispatched, with 2 last.
TEST(Dispatcher, StopRunsResultModeAndTheCalculationBeforeTheEngine) {
    struct Case {
        int autosave;
        int samples;  // recorded before the stop
        Codes dispatched;
        bool savePanel;  // nothing recorded leaves nothing to save
    };
    // The third case differs from the second only in having no samples: the same codes run, but
    // the save panel stays hidden.
    const Case cases[] = {{0, 20, {2, 243, 48}, false},
                          {1, 20, {2, 243, 33, 48}, true},
                          {1, 0, {2, 243, 33, 48}, false}};
    for (const Case& c : cases) {
        ConsoleRig rig;
        rig.Setting("7", "Автосохранение протокола", c.autosave);
        rig.Start();
        rig.window->Command(1);
        // Each sample steps its three values by 0.1, 1.0 and 0.02, so twenty samples give a short,
        // rising record.
        for (int i = 0; i < c.samples; ++i)
            rig.unit->Emit(0.1 * i, 1.0 * i, 0.02 * i);
        rig.ClearTraces();
        rig.window->Command(2);
        EXPECT_EQ(rig.dispatched, c.dispatched) << c.autosave;
        // The stop code reaches the engine after the result-mode and calculation codes.
        EXPECT_EQ(rig.engine.back(), 2);
        EXPECT_EQ(rig.engine.size(), c.dispatched.size());
        // Page 1 of BaseTab is the page the window turns to on a stop.
        EXPECT_EQ(!rig.Find<QWidget>("DIALOG_SAVE")->isHidden(), c.savePanel);
        EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 1);
        EXPECT_EQ(rig.window->Work()->State(), C_Work::kFinished);
    }
}

// Codes posted to the station queue up and run only when the event loop runs. The posted stop (2)
// expands into 2, 243 and 48 before the posted 55 runs, so the message of 55 is shown over the
// result page.
TEST(Dispatcher, PostedStopAndBreakShowTheResultScreenThenTheMessage) {
    ConsoleRig rig;
    rig.Start();
    rig.window->Command(1);
    rig.ClearTraces();
    // Post only queues the code; the dispatched trace stays empty until Drain.
    rig.window->Station().Post(2);
    rig.window->Station().Post(55);
    // Posting never runs the handler.
    EXPECT_TRUE(rig.dispatched.empty());
    // Drain spins the event loop several times so that codes posted while handling earlier ones
    // also run.
    ConsoleRig::Drain();
    EXPECT_EQ(rig.dispatched, (Codes{2, 243, 48, 55}));
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 1);
    EXPECT_EQ(rig.window->MessageText(), "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!");
    EXPECT_FALSE(rig.Find<QWidget>("Butt_OK")->isHidden());
}

// Each of codes 49 to 57 sets its own message, and Butt_OK clears it. This way every case starts
// with an empty message, and a message left over from one code cannot pass for the next.
TEST(Dispatcher, EngineEventsShowTheirMessages) {
    const std::pair<int, const char*> cases[] = {
        {49, "ДОСТИГНУТА УСТАВКА ПО F!!!"},       {50, "ДОСТИГНУТА УСТАВКА ПО L!!!"},
        {51, "ДОСТИГНУТА УСТАВКА ПО E!!!"},       {52, "ДОСТИГНУТА ЗАЩИТА ПО F!!!"},
        {53, "ДОСТИГНУТА ЗАЩИТА ПО L!!!"},        {54, "ДОСТИГНУТА ЗАЩИТА ПО E!!!"},
        {55, "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!"}, {56, "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО L!!!"},
        {57, "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО E!!!"}};
    ConsoleRig rig;
    rig.Start();
    // The same window serves every case; the OK click at the end of each iteration is what resets
    // it.
    for (const auto& [code, text] : cases) {
        rig.window->Command(code);
        EXPECT_EQ(rig.window->MessageText(), text);
        rig.Click("Butt_OK");
        EXPECT_EQ(rig.window->MessageText(), "");
    }
}

TEST(Dispatcher, CloseQuestionAnsweredNoKeepsEverything) {
    ConsoleRig rig;
    rig.Start();
    rig.Click("Butt_OK");  // the demonstration message, when shown
    // Polling would keep adding unit calls; stopping it and clearing the log lets the test require
    // that answering "no" sends the unit nothing.
    rig.StopPolling();
    rig.unit->ClearLog();
    rig.window->FormCloseClick();
    EXPECT_EQ(rig.window->MessageText(), "Закрыть программу?");
    rig.Click("Butt_NO");
    EXPECT_EQ(rig.window->MessageText(), "");
    EXPECT_TRUE(rig.unit->calls.empty());
    EXPECT_FALSE(rig.ended);
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_TRUE(rig.window->Work()->Connected());
    // The operating-hours key in section "4" stays absent, so "no" writes nothing to the INI.
    EXPECT_EQ(IniInt(rig, "4", "Наработка"), -1);
}

// Answering "yes" shuts the unit down in a fixed order, ends the program and hides the window. Of
// the whole INI, only "Наработка" in section "4" is written, as 0, because the fake clock has not
// moved.
TEST(Dispatcher, CloseQuestionAnsweredYesShutsTheUnitDownAndSavesOnlyTheHours) {
    ConsoleRig rig;
    rig.Start();
    rig.StopPolling();
    rig.unit->ClearLog();
    rig.window->FormCloseClick();
    rig.Click("Butt_YES");
    // The order is checked as well as the names: pump off, motion stop, then close.
    EXPECT_EQ(rig.unit->Names(), (std::vector<std::string>{"PumpOff", "MoveStop", "Close"}));
    EXPECT_TRUE(rig.ended);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(IniInt(rig, "4", "Наработка"), 0);
    // Nothing else was written: the file holds section "4" with that key only.
    TConfigINI ini(rig.folder.path());
    ini.FileName = "Config";
    std::vector<std::string> keys;
    // ReadSector fills the vector with the section's keys, so a size of one means the hours key is
    // all that is there.
    ini.ReadSector("4", keys);
    EXPECT_EQ(keys.size(), 1u);
    std::vector<std::string> others;
    ini.ReadSector("7", others);
    EXPECT_TRUE(others.empty());
}

// In both cases the unit shutdown and the hours write happen before the system is asked, and it is
// asked once. If the system accepts, the program ends at once; if it refuses, its reason follows
// the message prefix, and the program ends only after OK.
TEST(Dispatcher, PowerOffSavesTheHoursAndShutsDownBeforeAskingTheSystem) {
    struct Case {
        std::string refuse;
        bool endedAtOnce;
    };
    // An empty refuse string makes FakePower report success; "нет прав" makes it fail with that
    // text as the reason.
    const Case cases[] = {{"", true}, {"нет прав", false}};
    for (const Case& c : cases) {
        ConsoleRig rig;
        rig.power.refuse = c.refuse;
        rig.Start();
        rig.StopPolling();
        rig.unit->ClearLog();
        // The power-off handler is called directly, and the confirmation question must show before
        // anything else happens.
        rig.window->MegaButton44Click();
        EXPECT_EQ(rig.window->MessageText(), "Вы действительно хотите выключить систему?");
        rig.Click("Butt_YES");
        EXPECT_EQ(rig.unit->Names(), (std::vector<std::string>{"PumpOff", "MoveStop", "Close"}));
        EXPECT_EQ(rig.power.asked, 1);
        EXPECT_EQ(IniInt(rig, "4", "Наработка"), 0);
        // A refused power-off leaves the program running until the message is confirmed.
        EXPECT_EQ(rig.ended, c.endedAtOnce);
        if (!c.endedAtOnce) {
            EXPECT_EQ(rig.window->MessageText(), "СИСТЕМА НЕ ВЫКЛЮЧЕНА: нет прав");
            rig.Click("Butt_OK");
            EXPECT_TRUE(rig.ended);
        }
    }
}

// Zone outputs only where the station has them: without the keys (or with
// 0, which no output is numbered) the zone buttons are disabled and no
// output is asked for; with them, each zone switches its pair.
TEST(Dispatcher, ZoneOutputsOnlyWhenConfigured) {
    using Call = testsupport::FakeUnit::Call;
    struct Case {
        std::optional<int> tension, compression;
        bool buttons;
        std::vector<Call> outputs;  // of code 67, then 68
    };
    // Traced for {3, 4}: code 67 sets output 3 to 0 and output 4 to 1, and code 68 sets 3 to 1 and
    // 4 to 0. With only the tension key set to 3, just output 3 switches: 0 on 67, 1 on 68. Keys
    // set to 0 behave like absent keys.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, {}},
        {0, 0, false, {}},
        {3, std::nullopt, true, {{"SetOutput", {3, 0}}, {"SetOutput", {3, 1}}}},
        {3,
         4,
         true,
         {{"SetOutput", {3, 0}},
          {"SetOutput", {4, 1}},
          {"SetOutput", {3, 1}},
          {"SetOutput", {4, 0}}}},
    };
    for (const Case& c : cases) {
        ConsoleRig rig;
        if (c.tension) rig.Setting("4", "Выход Зона Растяжения", *c.tension);
        if (c.compression) rig.Setting("4", "Выход Зона Сжатия", *c.compression);
        rig.Start();
        rig.StopPolling();
        EXPECT_EQ(rig.Find<TMegaButton>("MODEALL_RAST")->Enabled, c.buttons);
        EXPECT_EQ(rig.Find<TMegaButton>("MODEALL_PRESS")->Enabled, c.buttons);
        rig.unit->ClearLog();
        rig.window->Command(67);
        rig.window->Command(68);
        std::vector<Call> outputs;
        // Only SetOutput calls are compared; other unit calls made by the zone codes are ignored.
        for (const Call& call : rig.unit->calls) {
            if (call.name == "SetOutput") outputs.push_back(call);
        }
        EXPECT_EQ(outputs, c.outputs) << c.tension.value_or(-1);
    }
}

// A double click as the window system delivers it: press, release, double
// click, release.
void DoubleClick(QWidget* w, QPoint at) {
    // QTest::mouseClick delivers the press and release; the double-click event and the last
    // release follow it.
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// A double click on a zeroing button leaves the zero released from either
// state: the first click toggles, the second press releases.
TEST(Dispatcher, DoubleClickOnAZeroingButtonReleasesTheZero) {
    struct Case {
        const char* button;
        int zero, off;
    };
    // Each zeroing button has its own on code and off code: F uses 22 and 25, L uses 23 and 26, E
    // uses 24 and 27.
    const Case cases[] = {{"ZeroingF", 22, 25}, {"ZeroingL", 23, 26}, {"ZeroingE", 24, 27}};
    for (const Case& c : cases) {
        ConsoleRig rig;
        rig.Start();
        rig.StopPolling();
        auto* b = rig.Find<TMegaButton>(c.button);
        // The button is enabled by hand so the clicks reach it whatever state start-up left it in.
        b->Enabled = true;
        const QPoint at = b->rect().center();
        rig.ClearTraces();
        DoubleClick(b, at);
        EXPECT_EQ(rig.dispatched, (Codes{c.zero, c.off})) << c.button;
        EXPECT_FALSE(b->Down) << c.button;
        // From the zero on.
        rig.Click(c.button);
        ASSERT_TRUE(b->Down);
        rig.ClearTraces();
        DoubleClick(b, at);
        // From the down state, both presses of the double click dispatch the off code, and the
        // button ends released.
        EXPECT_EQ(rig.dispatched, (Codes{c.off, c.off})) << c.button;
        EXPECT_FALSE(b->Down) << c.button;
    }
}

// Codes 36 and 37 are passed on once to the dispatcher and once to the engine. They change no
// page, message, mode button or unit call; all of these are captured before and compared after.
TEST(Dispatcher, CodesThirtySixAndThirtySevenChangeNothing) {
    ConsoleRig rig;
    rig.Start();
    rig.StopPolling();
    rig.unit->ClearLog();
    auto* tab = rig.Find<QStackedWidget>("BaseTab");
    const int page = tab->currentIndex();
    const std::string message = rig.window->MessageText();
    // A snapshot of the three mode buttons, compared after both codes have run.
    const bool modes[] = {rig.Find<TMegaButton>("MODE_INSTAL")->Down,
                          rig.Find<TMegaButton>("MODE_WORK")->Down,
                          rig.Find<TMegaButton>("MODE_RESULT")->Down};
    for (int code : {36, 37}) {
        rig.ClearTraces();
        rig.window->Command(code);
        EXPECT_EQ(rig.dispatched, (Codes{code}));
        EXPECT_EQ(rig.engine, (Codes{code}));
    }
    EXPECT_EQ(tab->currentIndex(), page);
    EXPECT_EQ(rig.window->MessageText(), message);
    EXPECT_EQ(rig.Find<TMegaButton>("MODE_INSTAL")->Down, modes[0]);
    EXPECT_EQ(rig.Find<TMegaButton>("MODE_WORK")->Down, modes[1]);
    EXPECT_EQ(rig.Find<TMegaButton>("MODE_RESULT")->Down, modes[2]);
    EXPECT_TRUE(rig.unit->calls.empty());
}

// Each button dispatches its code once per click. MODE_RESULT dispatches 243 and 48 with no 2,
// because no test is running.
TEST(Dispatcher, ButtonsSendTheirCodes) {
    struct Case {
        const char* button;
        Codes dispatched;
    };
    // ZeroingF is listed twice because its state carries over between cases: the first click turns
    // the zero on (22) and the second turns it off (25).
    const Case cases[] = {
        {"DIRECT_F", {4}},  {"DIRECT_L", {5}},  {"SpeedUp", {8}},           {"SPEED_0", {62}},
        {"ZeroingF", {22}}, {"ZeroingF", {25}}, {"MODE_RESULT", {243, 48}},
    };
    ConsoleRig rig;
    rig.Start();
    rig.Click("Butt_OK");
    for (const Case& c : cases) {
        // Each case starts from set-up mode (241); the trace is cleared afterwards, so only the
        // click's own codes are compared.
        rig.window->Command(241);
        rig.ClearTraces();
        rig.Click(c.button);
        EXPECT_EQ(rig.dispatched, c.dispatched) << c.button;
    }
}

}  // namespace
