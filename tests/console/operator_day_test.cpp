// An operator's day on the whole program: the real window, offscreen, with
// the real unit object and links, against the simulated station on a pty.
// Settings, a calibration sent to the unit, a tension test to the break with
// its files and protocol, the hydraulic panel, and the close.

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/paramlist.h"
#include "console/tfbase.h"
#include "controls/cotchet.h"
#include "controls/megabutton.h"
#include "controls/megadatchik.h"
#include "controls/symbolfont.h"
#include "engine/cwork.h"
#include "link/dev_quelm.h"
#include "link/devicecommands.h"
#include "link/registerimage.h"
#include "link/stationlinks.h"
#include "model/configini.h"
#include "model/numtext.h"
#include "model/parametr.h"
#include "platform/sleeper.h"
#include "sim_window_rig.h"
#include "station/station_files.h"
#include "support/fixtures.h"
#include "support/poppler.h"
#include "support/recording_sink.h"
#include "support/sim_station.h"
#include "support/station.h"
#include "support/temp_folder.h"
#include "support/test_output.h"

namespace {

using testsupport::SimStation;
namespace fs = std::filesystem;

// The caption serves both as the settings row's label, compared through SymbolText, and as the key
// read back from section "7" of the saved Config file, so the typed row and the saved value are
// tied to one string.
constexpr const char* kPeriod = "Период обновления, ms";

// Each helper drives the window with real mouse and key events rather than calling handlers, so
// the tests also cover how the widgets are wired to the program.
class OperatorDay : public testsupport::SimWindowRig {
protected:
    void Start(double speed) {
        SimStation::Options options;
        options.speed = speed;
        // Speed is the only simulation option set here; the two tests pass 4.0 and 2.0.
        StartWindow(options);
    }

    template <class T>
    T* Find(const char* name) {
        // EXPECT is used because ASSERT cannot return a value from a non-void function; a miss is
        // reported with the name and null comes back, so callers that need the widget check it
        // themselves.
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void Click(const char* name) {
        auto* b = Find<TMegaButton>(name);
        ASSERT_NE(b, nullptr);
        // The click lands at the centre of the button, so press and release go through the
        // button's own event handling.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        // A save or open runs beside the window until it is back.
        testsupport::WaitForFileWork(window->Station().Files());
    }

    // Settings open on page 2, and the tests wait for page 0 after leaving them.
    int Tab() { return Find<QStackedWidget>("BaseTab")->currentIndex(); }

    // The password panel with the station's password (none is set).
    void EnterSettings() {
        Click("MENU_CUSTOM");
        ASSERT_FALSE(Find<QWidget>("PAROLMES")->isHidden());
        auto* edit = Find<QLineEdit>("ParolEdit");
        // An empty field is the matching password; Return submits it, and the settings page must
        // be current at once, with no wait.
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(Tab(), 2);
    }

    void ChooseNode(const char* text) {
        auto* tree = Find<QTreeWidget>("TreeView1");
        // The match is exact and searches every level, and exactly one item must match, so a
        // duplicated caption fails the assert instead of clicking the wrong node.
        const auto items =
            tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text;
        // The item's visual rectangle is used, so the node must be visible in the tree for the
        // click to hit it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(items[0]).center());
    }

    // A tap on the value, the text typed, Enter.
    void TypeSetting(const char* caption, const QString& text) {
        auto* list = Find<console::ParamList>("CUSTOM_LIST");
        int row = -1;
        for (int r = 0; r < list->rowCount(); ++r) {
            // Captions are compared in drawn form; if several rows match, the last one is used.
            if (list->item(r, 0)->text() == draw::SymbolText(caption)) row = r;
        }
        ASSERT_GE(row, 0) << caption;
        list->setCurrentCell(row, 1);
        list->editItem(list->item(row, 1));
        // The delegate's editor is a line edit created inside the viewport; the last visible one
        // found is taken as the open editor.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>()) {
            if (!e->isHidden()) editor = e;
        }
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Events are processed so that the committed value reaches the configuration before the
        // caller checks it, as the period check does right after.
        QApplication::processEvents();
    }

    void TypeField(const std::string& name, const QString& text) {
        auto* field = Find<QLineEdit>(name.c_str());
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // No Enter is sent; the field's text is only read when the caller saves.
        QTest::keyClicks(field, text);
    }

    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand for slots connected to that signal.
        emit box->activated(index);
    }

    // A tap on a row of a file view, once the file system model lists it.
    static void Tap(QAbstractItemView* view, const std::string& path) {
        // The cast assumes the view is backed by a QFileSystemModel.
        auto* model = static_cast<QFileSystemModel*>(view->model());
        const QString p = QString::fromStdString(path);
        // The model fills in directories asynchronously, so the wait lasts until the path has an
        // index directly under the view's root and a non-empty rectangle, for up to 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QModelIndex at = model->index(p);
                return at.isValid() && at.parent() == view->rootIndex() &&
                       !view->visualRect(at).isEmpty();
            },
            5000))
            << path;
        const QModelIndex at = model->index(p);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }

    // Returns the index of the first recorded request with this code at or after from, or -1 if
    // there is none.
    int Position(int code, size_t from = 0) const {
        const auto requests = sim->Serial().Requests();
        for (size_t i = from; i < requests.size(); ++i) {
            if (requests[i].code == code) return static_cast<int>(i);
        }
        return -1;
    }

    int IniInt(const char* section, const char* key) const {
        // The file is read from disk each time, so the value shows what the window actually saved,
        // not what it holds in memory; -1 means the key is absent.
        TConfigINI ini(folder.path());
        ini.FileName = "Config";
        return ini.ReadI(section, key, -1);
    }
};

// memcpy avoids misaligned access and uses native byte order; an offset that would run past the
// block yields 0.0f, e.g. offset 8 in a 10-byte block needs 12 bytes and returns 0.
float FloatAt(const std::vector<std::uint8_t>& block, size_t offset) {
    float f = 0.0f;
    if (offset + sizeof f <= block.size()) std::memcpy(&f, block.data() + offset, sizeof f);
    return f;
}

TEST_F(OperatorDay, FromStartUpToClose) {
    Start(4.0);
    C_Work& work = *window->Work();
    ASSERT_TRUE(work.Connected()) << "the simulated unit was not found";
    // No start-up message may contain that phrase.
    EXPECT_EQ(window->MessageText().find("НЕ НАЙДЕНЫ"), std::string::npos);
    // A start-up message is dismissed so it does not disable the panels behind it.
    if (!Find<QWidget>("Messager")->isHidden()) Click("Butt_OK");

    {
        SCOPED_TRACE("settings: the display period");
        EnterSettings();
        ChooseNode("Общие настройки");
        TypeSetting(kPeriod, "500");
        // The configuration changes as soon as the edit is committed, before the settings are
        // left.
        EXPECT_EQ(work.Config().iCHANCOUNT, 500);
        Click("CONFIG_EXIT");
        // The way out waits for the unit's pause before it applies and saves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == 0; }, 3000));
        // After the exit, the new period has reached both the display timer and the Config file.
        EXPECT_EQ(window->findChild<QTimer*>("Timer1")->interval(), 500);
        EXPECT_EQ(IniInt("7", kPeriod), 500);
    }

    {
        SCOPED_TRACE("calibration of L with five points");
        EnterSettings();
        ChooseNode("Калибровка");
        ASSERT_EQ(Find<QStackedWidget>("PageConfig")->currentIndex(), 1);
        // Index 1 picks the second channel, whose block codes are the first codes plus one below;
        // the point box is set to five.
        Choose(Find<QComboBox>("LinChan"), 1);
        Choose(Find<QComboBox>("LinPoint"), 5);
        for (int row = 1; row <= 5; ++row) {
            TypeField("PI" + std::to_string(row), QString::number(20 * row));
            // Measured values use a comma as the decimal separator; row 3 types "60" and "6,5",
            // which the block must hold as 60.0f and 6.5f.
            TypeField("PR" + std::to_string(row), QString::number(2 * row) + ",5");
        }
        // Clearing the requests first means Position counts only what the save sends.
        sim->Serial().ClearRequests();
        Click("SAVE_CALIB_POINT");
        // Channel 2's block, its table block, then the apply.
        const int block = device_code::kWriteChannelFirst + 1;
        const int table = device_code::kWriteChannelTableFirst + 1;
        ASSERT_TRUE(UnitGets(block));
        ASSERT_TRUE(UnitGets(table));
        ASSERT_TRUE(UnitGets(device_code::kApplyChannels));
        EXPECT_LT(Position(block), Position(table));
        EXPECT_LT(Position(table), Position(device_code::kApplyChannels));
        // Not channel 1's (F).
        EXPECT_EQ(Position(device_code::kWriteChannelFirst), -1);
        EXPECT_EQ(Position(device_code::kWriteChannelTableFirst), -1);
        const std::vector<std::uint8_t> bytes = sim->Serial().Block(block);
        // The block must be long enough to hold the point-count byte, and that byte must be 5.
        ASSERT_GT(bytes.size(), RegisterImage::kChannelPointCount);
        EXPECT_EQ(bytes[RegisterImage::kChannelPointCount], 5);
        for (size_t i = 0; i < 5; ++i) {
            const auto n = static_cast<float>(i + 1);
            // Exact float equality holds because 20n and 2n+0.5 are exactly representable.
            EXPECT_EQ(FloatAt(bytes, RegisterImage::kChannelReference + 4 * i), 20.0f * n) << i;
            EXPECT_EQ(FloatAt(bytes, RegisterImage::kChannelMeasured + 4 * i), 2.0f * n + 0.5f)
                << i;
        }
        Click("CONFIG_EXIT");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == 0; }, 3000));
    }

    // Saved files are expected under SaveTest, in a folder named after the method.
    const std::string methodFolder = folder.path() + "/SaveTest/ГОСТ 1497";
    std::string saved;
    {
        SCOPED_TRACE("a tension test to the break");
        window->Command(243);
        auto* methods = Find<QListWidget>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8("ГОСТ 1497"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        methods->setCurrentItem(found.front());
        // Selecting the list row must make that method current in the work object.
        ASSERT_EQ(work.Methods().Current()->GetValueText("sGO"), "ГОСТ 1497");
        window->Command(241);
        Click("BUT_START");
        // Waiting for running first keeps a finished state left over from before the start from
        // passing the next wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() == C_Work::kRunning; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() == C_Work::kFinished; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->MessageText() == "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!"; }, 5000));
        EXPECT_EQ(Tab(), 1);
        Click("Butt_OK");
        // The strength the program computes must lie within 0.5% of the specimen's.
        EXPECT_NEAR(work.Methods().Current()->GetFloat("fSB"), sim->Specimen().strength,
                    sim->Specimen().strength * 0.005);
    }
    // The sample count is kept so that the reopened file can be checked for the same data.
    const int samples = work.Buffer().GetCount(1);
    {
        SCOPED_TRACE("saved under the default name");
        window->Command(33);
        auto* panel = Find<QWidget>("DIALOG_SAVE");
        ASSERT_FALSE(panel->isHidden());
        const std::string name = Find<QLineEdit>("Edit4")->text().toStdString();
        // rfind with position 0 tests whether the default name starts with that prefix.
        EXPECT_EQ(name.rfind("Протокол № ", 0), 0u) << name;
        Click("SAVE_DIALOG");
        EXPECT_TRUE(panel->isHidden());
        saved = methodFolder + "/" + name + ".ipc";
        ASSERT_TRUE(fs::exists(saved)) << saved;
        EXPECT_EQ(window->MessageText(), "Файл сохранен: " + name + ".ipc");
        Click("Butt_OK");
    }
    {
        SCOPED_TRACE("opened again");
        window->Command(32);
        // The buffer must be empty before opening, so a matching count afterwards shows the file
        // was loaded.
        ASSERT_EQ(work.Buffer().GetCount(1), 0);
        window->Command(34);
        auto* panel = Find<QWidget>("OPENFILE_PANEL");
        ASSERT_FALSE(panel->isHidden());
        // The folder is tapped in the tree first so that the file list shows its contents.
        Tap(Find<QTreeView>("CDirectoryOutline2"), methodFolder);
        Tap(Find<QListView>("FileListBox1"), saved);
        Click("OPENFILE_BUT");
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(Find<QListWidget>("Mirandex")->currentItem()->text().toStdString(), "ГОСТ 1497");
        EXPECT_EQ(Tab(), 1);
        EXPECT_EQ(work.Buffer().GetCount(1), samples);
    }
    {
        SCOPED_TRACE("exported");
        window->Command(33);
        Find<QLineEdit>("Edit4")->setText(QString::fromUtf8("Экспорт"));
        Click("SAVE_DIALOG_EXP");
        EXPECT_TRUE(Find<QWidget>("DIALOG_SAVE")->isHidden());
        // Export writes both a text and a CSV file, each over 1000 bytes.
        EXPECT_GT(fs::file_size(methodFolder + "/Экспорт.txt"), 1000u);
        EXPECT_GT(fs::file_size(methodFolder + "/Экспорт.csv"), 1000u);
        Click("Butt_OK");
    }
    {
        SCOPED_TRACE("printed to PDF");
        window->Command(35);
        ASSERT_EQ(window->findChild<C_Otchet*>("C_Otchet1")->PageCount(), 1);
        const QString pdf =
            QString::fromStdString((testsupport::TestOutputFolder() / "operator_day.pdf").string());
        ASSERT_TRUE(window->findChild<C_Otchet*>("C_Otchet1")->WritePdf(pdf));
        const auto text = testsupport::PdfText(pdf);
        // The PDF check runs only when text could be extracted.
        if (text) {
            EXPECT_NE(testsupport::Squeezed(*text).find("Лист1из1"), std::string::npos);
        }
    }

    {
        SCOPED_TRACE("a test program ends the test when F falls to half its maximum");
        // The station's own break check off, so that the program's line is
        // what ends the test; a range under which the broken specimen's
        // remaining force still counts as a reading.
        EnterSettings();
        ChooseNode("Сила");
        TypeSetting("Конец испытания, % от максимума", "0");
        TypeSetting("Максимальный параметр измерения", "50");
        Click("CONFIG_EXIT");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == 0; }, 3000));
        // Both settings must reach the channel: no break percentage, a full scale of 50.
        EXPECT_EQ(work.Channel(1).breakPercent, 0.0);
        EXPECT_EQ(work.Channel(1).fullScale, 50.0);

        window->findChild<QTabWidget*>("WorkArea")->setCurrentIndex(1);
        // ComboBox1 at index 1 adds the condition, with a 50% drop from the maximum; Button3
        // appends the line. A failed ASSERT here leaves only the lambda, so the line-list check
        // below still reports the gap.
        const auto compose = [&](bool condition, const char* command) {
            Find<QComboBox>("ComboBox1")->setCurrentIndex(condition ? 1 : 0);
            if (condition) {
                Find<QComboBox>("ComboBox2")->setCurrentText(QString::fromUtf8("F<Fmax на %"));
                Find<QLineEdit>("Edit7")->setText("50");
            }
            const auto found = Find<QListWidget>("ListCmd")->findItems(QString::fromUtf8(command),
                                                                       Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << command;
            Find<QListWidget>("ListCmd")->setCurrentItem(found.front());
            Click("Button3");
        };
        compose(true, "Завершить испытание");
        compose(false, "Начать испытание");
        compose(false, "Ждать завершения испытания");
        std::vector<std::string> lines;
        for (int i = 0; i < Find<QListWidget>("ListProg")->count(); ++i)
            lines.push_back(Find<QListWidget>("ListProg")->item(i)->text().toStdString());
        ASSERT_EQ(lines,
                  (std::vector<std::string>{"Если( F<Fmax на %50 ) тогда Завершить испытание",
                                            "Начать испытание", "Ждать завершения испытания"}));

        // The count of starts seen by the station shows when this start has reached it.
        const int started = sim->TestsStarted();
        Click("BUT_START");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim->TestsStarted() == started + 1; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() == C_Work::kFinished; }, 20000));
        // Ended past the maximum, by the program: the unit was stopped after
        // the fracture and no break message came.
        EXPECT_GE(sim->TestTime(), sim->Specimen().duration);
        // The stop's last keys follow from the window's timers.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return sim->CurrentPhase() == SimStation::Phase::kHeld; }, 3000));
        EXPECT_NE(window->MessageText(), "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!");
        // The peak kept on channel 1 must be within 1% of the specimen's maximum force.
        EXPECT_NEAR(work.Channel(1).peak, sim->Specimen().MaxForce(),
                    sim->Specimen().MaxForce() * 0.01);
        // The program panel is enabled again only once the run is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QFrame>("PanelProg")->isEnabled(); }, 5000));
        if (!Find<QWidget>("Messager")->isHidden()) Click("Butt_OK");
    }

    {
        SCOPED_TRACE("the hydraulic panel");
        auto* panel = Find<QWidget>("PanelIZNOS");
        Click("MegaButton45");
        ASSERT_TRUE(panel->isVisible());
        // The panel must be centred; e.g. a 1024-wide window and a 400-wide panel give x = 312.
        EXPECT_EQ(panel->pos(), QPoint((window->width() - panel->width()) / 2,
                                       (window->height() - panel->height()) / 2));
        // The simulated station reports its temperatures as 0 °C.
        EXPECT_EQ(Find<QLabel>("TTEMP")->text().toStdString(), "0.0 °C");
        EXPECT_EQ(Find<QLabel>("TTEMP1")->text().toStdString(), "0.0 °C");
        EXPECT_EQ(Find<QLabel>("NORMA")->text().toStdString(), "0 ч");
        // The same button closes the panel.
        Click("MegaButton45");
        EXPECT_FALSE(panel->isVisible());
    }

    {
        SCOPED_TRACE("close");
        // Clearing the requests leaves only those sent during the close for the pump check.
        sim->Serial().ClearRequests();
        window->FormCloseClick();
        EXPECT_EQ(window->MessageText(), "Закрыть программу?");
        Click("Butt_YES");
        // ended becomes true once the window has closed, waited for up to 5000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        bool pumpOff = false;
        // At least one key request sent during the close must carry the pump-off code as its first
        // byte.
        for (const auto& r : sim->Serial().Requests()) {
            pumpOff = pumpOff || (r.code == device_code::kKey && !r.data.empty() &&
                                  r.data[0] == key_code::kPumpOff);
        }
        EXPECT_TRUE(pumpOff);
    }
}

TEST_F(OperatorDay, BendToTargetAngleAndVerification) {
    Start(2.0);
    C_Work& work = *window->Work();
    ASSERT_TRUE(work.Connected()) << "the simulated unit was not found";
    if (!Find<QWidget>("Messager")->isHidden()) Click("Butt_OK");

    // Well before the replayed specimen breaks.
    constexpr double kTarget = 8.0;
    {
        SCOPED_TRACE("a bend test stopped at the target angle");
        window->Command(243);
        auto* methods = Find<QListWidget>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8("ГОСТ 14019"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        methods->setCurrentItem(found.front());
        C_Parametr& method = *work.Methods().Current();
        ASSERT_EQ(method.GetValueText("sGO"), "ГОСТ 14019");
        // The target angle is set on the method before the start, so the test stops at it.
        method.SetFloat("fALF", static_cast<float>(kTarget));
        window->Command(241);
        Click("BUT_START");
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() == C_Work::kRunning; }, 5000));
        // The wait is for leaving the running state, not for kFinished, since a stop at the angle
        // need not end in that state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() != C_Work::kRunning; }, 30000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sim->CurrentPhase() == SimStation::Phase::kHeld; }, 5000));
        // The test time must stay under the specimen's duration, so the stop came from the target
        // and not from the end of the replay.
        EXPECT_LT(sim->TestTime(), sim->Specimen().duration);
        EXPECT_EQ(sim->TestsStarted(), 1);
        auto* readout = Find<TMegaDatchik>("Datchik3");
        EXPECT_FALSE(readout->isHidden());
        // A refresh or two past the target at most.
        const double shown = StrToFloatEx(readout->ValueText(0));
        EXPECT_GE(shown, kTarget);
        EXPECT_LT(shown, kTarget + 1.0) << readout->ValueText(0);
        if (!Find<QWidget>("Messager")->isHidden()) Click("Butt_OK");
    }

    {
        SCOPED_TRACE("a verification with three readings of the live force");
        auto* methods = Find<QListWidget>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8("Поверка"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        methods->setCurrentItem(found.front());
        ASSERT_FALSE(Find<QFrame>("PanelPoverka")->isHidden());
        C_Parametr& method = *work.Methods().Current();
        QTableWidget* table = Find<QTableWidget>("TABPOVER");
        // The station loads the specimen again; a reading is taken as the
        // force passes each level.
        const double held = std::abs(work.Channel(1).value);
        const int started = sim->TestsStarted();
        Click("BUT_START");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim->TestsStarted() == started + 1; }, 5000));
        const struct {
            double above;  // kN over the force the bend test left
            int row, column;
            const char* reading;
        } cells[] = {{2, 0, 1, "fKP1_0"}, {5, 1, 1, "fKP1_1"}, {8, 2, 3, "fKP2_2"}};
        std::vector<std::string> shown;
        double previous = 0.0;
        for (const auto& c : cells) {
            QTableWidgetItem* item = table->item(c.row, c.column);
            ASSERT_NE(item, nullptr) << c.row << "," << c.column;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return std::abs(work.Channel(1).value) > held + c.above; }, 10000))
                << c.above;
            // The live value is taken just before the tap, so the stored reading must match it to
            // within 1e-3.
            const double live = work.Channel(1).value;
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(item).center());
            const double reading = method.GetFloat(c.reading);
            EXPECT_NEAR(reading, live, 1e-3) << c.reading;
            // Each reading must exceed the one before, since the force keeps rising.
            EXPECT_GT(std::abs(reading), previous) << c.reading;
            previous = std::abs(reading);
            // The cell shows the reading as rounded text, so it is compared with a small tolerance
            // rather than exactly.
            EXPECT_NEAR(StrToFloatEx(item->text().toStdString()), reading, 0.0006)
                << item->text().toStdString();
            shown.push_back(item->text().toStdString());
        }
        Click("BUT_STOP");
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() != C_Work::kRunning; }, 5000));

        Click("MegaButton42");
        // The report is built asynchronously after MegaButton42, so the wait lasts until it has
        // one page.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->findChild<C_Otchet*>("C_Otchet1")->PageCount() == 1; }, 5000));
        const QString pdf = QString::fromStdString(
            (testsupport::TestOutputFolder() / "operator_day_poverka.pdf").string());
        ASSERT_TRUE(window->findChild<C_Otchet*>("C_Otchet1")->WritePdf(pdf));
        const auto text = testsupport::PdfText(pdf);
        if (!text) GTEST_SKIP() << "pdftotext is not installed";
        const std::string words = testsupport::Squeezed(*text);
        // Each figure, exactly as the table showed it, must appear in the PDF's squeezed text.
        for (const std::string& figure : shown)
            EXPECT_NE(words.find(figure), std::string::npos) << figure;
    }
}

}  // namespace
