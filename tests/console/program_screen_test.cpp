// The sheet "ПРОГРАММА" and the named positions of the real window,
// offscreen, against a fake unit: files, composing, runs driven tick by
// tick, the crosshead sent to a named position.

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console_rig.h"
#include "link/dev_quelm.h"
#include "link/devicecommands.h"
#include "link/stationlinks.h"
#include "platform/cp1251.h"
#include "platform/sleeper.h"
#include "station/station_program.h"
#include "support/sim_station.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;
using Lines = std::vector<std::string>;
using Codes = std::vector<int>;
using testprogram::Wait;

// Creates the parent folders first, so a test can put files into PROG before the rig starts.
// Binary mode keeps the bytes exactly as given, so CRLF is never rewritten and cp1251 bytes are
// never re-encoded.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file in binary, so a saved program is compared byte for byte, CR and LF
// included; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the byte image a Windows station writes: each line converted to Windows-1251 and ended
// with CRLF, the last line too. For example {"a", "b"} gives "a\r\nb\r\n", and an empty list gives
// an empty string.
std::string Cp1251Crlf(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += platform::Utf8ToCp1251(l) + "\r\n";
    return out;
}

// Row texts in list order, converted to UTF-8 by toStdString, so they compare directly with the
// UTF-8 literals in the tests.
Lines Shown(const QListWidget* list) {
    Lines lines;
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// One flag per row, true only for Qt::Checked; the fixture run uses it to see which lines were
// marked.
std::vector<bool> Checked(const QListWidget* list) {
    std::vector<bool> checks;
    for (int i = 0; i < list->count(); ++i)
        checks.push_back(list->item(i)->checkState() == Qt::Checked);
    return checks;
}

// The window on a fake unit, its polling off and the program's timers so
// slow that only the test's own tick calls move a run.
class ProgramSheet : public ::testing::Test {
protected:
    // Writes Default.ini only when lines are given; an empty list leaves PROG as the test prepared
    // it. utf8Lf writes the lines raw with LF, as typed by hand; otherwise it writes cp1251 with
    // CRLF, as a Windows station does.
    void StartWith(const Lines& defaultProgram, bool utf8Lf = false) {
        if (!defaultProgram.empty()) {
            std::string bytes;
            for (const std::string& l : defaultProgram)
                bytes += utf8Lf ? l + "\n" : platform::Utf8ToCp1251(l) + "\r\n";
            WriteFile(Prog() + "/Default.ini", bytes);
        }
        // No save panel at the end of a test: the traces stay the program's.
        rig.Setting("7", "Автосохранение протокола", 0);
        // Starts only after the settings and files are in place, because start-up reads them.
        rig.Start();
        // With polling off, the fake unit's log holds only the calls the test's own actions cause.
        rig.StopPolling();
        // The timers get a one-day interval rather than being stopped. They then never fire on
        // their own, yet isActive still shows whether the program started them, and the tests call
        // their slots directly.
        for (QTimer* t : {w().Station().findChild<QTimer*>("TimeRunProg"),
                          w().Station().findChild<QTimer*>("TimerTick"),
                          w().Station().findChild<QTimer*>("TimerELSE")})
            t->setInterval(24 * 3600 * 1000);
        rig.Click("Butt_OK");  // a message left by start-up, if any
        // Clearing the log and the traces after start-up leaves only what the test itself causes
        // in the call and dispatch lists.
        rig.unit->ClearLog();
        rig.ClearTraces();
    }
    TFBase& w() { return *rig.window; }
    // Program files live in PROG under the rig's temporary folder; tests write there before
    // StartWith.
    std::string Prog() const { return rig.folder.path() + "/PROG"; }
    QListWidget* List() { return rig.Find<QListWidget>("ListProg"); }
    // Needs exactly one exact match in ListCmd. A failed ASSERT returns only from this helper, so
    // the test goes on with nothing chosen.
    void ChooseCommand(const char* text) {
        const auto found =
            rig.Find<QListWidget>("ListCmd")->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        rig.Find<QListWidget>("ListCmd")->setCurrentItem(found.front());
    }
    // Runs the runner's tick until the program has no more to do now.
    void Ticks(int n) {
        // Each pass calls the run tick and then the condition tick, in that order; the tick counts
        // in the tests are set to this pace. In the fixture program, seven passes bring the runner
        // from the first line to its timed wait.
        for (int i = 0; i < n; ++i) {
            w().Station().Program().TimeRunProgTimer();
            w().Station().Program().TimerELSETimer();
        }
    }
    // Filters the fake unit's call log to the wanted names, keeping their order and repeats, so
    // reads and other unrelated calls do not disturb the comparison.
    std::vector<std::string> UnitCalls(const std::vector<std::string>& wanted) const {
        std::vector<std::string> out;
        for (const auto& c : rig.unit->calls) {
            if (std::find(wanted.begin(), wanted.end(), c.name) != wanted.end())
                out.push_back(c.name);
        }
        return out;
    }

    // Holds the window, the fake unit, the temporary folder and the recorded dispatch traces that
    // every test here works through.
    ConsoleRig rig;
};

TEST_F(ProgramSheet, DefaultProgramLoadsAtStartAndUnreadableLinesShowAsSuch) {
    // A Windows station's file: Windows-1251, CRLF, the extension in capitals.
    WriteFile(Prog() + "/DEFAULT.INI",
              Cp1251Crlf({"Включить насос", "Если( F>abc ) тогда Начать испытание",
                          "Прыгнуть выше головы", "Ждать(сек) 3"}));
    // A second program file, so the file list must show exactly two entries.
    WriteFile(Prog() + "/Растяжение.ini", Cp1251Crlf({"Начать испытание"}));
    // Not a program file; the list must leave it out.
    WriteFile(Prog() + "/заметки.txt", "x");
    // Nothing is written here, so the capitalised DEFAULT.INI written above must be found as the
    // default program despite its case.
    StartWith({});
    EXPECT_EQ(Shown(List()), (Lines{"Включить насос", "Если( F>abc ) тогда Начать испытание",
                                    "Прыгнуть выше головы", "Ждать(сек) 3"}));
    // The name field shows the file name without its extension, in the file's own case.
    EXPECT_EQ(rig.Find<QLineEdit>("Edit6")->text().toStdString(), "DEFAULT");
    // A recognised line is black; a line the runner cannot parse is red, with a tooltip giving the
    // reason: the condition in the second line, the unknown command in the third.
    EXPECT_EQ(List()->item(0)->foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(List()->item(1)->foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(List()->item(1)->toolTip().toStdString(), "Условие не распознано");
    EXPECT_EQ(List()->item(2)->toolTip().toStdString(), "Неизвестная команда");

    // The file list shows the program files of "PROG" only.
    auto* model = qobject_cast<QFileSystemModel*>(rig.Find<QListView>("FileProgram")->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex root = rig.Find<QListView>("FileProgram")->rootIndex();
    // QFileSystemModel fills its rows asynchronously, so the test waits for them; exactly two rows
    // means the .txt file is filtered out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000));
    QStringList names;
    for (int r = 0; r < model->rowCount(root); ++r)
        names << model->fileName(model->index(r, 0, root));
    // Sorted because the model's row order is not fixed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"DEFAULT.INI", QString::fromUtf8("Растяжение.ini")}));

    // A click in the list loads that program.
    const QModelIndex other = model->index(QString::fromStdString(Prog() + "/Растяжение.ini"));
    // Clicks the centre of the other file's row inside the view's viewport, as a mouse would.
    QTest::mouseClick(rig.Find<QListView>("FileProgram")->viewport(), Qt::LeftButton, {},
                      rig.Find<QListView>("FileProgram")->visualRect(other).center());
    // The list is replaced by the clicked file's contents, and the name field follows it.
    EXPECT_EQ(Shown(List()), (Lines{"Начать испытание"}));
    EXPECT_EQ(rig.Find<QLineEdit>("Edit6")->text().toStdString(), "Растяжение");
}

TEST_F(ProgramSheet, CommandMasksShowTheArgumentFields) {
    StartWith({});
    // channel means the channel combo P2 should show and number means the line edit P3 should; the
    // label LP2 shows when either does.
    struct Case {
        const char* command;
        bool channel;
        bool number;
    };
    const Case cases[] = {{"Обнулить", true, false},
                          {"Скорость", false, true},
                          {"Включить насос", false, false},
                          {"Активный канал управления", true, false},
                          {"Ждать(сек)", false, true}};
    for (const Case& c : cases) {
        ChooseCommand(c.command);
        EXPECT_EQ(rig.Find<QLabel>("P1")->text().toStdString(), c.command);
        EXPECT_EQ(!rig.Find<QComboBox>("P2")->isHidden(), c.channel) << c.command;
        EXPECT_EQ(!rig.Find<QLineEdit>("P3")->isHidden(), c.number) << c.command;
        EXPECT_EQ(!rig.Find<QLabel>("LP2")->isHidden(), c.channel || c.number) << c.command;
    }
    // The condition controls follow the kind of line.
    EXPECT_FALSE(rig.Find<QComboBox>("ComboBox2")->isEnabled());
    // Index 1 switches the line to a condition, which enables the condition combo and the
    // threshold field.
    rig.Find<QComboBox>("ComboBox1")->setCurrentIndex(1);
    EXPECT_TRUE(rig.Find<QComboBox>("ComboBox2")->isEnabled());
    EXPECT_TRUE(rig.Find<QLineEdit>("Edit7")->isEnabled());
}

TEST_F(ProgramSheet, ComposeInsertDeleteSaveAndDeleteTheFile) {
    StartWith({});
    // Nothing chosen: nothing added.
    rig.Find<QListWidget>("ListCmd")->setCurrentRow(-1);
    // With no command chosen, Button3 adds nothing.
    rig.Click("Button3");
    EXPECT_EQ(List()->count(), 0);

    ChooseCommand("Обнулить");
    rig.Find<QComboBox>("P2")->setCurrentText("L");
    // Button3 appends the composed line: the command, a space, then the chosen channel or the
    // number as typed.
    rig.Click("Button3");
    ChooseCommand("Скорость");
    // The decimal comma is kept as typed; the saved line below shows "2,5".
    rig.Find<QLineEdit>("P3")->setText("2,5");
    rig.Click("Button3");
    // A condition line after the first line.
    List()->setCurrentRow(0);
    rig.Find<QComboBox>("ComboBox1")->setCurrentIndex(1);
    rig.Find<QComboBox>("ComboBox2")->setCurrentText("F>");
    rig.Find<QLineEdit>("Edit7")->setText("10");
    ChooseCommand("Завершить испытание");
    // Button7 inserts after the current row and selects the new line. Trace: [Обнулить L, Скорость
    // 2,5] with row 0 current gives the condition at row 1 and moves Скорость to row 2.
    rig.Click("Button7");
    EXPECT_EQ(Shown(List()),
              (Lines{"Обнулить L", "Если( F>10 ) тогда Завершить испытание", "Скорость 2,5"}));
    EXPECT_EQ(List()->currentRow(), 1);
    List()->setCurrentRow(2);
    // Button6 deletes the current row, here the speed line at row 2.
    rig.Click("Button6");
    EXPECT_EQ(Shown(List()), (Lines{"Обнулить L", "Если( F>10 ) тогда Завершить испытание"}));

    // Saved as the Windows station writes: Windows-1251, CRLF.
    rig.Find<QLineEdit>("Edit6")->setText(QString::fromUtf8("Проба"));
    // Button5 saves under the name field plus ".ini" in PROG.
    rig.Click("Button5");
    const std::string saved = Prog() + "/Проба.ini";
    EXPECT_EQ(ReadFile(saved),
              Cp1251Crlf({"Обнулить L", "Если( F>10 ) тогда Завершить испытание"}));

    // Button4 only empties the list; the saved file stays until the popup's delete below.
    rig.Click("Button4");
    EXPECT_EQ(List()->count(), 0);

    // The popup's "Удалить" removes the chosen file.
    auto* model = qobject_cast<QFileSystemModel*>(rig.Find<QListView>("FileProgram")->model());
    // The saved file must be in the model before it can be chosen and deleted.
    const QModelIndex file = model->index(QString::fromStdString(saved));
    ASSERT_TRUE(file.isValid());
    // The action N1 works on the view's current index, so the file is made current first.
    rig.Find<QListView>("FileProgram")->setCurrentIndex(file);
    rig.Find<QAction>("N1")->trigger();
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(ProgramSheet, NamesThatLeaveTheProgramFolderAreRefused) {
    StartWith({"Включить насос"});
    // The default program's bytes before the attempts, to prove that none of them overwrote it.
    const std::string before = ReadFile(Prog() + "/Default.ini");
    // Each name either climbs out of PROG or names a subfolder or the folder itself. Each is
    // refused with a message that repeats it, then dismissed before the next attempt.
    for (const char* name : {"../Config", "a/b", "a\\b", "..", "."}) {
        rig.Find<QLineEdit>("Edit6")->setText(QString::fromUtf8(name));
        rig.Click("Button5");
        EXPECT_EQ(w().MessageText(), std::string("НЕДОПУСТИМОЕ ИМЯ ПРОГРАММЫ: ") + name);
        rig.Click("Butt_OK");
    }
    // "../Config" would have landed beside PROG as Config.ini.
    EXPECT_FALSE(std::filesystem::exists(rig.folder.path() + "/Config.ini"));
    EXPECT_FALSE(std::filesystem::exists(Prog() + "/a"));
    EXPECT_EQ(ReadFile(Prog() + "/Default.ini"), before);
    // An empty name saves nothing and says nothing.
    rig.Find<QLineEdit>("Edit6")->clear();
    // An empty name is passed over with no message at all.
    rig.Click("Button5");
    EXPECT_EQ(w().MessageText(), "");
}

// The fixture program, as an operator would write it, run against the fake
// unit: pump, grips, zeroing, channel and speed, a timed wait, the start,
// an empty line passed over, and a condition ending the test.
TEST_F(ProgramSheet, FixtureProgramDrivesTheUnitInOrder) {
    // Eleven lines; the empty ninth line must be passed over without running anything.
    const Lines program = {"Включить насос",
                           "Закрыть верхний захват",
                           "Закрыть нижний захват",
                           "Обнулить F",
                           "Активный канал управления L",
                           "Скорость 5",
                           "Ждать(сек) 2",
                           "Начать испытание",
                           "",
                           "Если( F>10 ) тогда Завершить испытание",
                           "Ждать завершения испытания"};
    // Typed here: UTF-8 with LF.
    StartWith(program, true);
    // A UTF-8 LF file shows the same lines as a cp1251 CRLF one.
    ASSERT_EQ(Shown(List()), program);
    C_Work& work = *w().Work();

    rig.Click("BUT_START");
    // The end marker is there while the run holds the editor.
    EXPECT_EQ(Shown(List()).back(), "...");
    // While the run lasts, the editor panel is disabled and the warning sign is shown.
    EXPECT_FALSE(rig.Find<QFrame>("PanelProg")->isEnabled());
    EXPECT_FALSE(rig.Find<TMegaButton>("MESS_PROG")->isHidden());
    EXPECT_EQ(rig.Find<QLabel>("PanelTXT")->text().toStdString(),
              "Внимание!!! Идет выполнение программы.");
    // The sign over the screens says it too, whole.
    EXPECT_EQ(rig.Find<TMegaButton>("MESS_PROG")->Caption,
              "Внимание!!! Идет выполнение программы.");
    // The sign's whole caption must fit within the button's width in its own font.
    EXPECT_LE(QFontMetrics(draw::ToQFont(rig.Find<TMegaButton>("MESS_PROG")->Font))
                  .horizontalAdvance(QString::fromUtf8("Внимание!!! Идет выполнение программы.")),
              rig.Find<TMegaButton>("MESS_PROG")->width());
    // The caption is not fitted by shrinking the font below 8.
    EXPECT_GE(rig.Find<TMegaButton>("MESS_PROG")->Font.Size(), 8);
    // Active even with the one-day interval: the start switched it on, and the test drives it by
    // hand.
    EXPECT_TRUE(w().Station().findChild<QTimer*>("TimeRunProg")->isActive());

    Ticks(7);  // up to the timed wait
    // Every command before the wait has reached the unit, in program order.
    EXPECT_EQ(w().Station().Program().Runner().WaitState(), Wait::kSeconds);
    EXPECT_EQ(UnitCalls({"PumpOn", "UpperGripClamp", "LowerGripClamp", "ZeroChannel",
                         "SetControlChannel", "SetSpeed"}),
              (Lines{"PumpOn", "UpperGripClamp", "LowerGripClamp", "ZeroChannel",
                     "SetControlChannel", "SetSpeed"}));
    // "Активный канал управления L" made channel 2 the active one.
    EXPECT_EQ(work.ActiveChannel(), 2);
    // Still set-up: "Начать испытание" has not been reached yet.
    EXPECT_EQ(work.State(), C_Work::kSetUp);
    // The two-second wait counts TimerTickTimer calls, not run ticks. After the first of them the
    // test is still in set-up, and after the second the next pass runs the start.
    Ticks(3);
    w().Station().Program().TimerTickTimer();
    Ticks(3);
    EXPECT_EQ(work.State(), C_Work::kSetUp) << "one second of two";
    w().Station().Program().TimerTickTimer();
    Ticks(1);
    EXPECT_EQ(work.State(), C_Work::kRunning);
    // The start reached the unit exactly once.
    EXPECT_EQ(rig.unit->Count("StartControl"), 1);

    Ticks(3);  // the empty line, the condition (false yet), the wait
    // Three passes: the empty line, the condition that is not yet true, and the line that now
    // waits for the test's end.
    EXPECT_EQ(w().Station().Program().Runner().WaitState(), Wait::kTestEnd);
    // Tab 1 is the program sheet, shown for the screenshot.
    rig.Find<QTabWidget>("WorkArea")->setCurrentIndex(1);
    EXPECT_TRUE(w().grab().toImage().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "program_running.png").string())));
    // At F = 10 exactly the condition does not hold; just above it does.
    work.Channel(1).value = 10.0;
    // F = 10 does not satisfy F>10, since the comparison is strict, so the test keeps running.
    Ticks(2);
    EXPECT_EQ(work.State(), C_Work::kRunning);
    work.Channel(1).value = 10.1;
    // Cleared so that the dispatch list holds only the codes of the coming condition tick.
    rig.ClearTraces();
    // The condition tick alone evaluates the condition and ends the test; the dispatched codes are
    // checked exactly and in order.
    w().Station().Program().TimerELSETimer();
    EXPECT_EQ(rig.dispatched, (Codes{2, 243, 48}));
    EXPECT_EQ(work.State(), C_Work::kFinished);
    EXPECT_EQ(rig.unit->Count("HaltControl"), 1);
    // Nothing was recorded: the stop says so and holds the screens until answered.
    EXPECT_EQ(w().MessageText(), "НЕТ ДАННЫХ ДЛЯ РАСЧЕТА");
    // The message must be answered before the screens are free.
    rig.Click("Butt_OK");

    // The wait is over; the run ends after its last line.
    Ticks(2);
    // Once the run ends, the end marker is gone and the list shows the program again.
    EXPECT_EQ(Shown(List()), program);
    // Every line the run went through is checked; the empty line at index 8, passed over, stays
    // unchecked.
    EXPECT_EQ(Checked(List()), (std::vector<bool>{true, true, true, true, true, true, true, true,
                                                  false, true, true}));
    // The editor comes back: the panel is enabled, the sign hidden, TimeRunProg stopped and the
    // panel text reset.
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());
    EXPECT_TRUE(rig.Find<TMegaButton>("MESS_PROG")->isHidden());
    EXPECT_FALSE(w().Station().findChild<QTimer*>("TimeRunProg")->isActive());
    EXPECT_EQ(rig.Find<QLabel>("PanelTXT")->text().toStdString(),
              "Программа доступна для редактирования");
}

// What the runner would not run, the composer does not take: the operator
// hears why where the line is written.
TEST_F(ProgramSheet, ComposerRefusesALineThatCouldNotRun) {
    StartWith({});
    // condition selects index 1 of ComboBox1; threshold goes to Edit7 and number to P3; message is
    // the expected refusal.
    const struct {
        const char* command;
        bool condition;
        const char* threshold;
        const char* number;
        std::string message;
    } cases[] = {
        {"Ждать(сек)", false, "", "2.5", "ВРЕМЯ ОЖИДАНИЯ - ЦЕЛОЕ ЧИСЛО СЕКУНД: 2.5"},
        {"Скорость", false, "", "5abc", "НЕВЕРНОЕ ЗНАЧЕНИЕ: 5abc"},
        {"Завершить испытание", true, "abc", "0", "НЕВЕРНОЕ ЗНАЧЕНИЕ УСЛОВИЯ: abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ChooseCommand(c.command);
        rig.Find<QComboBox>("ComboBox1")->setCurrentIndex(c.condition ? 1 : 0);
        rig.Find<QLineEdit>("Edit7")->setText(QString::fromUtf8(c.threshold));
        rig.Find<QLineEdit>("P3")->setText(QString::fromUtf8(c.number));
        // Append and insert refuse in the same way; each refusal is dismissed and the list stays
        // empty.
        for (const char* button : {"Button3", "Button7"}) {
            rig.Click(button);
            EXPECT_EQ(w().MessageText(), c.message);
            rig.Click("Butt_OK");
            EXPECT_EQ(List()->count(), 0);
        }
    }
    // A whole number of seconds is accepted without any message.
    ChooseCommand("Ждать(сек)");
    rig.Find<QComboBox>("ComboBox1")->setCurrentIndex(0);
    rig.Find<QLineEdit>("P3")->setText("2");
    rig.Click("Button3");
    EXPECT_EQ(w().MessageText(), "");
    EXPECT_EQ(Shown(List()), (Lines{"Ждать(сек) 2"}));
}

// A file typed by hand may hold a line that cannot run: nothing of it runs,
// ПУСК comes back up, and the line is named; it is not saved as a program.
TEST_F(ProgramSheet, ProgramWithALineThatCannotRunDoesNotStart) {
    const Lines program = {"Включить насос", "Ждать(сек) 2.5", "Начать испытание"};
    // Written as cp1251 CRLF, so the bad line reaches the list exactly as in a file written by
    // hand.
    StartWith(program);
    rig.Click("BUT_START");
    // Row numbers start at 1: the bad second line is "СТРОКА 2".
    EXPECT_EQ(w().MessageText(),
              "ПРОГРАММА НЕ ЗАПУЩЕНА. СТРОКА 2: НЕИЗВЕСТНАЯ КОМАНДА - Ждать(сек) 2.5");
    // Nothing was dispatched or sent to the unit, so the whole program is checked before its first
    // line runs.
    EXPECT_TRUE(rig.dispatched.empty());
    EXPECT_TRUE(rig.unit->calls.empty());
    EXPECT_EQ(w().Work()->State(), C_Work::kSetUp);
    // ПУСК is released and the timer stays off: no run began.
    EXPECT_FALSE(rig.Find<TMegaButton>("BUT_START")->Down);
    EXPECT_FALSE(w().Station().findChild<QTimer*>("TimeRunProg")->isActive());
    EXPECT_TRUE(rig.Find<TMegaButton>("MESS_PROG")->isHidden());
    EXPECT_EQ(Shown(List()), program);
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());

    // Run by hand with a double click, it says why too.
    const QPoint at = List()->visualItemRect(List()->item(1)).center();
    // A double click follows its first click, as in the click test further down.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w().MessageText(), "СТРОКА 2: НЕИЗВЕСТНАЯ КОМАНДА - Ждать(сек) 2.5");
    rig.Click("Butt_OK");

    // Saving the same lines over Default.ini is refused and leaves the file byte for byte as
    // before.
    const std::string before = ReadFile(Prog() + "/Default.ini");
    rig.Find<QLineEdit>("Edit6")->setText("Default");
    rig.Click("Button5");
    EXPECT_EQ(w().MessageText(),
              "ПРОГРАММА НЕ СОХРАНЕНА. СТРОКА 2: НЕИЗВЕСТНАЯ КОМАНДА - Ждать(сек) 2.5");
    rig.Click("Butt_OK");
    EXPECT_EQ(ReadFile(Prog() + "/Default.ini"), before);
    EXPECT_TRUE(rig.unit->calls.empty());
}

TEST_F(ProgramSheet, ProgramThatStartsNoTestSaysWhyAndReleasesStart) {
    StartWith({"Включить насос", "Если( F>10 ) тогда Завершить испытание"});
    rig.Click("BUT_START");
    // ПУСК stays down while the program runs.
    EXPECT_TRUE(rig.Find<TMegaButton>("BUT_START")->Down);
    // Four passes run both lines and reach the program's end without any start.
    Ticks(4);
    EXPECT_EQ(rig.unit->Count("PumpOn"), 1);
    EXPECT_EQ(w().Work()->State(), C_Work::kSetUp);
    EXPECT_EQ(w().MessageText(),
              "ПРОГРАММА ВЫПОЛНЕНА, ИСПЫТАНИЕ НЕ НАЧАТО: В ПРОГРАММЕ НЕТ "
              "КОМАНДЫ \"Начать испытание\"");
    // ПУСК comes back up, and ПАУЗА stays disabled with no test to pause.
    EXPECT_FALSE(rig.Find<TMegaButton>("BUT_START")->Down);
    EXPECT_FALSE(rig.Find<TMegaButton>("BUT_PAUSE")->Enabled);
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());
}

TEST_F(ProgramSheet, ConditionLineFiresOncePerRunAndAgainAfterANewStart) {
    StartWith({"Если( F>10 ) тогда Открыть верхний захват", "Ждать(сек) 100"});
    C_Work& work = *w().Work();
    // Two starts; the release count equals the run number, so each new start re-arms the
    // condition.
    for (int run = 1; run <= 2; ++run) {
        rig.Click("BUT_START");
        // F goes above 10, drops to 5, then rises again within one run; only the first rise may
        // fire the line.
        work.Channel(1).value = 20.0;
        Ticks(3);
        work.Channel(1).value = 5.0;
        Ticks(2);
        work.Channel(1).value = 20.0;
        Ticks(2);
        EXPECT_EQ(rig.unit->Count("UpperGripRelease"), run);
        rig.Click("BUT_STOP");
        rig.Click("Butt_OK");  // nothing was recorded: the stop said so
        w().Command(241);      // back to the work screen for the next start
    }
}

TEST_F(ProgramSheet, EmptyProgramStartsTheTestWithCodeOneAndItsEndFreesTheEditor) {
    StartWith({});
    // An empty program starts the test at once with the codes checked below.
    rig.Click("BUT_START");
    EXPECT_EQ(rig.dispatched, (Codes{1, 242}));
    EXPECT_EQ(w().Work()->State(), C_Work::kRunning);
    EXPECT_FALSE(rig.Find<QFrame>("PanelProg")->isEnabled());
    // A break ends the test; the editor comes back without the stop button.
    rig.window->Station().Post(2);
    rig.window->Station().Post(55);
    ConsoleRig::Drain();
    EXPECT_EQ(w().Work()->State(), C_Work::kFinished);
    // The messages hold the screens until answered: the break, then the
    // stop's word it covered.
    EXPECT_EQ(w().MessageText(), "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!");
    rig.Click("Butt_OK");
    EXPECT_EQ(w().MessageText(), "НЕТ ДАННЫХ ДЛЯ РАСЧЕТА");
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());
}

TEST_F(ProgramSheet, BreakDuringTheWaitForTheEndOfTheTestEndsTheWait) {
    StartWith({"Начать испытание", "Ждать завершения испытания", "Открыть верхний захват"});
    rig.Click("BUT_START");
    // Three passes: the start, then the line that waits for the test's end.
    Ticks(3);
    ASSERT_EQ(w().Station().Program().Runner().WaitState(), Wait::kTestEnd);
    // Extra passes must not get past the wait while the test runs.
    Ticks(5);
    EXPECT_EQ(rig.unit->Count("UpperGripRelease"), 0);
    rig.window->Station().Post(2);
    rig.window->Station().Post(55);
    ConsoleRig::Drain();
    EXPECT_EQ(w().MessageText(), "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!");
    // After the break, the wait ends and the release line runs once.
    Ticks(3);
    EXPECT_EQ(rig.unit->Count("UpperGripRelease"), 1);
    // The last row is the program's last line, so the end marker is no longer in the list.
    EXPECT_EQ(Shown(List()).back(), "Открыть верхний захват");
    rig.Click("Butt_OK");
    EXPECT_EQ(w().MessageText(), "НЕТ ДАННЫХ ДЛЯ РАСЧЕТА");
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());
    EXPECT_TRUE(rig.Find<TMegaButton>("MESS_PROG")->isHidden());
}

// A condition line that positions the crosshead mid-test leaves the wait for
// the end of the test as it was: the grip and the pump after the wait stay
// untouched until the test has ended.
TEST_F(ProgramSheet, AConditionsPositioningDoesNotEndTheWaitForTheEndOfTheTest) {
    // The condition sends the crosshead to position 0 while the runner waits for the test's end.
    StartWith({"Начать испытание", "Если( F>10 ) тогда Вывод траверсы на позицию 0",
               "Ждать завершения испытания", "Открыть верхний захват", "Отключить насос"});
    C_Work& work = *w().Work();
    rig.Click("BUT_START");
    Ticks(3);
    ASSERT_EQ(w().Station().Program().Runner().WaitState(), Wait::kTestEnd);
    // Cleared so that only the condition's calls are in the log.
    rig.unit->ClearLog();
    work.Channel(1).value = 20.0;
    Ticks(1);
    using Call = testsupport::FakeUnit::Call;
    // The positioning first zeroes channel 2 and then sends one value, exactly these two calls.
    EXPECT_EQ(rig.unit->calls, (std::vector<Call>{{"ZeroChannel", {2, 0}}, {"SetValue", {0, 26}}}));
    // This unit keeps no positioning flag: the positioning is over at the
    // next wait tick, and the crosshead stops.
    for (int second = 0; second < 5; ++second) {
        // Five simulated seconds, with twenty run passes after each wait tick.
        w().Station().Program().TimerTickTimer();
        Ticks(20);
    }
    // The crosshead stopped once, while the grip and the pump were left alone and the test still
    // runs.
    EXPECT_EQ(rig.unit->Count("MoveStop"), 1);
    EXPECT_EQ(UnitCalls({"UpperGripRelease", "PumpOff"}), Lines{});
    EXPECT_EQ(work.State(), C_Work::kRunning);
    EXPECT_EQ(w().Station().Program().Runner().WaitState(), Wait::kTestEnd);

    // The test ends (a break): then the run goes on.
    rig.window->Station().Post(2);
    rig.window->Station().Post(55);
    ConsoleRig::Drain();
    // After the break, the remaining lines run in program order following the halt.
    Ticks(3);
    EXPECT_EQ(UnitCalls({"HaltControl", "UpperGripRelease", "PumpOff"}),
              (Lines{"HaltControl", "UpperGripRelease", "PumpOff"}));
    rig.Click("Butt_OK");
}

// ПАУЗА holds a running program with its test; the second press goes on
// where it stopped.
TEST_F(ProgramSheet, PauseHoldsTheProgramAndResumeGoesOnWhereItStopped) {
    StartWith({"Начать испытание", "Если( F>10 ) тогда Отключить насос", "Ждать(сек) 2",
               "Открыть верхний захват"});
    C_Work& work = *w().Work();
    // A const view, used only to read the runner's wait state and the seconds left.
    const testprogram::ProgramRunner& runner = w().Station().Program().Runner();
    rig.Click("BUT_START");
    // Three passes: the start, the condition that is still false, and the two-second wait.
    Ticks(3);
    ASSERT_EQ(runner.WaitState(), Wait::kSeconds);
    rig.Click("BUT_PAUSE");
    ASSERT_TRUE(work.Paused());
    rig.unit->ClearLog();
    // F above 10 would fire the condition, but the pause holds it.
    work.Channel(1).value = 20.0;
    for (int second = 0; second < 4; ++second) {
        w().Station().Program().TimerTickTimer();
        Ticks(20);
    }
    // Four seconds of ticks while paused send nothing, and the wait keeps both its seconds.
    EXPECT_TRUE(rig.unit->calls.empty());
    EXPECT_EQ(runner.SecondsLeft(), 2);

    rig.Click("BUT_PAUSE");
    // The second press resumes the unit at once; the program's own lines wait for the next pass.
    EXPECT_EQ(UnitCalls({"Resume", "PumpOff", "UpperGripRelease"}), (Lines{"Resume"}));
    Ticks(1);
    // The next pass fires the held condition first.
    EXPECT_EQ(UnitCalls({"Resume", "PumpOff", "UpperGripRelease"}), (Lines{"Resume", "PumpOff"}));
    w().Station().Program().TimerTickTimer();
    Ticks(1);
    // The wait counts its two seconds again from where the pause held it; the grip opens only
    // after the second one.
    EXPECT_EQ(rig.unit->Count("UpperGripRelease"), 0) << "one second of two";
    w().Station().Program().TimerTickTimer();
    Ticks(1);
    EXPECT_EQ(rig.unit->Count("UpperGripRelease"), 1);
}

TEST_F(ProgramSheet, StopButtonEndsTheRunAndRemovesTheEndMarker) {
    StartWith({"Начать испытание", "Ждать(сек) 100"});
    rig.Click("BUT_START");
    Ticks(2);
    // During a run, the end marker "..." follows the last line.
    EXPECT_EQ(Shown(List()), (Lines{"Начать испытание", "Ждать(сек) 100", "..."}));
    rig.ClearTraces();
    rig.Click("BUT_STOP");
    // ПУСК's opposite, СТОП, dispatches this code first; the end marker is then removed.
    EXPECT_EQ(rig.dispatched.front(), 2);
    EXPECT_EQ(Shown(List()), (Lines{"Начать испытание", "Ждать(сек) 100"}));
    rig.Click("Butt_OK");  // nothing was recorded: the stop said so
    EXPECT_TRUE(rig.Find<QFrame>("PanelProg")->isEnabled());
    EXPECT_FALSE(w().Station().findChild<QTimer*>("TimeRunProg")->isActive());
}

TEST_F(ProgramSheet, SingleClickOnlySelectsADoubleClickRunsTheLineOnce) {
    StartWith({"Если( F>10 ) тогда Открыть верхний захват", "Открыть нижний захват"});
    // F above 10, so the condition line's command would fire if that line ran.
    w().Work()->Channel(1).value = 20.0;
    auto at = [&](int row) { return List()->visualItemRect(List()->item(row)).center(); };
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(List()->currentRow(), 0);
    // A single click only selects: the runner's view follows the selection and the unit gets
    // nothing.
    EXPECT_EQ(w().Station().Program().Runner().view().selected, 0);
    EXPECT_TRUE(rig.unit->calls.empty());

    // A double click comes after the first click of it.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at(1));
    EXPECT_TRUE(rig.unit->calls.empty());
    // The double click runs its row once.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at(1));
    EXPECT_EQ(UnitCalls({"LowerGripRelease", "UpperGripRelease"}), (Lines{"LowerGripRelease"}));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at(0));
    // Run by hand, the condition line checks F above 10 and runs its command.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(UnitCalls({"LowerGripRelease", "UpperGripRelease"}),
              (Lines{"LowerGripRelease", "UpperGripRelease"}));
}

TEST_F(ProgramSheet, SheetRendersItsListsAndComposer) {
    // Includes an unreadable condition, so red lines are part of the rendering.
    StartWith({"Включить насос", "Закрыть верхний захват", "Если( F>abc ) тогда Начать испытание",
               "Если( F<Fmax на %10 ) тогда Завершить испытание", "Ждать завершения испытания"});
    rig.Find<QTabWidget>("WorkArea")->setCurrentIndex(1);
    ChooseCommand("Скорость");
    // Lets the layout settle before the grab.
    QApplication::processEvents();
    const QImage sheet = rig.Find<QTabWidget>("WorkArea")->currentWidget()->grab().toImage();
    EXPECT_TRUE(sheet.save(
        QString::fromStdString((testsupport::TestOutputFolder() / "program_sheet.png").string())));
    const QImage window = w().grab().toImage();
    EXPECT_TRUE(window.save(
        QString::fromStdString((testsupport::TestOutputFolder() / "program_window.png").string())));
    // The program list lies left of the editor panel, both inside the sheet.
    const QRect list = rig.Find<QListWidget>("ListProg")->geometry();
    const QRect editor = rig.Find<QFrame>("PanelProg")->geometry();
    // The program list must end left of the editor panel and stay wider than 250 pixels.
    EXPECT_LT(list.right(), editor.left());
    EXPECT_GT(list.width(), 250);
}

// ----- named positions

TEST_F(ProgramSheet, PositionsAreReadAtStartChosenAndSaved) {
    // Each line is name=value, written cp1251 with CRLF; the value keeps its decimal comma.
    WriteFile(rig.folder.path() + "/PositionList.ini", Cp1251Crlf({"Нижняя=12,5", "Верхняя=300"}));
    StartWith({});
    QComboBox* chooser = w().findChild<QComboBox*>("ComboBox3");
    ASSERT_EQ(chooser->count(), 2);
    // Each entry shows as "name - value", and the first entry is chosen.
    EXPECT_EQ(chooser->itemText(0).toStdString(), "Нижняя - 12,5");
    EXPECT_EQ(chooser->itemText(1).toStdString(), "Верхняя - 300");
    EXPECT_EQ(chooser->currentIndex(), 0);

    // A new row typed into the table's spare row, then "Сохранить".
    rig.Click("BitBtn1");
    EXPECT_FALSE(rig.Find<QFrame>("Panel32")->isHidden());
    QTableWidget* table = rig.Find<QTableWidget>("ValueListEditor1");
    // Two positions plus one empty spare row.
    ASSERT_EQ(table->rowCount(), 3);
    table->item(2, 0)->setText(QString::fromUtf8("Средняя"));
    table->item(2, 1)->setText("150");
    // Filling the spare row adds a new spare row.
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_TRUE(w().grab().toImage().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "positions_panel.png").string())));
    // Button8 rewrites the file with every row in table order and refills the chooser; the spare
    // row is not saved.
    rig.Click("Button8");
    EXPECT_EQ(chooser->count(), 3);
    EXPECT_EQ(ReadFile(rig.folder.path() + "/PositionList.ini"),
              Cp1251Crlf({"Нижняя=12,5", "Верхняя=300", "Средняя=150"}));
    // Button9 closes the panel.
    rig.Click("Button9");
    EXPECT_TRUE(rig.Find<QFrame>("Panel32")->isHidden());
}

TEST_F(ProgramSheet, ToPositionZeroesOffLThenTheUnitMovesAndStopsAfterIt) {
    // The second position's value is not a number.
    WriteFile(rig.folder.path() + "/PositionList.ini", Cp1251Crlf({"Нижняя=12,5", "Мимо=abc"}));
    StartWith({});
    // Sends the crosshead to the chosen position, 12,5.
    rig.Click("MegaButton69");
    EXPECT_EQ(rig.dispatched, (Codes{26}));
    using Call = testsupport::FakeUnit::Call;
    // Channel 2 is zeroed before the value is sent, as in the condition's positioning.
    EXPECT_EQ(rig.unit->calls, (std::vector<Call>{{"ZeroChannel", {2, 0}}, {"SetValue", {0, 26}}}));
    // "12,5" is read with its comma as 12.5.
    EXPECT_DOUBLE_EQ(w().Work()->Channel(2).targetPosition, 12.5);
    EXPECT_EQ(w().Station().Program().Runner().WaitState(), Wait::kPositioning);
    // The wait tick timer is started for the positioning.
    EXPECT_TRUE(w().Station().findChild<QTimer*>("TimerTick")->isActive());
    // This unit keeps no positioning flag: the next wait tick stops the crosshead.
    rig.ClearTraces();
    w().Station().Program().TimerTickTimer();
    // One code is dispatched, the unit's last call is MoveStop, and the wait tick timer stops.
    EXPECT_EQ(rig.dispatched, (Codes{21}));
    EXPECT_EQ(rig.unit->calls.back().name, "MoveStop");
    EXPECT_FALSE(w().Station().findChild<QTimer*>("TimerTick")->isActive());

    // A position that is no number moves nothing.
    w().findChild<QComboBox*>("ComboBox3")->setCurrentIndex(1);
    rig.unit->ClearLog();
    rig.Click("MegaButton69");
    // The message names the bad value, and nothing reaches the unit.
    EXPECT_EQ(w().MessageText(), "НЕВЕРНАЯ ПОЗИЦИЯ: abc");
    EXPECT_TRUE(rig.unit->calls.empty());
}

// The real unit over a pty: the crosshead stop waits until the unit's status
// says the positioning is over.
TEST(ProgramPositioning, CrossheadStopsOnlyWhenThePositioningFlagClears) {
    testsupport::TempFolder folder;
    // The simulated station serves a pty device, and its settings file points the window at that
    // device.
    testsupport::SimStation sim({});
    ASSERT_TRUE(sim.WriteStationSettings(folder.path() + "/Config.INI"));
    testsupport::FakeClock clock;
    testsupport::ScriptedRandom random;
    testsupport::RecordingSink fileErrors;
    testsupport::RecordingSink linkMessages;
    platform::RealSleeper sleeper;
    std::unique_ptr<StationLinks> links;
    console::ConsoleDeps deps;
    deps.programFolder = folder.path();
    deps.clock = &clock;
    deps.random = &random;
    deps.messages = &fileErrors;
    // The links are kept in the outer pointer. Locals are destroyed in reverse order, so the
    // window, declared later, is destroyed before the links.
    deps.makeUnit = [&](const console::UnitWiring& u) -> std::unique_ptr<C_Connect> {
        links = std::make_unique<StationLinks>(std::vector<std::string>{sim.DevicePath()}, &u.ui);
        return std::make_unique<DEVICE_QUELM>(
            UnitDeps{sleeper, u.samples, linkMessages, *links, u.status, u.testZone});
    };
    TFBase window(std::move(deps));
    window.show();
    // Start-up over the pty may take up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Started(); }, 10000));
    ASSERT_TRUE(window.Work()->Connected());
    // Parked as in the fixture, so that neither the program nor the status polling moves without
    // the test.
    for (QTimer* t :
         {window.findChild<QTimer*>("Timer1"), window.Station().findChild<QTimer*>("TimerTick"),
          window.Station().findChild<QTimer*>("TimeRunProg")})
        t->setInterval(24 * 3600 * 1000);
    for (const char* polling : {"Timer4", "Timer5", "TimerGetCykl"})
        window.Station().findChild<QTimer*>(polling)->setInterval(24 * 3600 * 1000);
    std::vector<int> dispatched;
    // Records every code the window dispatches.
    QObject::connect(&window, &TFBase::commandDispatched, [&](int c) { dispatched.push_back(c); });

    // Loads a zeroed status block with only the positioning byte set into the simulator, then has
    // the window read it.
    auto status = [&](std::uint8_t positioning) {
        std::vector<std::uint8_t> block(RegisterImage::Length(RegisterImage::kStatus), 0);
        block[RegisterImage::kStatusPositioning] = positioning;
        sim.Serial().SetBlock(device_code::kStatus, block);
        window.Timer4Timer();  // the status read
    };
    // The unit already reports positioning before the command is sent.
    status(1);
    sim.Serial().ClearRequests();
    // Runs one program line directly; the test expects 0 from it.
    EXPECT_EQ(window.Station().Program().ProgCommand("Вывод траверсы на позицию 12,5"), 0);
    // The unit is sent the target in its cycle program block.
    RegisterImage image;
    // Copies the cycle program block the simulator last received into a register image, truncated
    // to the shorter of the two, and reads one float field.
    auto sent = [&](size_t field) {
        const auto block = sim.Serial().Block(device_code::kCycleProgram);
        auto into = image.Bytes(RegisterImage::kCycleProgram);
        std::copy_n(block.begin(), std::min(block.size(), into.size()), into.begin());
        return image.GetFloat(RegisterImage::kCycleProgram, field);
    };
    // The write goes over the pty, so the test waits until the target shows up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent(RegisterImage::kCycleUpper) == 12.5f; }, 3000));
    EXPECT_FLOAT_EQ(sent(RegisterImage::kCycleSpeed), 200.0f);

    dispatched.clear();
    for (int i = 0; i < 3; ++i) {
        status(1);
        window.Station().Program().TimerTickTimer();
    }
    // While the flag stays set, wait ticks dispatch nothing and the positioning wait holds.
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(window.Station().Program().Runner().WaitState(), Wait::kPositioning);
    status(0);
    window.Station().Program().TimerTickTimer();
    // Once the flag clears, the next tick dispatches one code and ends the wait.
    EXPECT_EQ(dispatched, (Codes{21}));
    EXPECT_EQ(window.Station().Program().Runner().WaitState(), Wait::kNone);
}

}  // namespace
