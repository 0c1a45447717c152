// The file panels of the real window, offscreen, against a fake unit: save
// and export, open, the journal button, the report preview's buttons and the
// report row choice; renderings of each for a person to look at.

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "console/file_places.h"
#include "console/geometry.h"
#include "console/paramlist.h"
#include "console/qt_russian.h"
#include "console_rig.h"
#include "controls/cgrafic.h"
#include "controls/cotchet.h"
#include "controls/megabutton.h"
#include "controls/symbolfont.h"
#include "controls/tfkeyboard.h"
#include "platform/launcher.h"
#include "protocols/creport.h"
#include "station/station_files.h"
#include "support/poppler.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;
namespace fs = std::filesystem;

// ----- names

TEST(SaveNames, NamesThatLeaveTheFolderOrHideAreRefused) {
    // An empty result means the name is taken. A separator anywhere, the names "." and "..", and a
    // leading dot are refused; a dot inside the name or at its end is not.
    const std::pair<const char*, bool> cases[] = {
        {"Испытание", true}, {"Протокол № 3 от 05.03.2026", true},
        {"a.b", true},       {"trailing.", true},
        {"a/b", false},      {"/etc/passwd", false},
        {"../../x", false},  {"..", false},
        {".", false},        {".hidden", false},
        {"", true},  // the panel puts the default name in first
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(console::RefusedFileName(name).empty(), ok) << name;
}

// ----- the window

class FakeLauncher final : public platform::Launcher {
public:
    // Each query is recorded; asked is mutable because this override is const.
    bool Installed(const std::string& program) const override {
        asked.push_back(program);
        return installed;
    }
    // The program is recorded as started even when refused. Start succeeds only when refuse is
    // empty, and its text becomes the error given back.
    bool Start(const std::string& program, std::string& error) override {
        started.push_back(program);
        error = refuse;
        return refuse.empty();
    }
    bool installed = false;
    std::string refuse;
    mutable std::vector<std::string> asked;
    std::vector<std::string> started;
};

// Exact match on the item's text, read as UTF-8; returns -1 when no row matches.
int RowOf(const QListWidget& list, const char* text) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->text() == QString::fromUtf8(text)) return i;
    }
    return -1;
}

// Every file under a folder, to see that nothing else was written.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files.insert(e.path().string());
    return files;
}

void SavePicture(QWidget* w, const char* file) {
    // Pending layout and paint events are run first so the grab shows the widget as it now stands.
    QApplication::processEvents();
    w->grab().save(QString::fromStdString((testsupport::TestOutputFolder() / file).string()));
}

class FilePanels : public ::testing::Test {
protected:
    // The keyboard setting is written before Start so the window reads it when it starts.
    // keyboardMode is already set by then, because a derived fixture's constructor runs before
    // SetUp.
    void SetUp() override {
        // The configuration's "Использовать Вирт. клавиатуру".
        rig.Setting("7", "Использовать Вирт. клавиатуру", keyboardMode);
        rig.Start();
        rig.Click("Butt_OK");
        rig.StopPolling();
        // The fake launcher replaces the real one, so the journal button never starts a real
        // program.
        rig.window->SetLauncher(&launcher);
    }

    // The method is picked by its row text, and activated is emitted by hand because
    // setCurrentIndex alone does not emit it. TENZ_ON is clicked only when its state differs, so
    // the extensometer ends up as asked either way.
    void ChooseMethod(const char* method, int sampleType, bool extensometer) {
        auto* methods = rig.Find<QListWidget>("Mirandex");
        methods->setCurrentRow(RowOf(*methods, method));
        auto* samples = rig.Find<QComboBox>("ObrazecList");
        samples->setCurrentIndex(sampleType);
        emit samples->activated(sampleType);
        if (rig.Find<TMegaButton>("TENZ_ON")->Down != extensometer) rig.Click("TENZ_ON");
    }

    // A finished test of the method chosen: a curve, stop, results.
    void RunTest() {
        RecordCurve();
        StopTest();
    }
    // Command(1) starts the test. Channels 1 to 3 take raw values, then 201 samples follow with
    // displacement l from 0 to 10 in steps of 0.05 and force 20 * l up to l = 2, then 40 + 5 * (l
    // - 2). For example, i = 100 gives time 10, l = 5 and force 55; the last sample has force 80.
    void RecordCurve() {
        C_Work& work = *rig.window->Work();
        rig.window->Command(1);
        for (int c = 1; c <= 3; ++c)
            work.Channel(c).rawMode = true;
        for (int i = 0; i <= 200; ++i) {
            const double l = 0.05 * i;
            const double f = l < 2.0 ? 20.0 * l : 40.0 + 5.0 * (l - 2.0);
            rig.unit->Emit(0.1 * i, f, l, 0.01 * l);
        }
    }
    // Command(2) stops the test and queued work is drained; any message the stop raises is
    // acknowledged so the next step starts with none.
    void StopTest() {
        rig.window->Command(2);
        ConsoleRig::Drain();
        if (!rig.window->MessageText().empty()) rig.Click("Butt_OK");
    }

    // The folder that saving uses for a method: SaveTest/<method> under the rig's folder.
    std::string MethodFolder(const char* method) const {
        return rig.folder.File("SaveTest/" + std::string(method));
    }

    // A tap on a row of a list or tree, once the file system model has it.
    static void Tap(QAbstractItemView* view, const QModelIndex& at) {
        ASSERT_TRUE(at.isValid());
        // Scrolled first so that the row's visual rectangle lies inside the viewport before the
        // click.
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }
    // The file system model fills in rows from the event loop. The wait lasts up to 5000 ms until
    // the path has an index that is a direct child of the view's root, is counted in the root's
    // rows and is laid out on screen. A failed wait is only an EXPECT; Tap's ASSERT then stops on
    // the invalid index.
    static QModelIndex WaitForRow(QAbstractItemView* view, const std::string& path) {
        auto* model = static_cast<QFileSystemModel*>(view->model());
        const QString p = QString::fromStdString(path);
        const bool listed = QTest::qWaitFor(
            [&] {
                const QModelIndex at = model->index(p);
                return at.isValid() && at.parent() == view->rootIndex() &&
                       model->rowCount(view->rootIndex()) > at.row() &&
                       !view->visualRect(at).isEmpty();
            },
            5000);
        EXPECT_TRUE(listed) << path;
        return model->index(p);
    }

    int keyboardMode = 0;
    ConsoleRig rig;
    FakeLauncher launcher;
};

class FilePanelsByTouch : public FilePanels {
protected:
    // Set in the constructor, before SetUp reads it, so the touch fixture starts with the
    // on-screen keyboard in use.
    FilePanelsByTouch() { keyboardMode = 1; }
};

TEST_F(FilePanelsByTouch, ThePrintPanelsFileNameIsTypedOnTheKeyboardAndThePdfGoesBesideTheTests) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    // Command(35) opens the protocol preview; its PRINT button is pressed below.
    rig.window->Command(35);
    TFKeyBoard* keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
    keyboard->ShowKeyboard(0);
    bool clear = false;
    // Queued before PRINT is pressed, this runs from the event loop while the print panel is up,
    // which is when its widgets exist. The checks after rig.Click("PRINT") see what it found.
    QTimer::singleShot(0, [&] {
        auto* name = rig.Find<QLineEdit>("PrintFile");
        ASSERT_NE(name, nullptr);
        if (auto* pdf = rig.Find<TMegaButton>("PrintToPdf"))
            QTest::mouseClick(pdf, Qt::LeftButton, {}, pdf->rect().center());
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        ASSERT_TRUE(keyboard->isVisible());
        // The keyboard's rectangle must not overlap the file name field mapped to global
        // coordinates.
        clear =
            !keyboard->geometry().intersects(QRect(name->mapToGlobal(QPoint(0, 0)), name->size()));
        // The whole text is selected so the two keys replace the default name, leaving exactly
        // "p1".
        name->selectAll();
        for (const char* key : {"K_080", "K_49"}) {
            auto* b = keyboard->findChild<TMegaButton*>(key);
            ASSERT_NE(b, nullptr) << key;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        }
        EXPECT_EQ(name->text().toStdString(), "p1");
        rig.Click("PrintOk");
    });
    rig.Click("PRINT");
    EXPECT_TRUE(clear) << "the keyboard covers the file name";
    EXPECT_FALSE(keyboard->isVisible());
    // A bare name goes into the method's test folder with ".pdf" appended.
    const std::string pdf = MethodFolder("ГОСТ 1497") + "/p1.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(rig.window->MessageText(), "ПРОТОКОЛ ЗАПИСАН В ФАЙЛ " + pdf);
    rig.Click("Butt_OK");

    // A file that cannot be written is said so, with its name.
    const std::string blocked = rig.folder.File("blocked");
    // A plain file named "blocked" makes "blocked/p.pdf" impossible to create, so the message must
    // name that path and give the reason.
    std::ofstream(blocked) << "a file, not a folder";
    QTimer::singleShot(0, [&] {
        if (auto* pdf = rig.Find<TMegaButton>("PrintToPdf"))
            QTest::mouseClick(pdf, Qt::LeftButton, {}, pdf->rect().center());
        rig.Find<QLineEdit>("PrintFile")->setText(QString::fromStdString(blocked + "/p.pdf"));
        rig.Click("PrintOk");
    });
    rig.Click("PRINT");
    EXPECT_EQ(rig.window->MessageText(), "ПРОТОКОЛ НЕ ЗАПИСАН В ФАЙЛ " + blocked +
                                             "/p.pdf: НЕТ ДОСТУПА К ПАПКЕ ИЛИ НЕТ МЕСТА НА ДИСКЕ");
    // PdfText gives nothing when the text tool is missing, and the page check is then skipped.
    if (const auto text = testsupport::PdfText(QString::fromStdString(pdf), {"-layout"})) {
        EXPECT_NE(text->find("Лист 1"), std::string::npos);
    }
}

// ENTER on the on-screen keyboard prints as ПЕЧАТЬ does; the keyboard
// leaves the print panel's buttons in sight.
TEST_F(FilePanelsByTouch, KeyboardEnterPrintsThePdf) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    rig.window->Command(35);
    TFKeyBoard* keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
    keyboard->ShowKeyboard(0);
    std::vector<std::string> covered;
    QTimer::singleShot(0, [&] {
        auto* name = rig.Find<QLineEdit>("PrintFile");
        ASSERT_NE(name, nullptr);
        if (auto* pdf = rig.Find<TMegaButton>("PrintToPdf"))
            QTest::mouseClick(pdf, Qt::LeftButton, {}, pdf->rect().center());
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        ASSERT_TRUE(keyboard->isVisible());
        // Each button that the keyboard's rectangle covers is collected, so a failure names it.
        for (const char* b : {"PrintOk", "PrintCancel"}) {
            auto* w = rig.Find<QWidget>(b);
            if (keyboard->geometry().intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                covered.push_back(b);
        }
        name->setText("p2");
        auto* enter = keyboard->findChild<TMegaButton*>("C_E");
        QTest::mouseClick(enter, Qt::LeftButton, {}, enter->rect().center());
        // A panel that took no notice is closed, so the test goes on.
        QTimer::singleShot(0, [&] {
            if (auto* cancel = rig.window->findChild<TMegaButton*>("PrintCancel"))
                QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        });
    });
    rig.Click("PRINT");
    // The text after << is evaluated only when the check fails, which is when covered is not
    // empty, so front() is read only then.
    EXPECT_TRUE(covered.empty()) << covered.front();
    EXPECT_TRUE(fs::exists(MethodFolder("ГОСТ 1497") + "/p2.pdf"));
}

// After the calculation every list shows what the method holds, the values
// the calculation used and wrote (the final gauge length among them), as
// the saved file holds them.
TEST_F(FilePanels, EveryListShowsTheCalculatedValues) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    rig.Drain();
    // The four lists are taken in group order 0 to 3, matching the station's params[group].
    const char* names[] = {"ListPodgotov", "ListStart", "ListFinish", "ListResult"};
    std::vector<std::vector<std::string>> shown;
    for (const char* name : names) {
        auto* list = rig.Find<console::ParamList>(name);
        std::vector<std::string> values;
        for (int r = 0; r < list->rowCount(); ++r)
            values.push_back(list->ValueAt(r));
        shown.push_back(values);
    }
    C_Work& work = *rig.window->Work();
    auto& lines = rig.window->Station().Lists().params;
    for (int group = 0; group < 4; ++group) {
        // The station's lines for each group are rebuilt after the shown values were captured, so
        // the check proves the lists held what the method now holds.
        work.Methods().RefreshList(group);
        ASSERT_EQ(shown[group].size(), lines[group].size()) << names[group];
        for (size_t r = 0; r < lines[group].size(); ++r)
            EXPECT_EQ(shown[group][r], console::SplitListLine(lines[group][r]).value)
                << names[group] << " " << lines[group][r];
    }
    // fLK is among the values the calculation wrote, and it must be positive after a finished
    // test.
    const double lk = work.Methods().Current()->GetFloat("fLK");
    EXPECT_GT(lk, 0.0);
}

TEST_F(FilePanels, SaveWithAnEmptyNameWritesTheDatedProtocolThatReloadsEqual) {
    ChooseMethod("ГОСТ 1497", 1, true);
    RunTest();
    rig.window->Command(33);
    auto* panel = rig.Find<QWidget>("DIALOG_SAVE");
    ASSERT_FALSE(panel->isHidden());
    // Centred on a 1390 by 755 screen with integer division; a panel 600 wide, for example, sits
    // at x = 395.
    EXPECT_EQ(panel->pos(), QPoint((1390 - panel->width()) / 2, (755 - panel->height()) / 2));
    // The method's folder is made, and the tree and the path point into it.
    const std::string folder = MethodFolder("ГОСТ 1497");
    EXPECT_TRUE(fs::is_directory(folder));
    auto* tree = rig.Find<QTreeView>("CDirectoryOutline1");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    EXPECT_EQ(model->filePath(tree->currentIndex()).toStdString(), folder);
    EXPECT_EQ(model->filePath(tree->rootIndex()).toStdString(), rig.folder.File("SaveTest"));
    auto* name = rig.Find<QLineEdit>("Edit4");
    auto* path = rig.Find<QLineEdit>("Edit5");
    EXPECT_EQ(name->text().toStdString(), "Протокол № 1 от 05.03.2024");
    EXPECT_EQ(path->text().toStdString(), folder + "/Протокол № 1 от 05.03.2024");
    EXPECT_TRUE(path->isReadOnly());
    SavePicture(panel, "file_panels_save.png");

    // With the name cleared, saving puts in the default name built from the clock at that moment,
    // so the date in the file name becomes 30.11.2024, not the 05.03.2024 shown when the panel
    // opened.
    name->clear();
    rig.clock.now = {2024, 11, 30, 9, 0, 0};
    rig.Click("SAVE_DIALOG");
    EXPECT_TRUE(panel->isHidden());
    const std::string file = folder + "/Протокол № 1 от 30.11.2024.ipc";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(name->text().toStdString(), "Протокол № 1 от 30.11.2024");
    EXPECT_TRUE(rig.fileErrors.messages.empty());

    // A fresh station reads back what the window held.
    C_Work& work = *rig.window->Work();
    // A separate station loads the file, so the comparison does not depend on anything still held
    // by the window.
    testsupport::Station other;
    other.StartUp();
    ASSERT_TRUE(other.work.LoadTestFile(file));
    EXPECT_EQ(other.work.Methods().CurrentIndex(), work.Methods().CurrentIndex());
    EXPECT_EQ(other.work.Methods().SampleType(), 1);
    EXPECT_EQ(other.work.Methods().Extensometer(), 1);
    // Time, force, displacement and extensometer are stored.
    for (int ch = 0; ch <= 3; ++ch) {
        ASSERT_EQ(other.work.Buffer().GetCount(ch), work.Buffer().GetCount(ch)) << ch;
        for (int i = 0; i < work.Buffer().GetCount(ch); ++i)
            ASSERT_EQ(other.work.Buffer().GetValue(ch, i), work.Buffer().GetValue(ch, i));
    }
    const C_Parametr& saved = *work.Methods().Current();
    const C_Parametr& loaded = *other.work.Methods().Current();
    ASSERT_EQ(loaded.Count(), saved.Count());
    // Parameters are compared as text, as the lists and the protocol show them.
    for (int i = 0; i < saved.Count(); ++i)
        EXPECT_EQ(loaded.ValueToText(i), saved.ValueToText(i)) << saved.Record(i)->name;
}

TEST_F(FilePanelsByTouch, ANameTypedOnTheKeyboardIsSavedAndEveryWayOutHidesIt) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    TFKeyBoard* keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
    ASSERT_NE(keyboard, nullptr);
    auto* name = rig.Find<QLineEdit>("Edit4");
    // The same name is typed for each way out: saving writes the .ipc, export writes the .csv (and
    // the .txt), and cancel writes nothing. The keyboard must be hidden after each, and focus must
    // stay on the field while typing.
    for (const char* button : {"SAVE_DIALOG", "SAVE_DIALOG_EXP", "CANCEL_DIALOG"}) {
        rig.window->Command(33);
        EXPECT_FALSE(keyboard->isVisible()) << button;
        name->clear();
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        ASSERT_TRUE(keyboard->isVisible()) << button;
        for (const char* key : {"K_065", "K_066", "K_49"}) {
            auto* b = keyboard->findChild<TMegaButton*>(key);
            ASSERT_NE(b, nullptr) << key;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        }
        EXPECT_EQ(name->text().toStdString(), "ab1");
        EXPECT_TRUE(name->hasFocus());
        rig.Click(button);
        EXPECT_FALSE(keyboard->isVisible()) << button;
        // What was written is confirmed; the operator acknowledges it.
        if (!rig.window->MessageText().empty()) rig.Click("Butt_OK");
    }
    const std::string base = MethodFolder("ГОСТ 1497") + "/ab1";
    EXPECT_TRUE(fs::exists(base + ".ipc"));
    EXPECT_TRUE(fs::exists(base + ".csv"));
}

TEST_F(FilePanels, ExportWritesTheTextAndTheTableBesideEachOther) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    rig.window->Command(33);
    rig.Find<QLineEdit>("Edit4")->setText(QString::fromUtf8("Кривая образца 5"));
    rig.Click("SAVE_DIALOG_EXP");
    EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
    const std::string base = MethodFolder("ГОСТ 1497") + "/Кривая образца 5";
    // Each of the two export files must hold more than a header, and export writes no test file.
    EXPECT_GT(fs::file_size(base + ".txt"), 1000u);
    EXPECT_GT(fs::file_size(base + ".csv"), 1000u);
    EXPECT_FALSE(fs::exists(base + ".ipc"));
}

TEST_F(FilePanels, AFileAlreadyThereIsReplacedOnlyOnYesAndASaveIsConfirmed) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    struct Case {
        const char* button;
        // Only that one file exists before the save, so the question can come only from it.
        const char* existing;  // the one file already there
        const char* saved;     // the confirmation
    };
    const Case cases[] = {
        {"SAVE_DIALOG", ".ipc", "Файл сохранен: Образец 7.ipc"},
        {"SAVE_DIALOG_EXP", ".csv", "Файлы сохранены: Образец 7.txt, Образец 7.csv"},
    };
    const std::string base = MethodFolder("ГОСТ 1497") + "/Образец 7";
    auto* panel = rig.Find<QWidget>("DIALOG_SAVE");
    auto* name = rig.Find<QLineEdit>("Edit4");
    const auto content = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The folder is made here because the old file is written before the panel is ever opened.
    fs::create_directories(MethodFolder("ГОСТ 1497"));
    for (const Case& c : cases) {
        for (const char* ext : {".ipc", ".txt", ".csv"})
            fs::remove(base + ext);
        std::ofstream(base + c.existing) << "old";
        // Butt_NO first and then Butt_YES: the first answer must leave the old content and the
        // panel with its name, and the second must replace the file.
        for (const char* answer : {"Butt_NO", "Butt_YES"}) {
            rig.window->Command(33);
            name->setText(QString::fromUtf8("Образец 7"));
            rig.Click(c.button);
            EXPECT_EQ(rig.window->MessageText(), "Файл существует. Заменить?") << c.button;
            EXPECT_FALSE(rig.Find<QWidget>("Butt_YES")->isHidden());
            EXPECT_FALSE(rig.Find<QWidget>("Butt_NO")->isHidden());
            EXPECT_EQ(content(base + c.existing), "old") << c.button;
            rig.Click(answer);
            if (std::string(answer) == "Butt_NO") {
                // Nothing written; the panel is back for another name.
                EXPECT_EQ(content(base + c.existing), "old") << c.button;
                EXPECT_FALSE(panel->isHidden()) << c.button;
                EXPECT_EQ(name->text().toStdString(), "Образец 7");
                EXPECT_EQ(rig.window->MessageText(), "") << c.button;
                rig.Click("CANCEL_DIALOG");
            }
        }
        EXPECT_TRUE(panel->isHidden()) << c.button;
        EXPECT_GT(content(base + c.existing).size(), 1000u) << c.button;
        EXPECT_EQ(rig.window->MessageText(), c.saved) << c.button;
        rig.Click("Butt_OK");
    }
    // A new name is written without a question, and confirmed.
    rig.window->Command(33);
    name->setText(QString::fromUtf8("Образец 8"));
    rig.Click("SAVE_DIALOG");
    EXPECT_EQ(rig.window->MessageText(), "Файл сохранен: Образец 8.ipc");
    EXPECT_TRUE(fs::exists(MethodFolder("ГОСТ 1497") + "/Образец 8.ipc"));
    EXPECT_TRUE(rig.fileErrors.messages.empty());
}

TEST_F(FilePanels, ARefusedNameWritesNothingAndKeepsThePanel) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    // Longer than the file system takes once the extension and the
    // temporary file's suffix are added.
    std::string tooLong;
    // Each "ж" is two bytes in UTF-8, so the loop ends one or two bytes beyond kMaxFileNameBytes.
    while (tooLong.size() <= console::kMaxFileNameBytes)
        tooLong += "ж";
    // The names cover leaving the folder, dot names, control characters (tab, newline, an embedded
    // NUL kept by the explicit length of 3, and DEL), a drive prefix, "?" and too many bytes.
    const std::string names[] = {"../Протокол", "a/b",        "..",         ".",
                                 ".скрытый",    "Образец\tN", "Образец\n2", std::string("a\0b", 3),
                                 "a\x7f",       "C:Образец",  "что?",       tooLong};
    const char* buttons[] = {"SAVE_DIALOG", "SAVE_DIALOG_EXP"};
    for (const char* button : buttons) {
        for (const std::string& typed : names) {
            rig.window->Command(33);
            // The snapshot is taken after the panel opens, so a method folder made by opening is
            // not counted as written by the save.
            const std::set<std::string> before = FilesUnder(rig.folder.path());
            rig.Find<QLineEdit>("Edit4")->setText(
                QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())));
            rig.Click(button);
            EXPECT_FALSE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden()) << typed;
            EXPECT_FALSE(rig.Find<QLabel>("SaveWarning")->text().isEmpty()) << typed;
            if (typed == "Образец\tN")
                SavePicture(rig.Find<QWidget>("DIALOG_SAVE"), "file_panels_name_refused.png");
            EXPECT_EQ(FilesUnder(rig.folder.path()), before) << button << " " << typed;
            EXPECT_TRUE(rig.fileErrors.messages.empty());
            rig.Click("CANCEL_DIALOG");
            EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
        }
    }
    // The next opening starts without the warning.
    rig.window->Command(33);
    // A warning left from a refused name does not carry over to the next opening.
    EXPECT_TRUE(rig.Find<QLabel>("SaveWarning")->text().isEmpty());
}

TEST_F(FilePanels, TheLongestNameTakenIsWrittenTestAndExportAndOneByteMoreIsRefusedWithItsReason) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    // Starts with kMaxFileNameBytes % 2 letters 'a' (none or one), so the two-byte "ж" steps land
    // exactly on the limit; a limit of 201, for example, gives one 'a' and 100 of "ж".
    std::string longest(console::kMaxFileNameBytes % 2, 'a');
    while (longest.size() < console::kMaxFileNameBytes)
        longest += "ж";
    ASSERT_EQ(longest.size(), console::kMaxFileNameBytes);
    const std::string folder = MethodFolder("ГОСТ 1497");
    for (const char* button : {"SAVE_DIALOG", "SAVE_DIALOG_EXP"}) {
        rig.window->Command(33);
        // One more "ж" puts the name over the limit, and the warning must say it is too long.
        rig.Find<QLineEdit>("Edit4")->setText(QString::fromStdString("ж" + longest));
        rig.Click(button);
        EXPECT_NE(rig.Find<QLabel>("SaveWarning")->text().toStdString().find("СЛИШКОМ ДЛИННОЕ"),
                  std::string::npos);
        rig.Find<QLineEdit>("Edit4")->setText(QString::fromStdString(longest));
        // The longest name taken must close the panel on save and then on export; each
        // confirmation is acknowledged.
        rig.Click(button);
        EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden()) << button;
        rig.Click("Butt_OK");
    }
    EXPECT_TRUE(fs::exists(folder + "/" + longest + ".ipc"));
    EXPECT_TRUE(fs::exists(folder + "/" + longest + ".txt"));
    EXPECT_TRUE(fs::exists(folder + "/" + longest + ".csv"));
    EXPECT_TRUE(rig.fileErrors.messages.empty());
}

TEST_F(FilePanels, AMethodFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    // A file where the method's folder belongs.
    std::ofstream(MethodFolder("ГОСТ 1497")) << "x";
    const std::set<std::string> before = FilesUnder(rig.folder.path());
    rig.window->Command(33);
    // Opening the panel already tries to make the folder, and fails with one error whose caption
    // is "Ошибка" and whose text names the method.
    ASSERT_EQ(rig.fileErrors.messages.size(), 1u);
    EXPECT_EQ(rig.fileErrors.messages[0].caption, "Ошибка");
    EXPECT_NE(rig.fileErrors.messages[0].text.find("ГОСТ 1497"), std::string::npos);
    EXPECT_FALSE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
    rig.Click("SAVE_DIALOG");
    EXPECT_FALSE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
    EXPECT_EQ(rig.Find<QLabel>("SaveWarning")->text().toStdString(), "ПАПКА НЕ ВЫБРАНА");
    EXPECT_EQ(FilesUnder(rig.folder.path()), before);
}

TEST_F(FilePanels, ATapOnAnotherFolderSavesThere) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    const std::string archive = rig.folder.File("SaveTest/Архив");
    fs::create_directory(archive);
    rig.window->Command(33);
    // The places begin with the station's own tests; each is a folder.
    auto* places = rig.Find<QComboBox>("DriveComboBox1");
    ASSERT_GE(places->count(), 1);
    EXPECT_EQ(places->itemData(0).toString().toStdString(), rig.folder.File("SaveTest"));
    auto* tree = rig.Find<QTreeView>("CDirectoryOutline1");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    auto* path = rig.Find<QLineEdit>("Edit5");
    // Choosing a place roots the tree there and saves into it.
    for (int i = places->count() - 1; i >= 0; --i) {
        const std::string place = places->itemData(i).toString().toStdString();
        EXPECT_TRUE(fs::is_directory(place)) << place;
        places->setCurrentIndex(i);
        emit places->activated(i);
        EXPECT_EQ(model->filePath(tree->rootIndex()).toStdString(), place);
        // The path field follows the chosen place with the current name appended.
        EXPECT_EQ(path->text().toStdString(),
                  place + "/" + rig.Find<QLineEdit>("Edit4")->text().toStdString());
    }
    Tap(tree, WaitForRow(tree, archive));
    rig.Find<QLineEdit>("Edit4")->setText(QString::fromUtf8("Образец 2"));
    // The tapped folder becomes the target, and the path follows the name as it is typed.
    EXPECT_EQ(path->text().toStdString(), archive + "/Образец 2");
    rig.Click("SAVE_DIALOG");
    EXPECT_TRUE(fs::exists(archive + "/Образец 2.ipc"));
}

TEST_F(FilePanels, OpeningASavedTestRestoresItsChoicesAndShowsItsCurve) {
    ChooseMethod("ГОСТ 1497", 1, true);
    RunTest();
    C_Work& work = *rig.window->Work();
    // Channel 1 holds the 201 emitted samples, less whatever the station drops; more than 150 must
    // be there.
    const int samples = work.Buffer().GetCount(1);
    ASSERT_GT(samples, 150);
    const size_t markers = work.Buffer().picPoints.size();
    ASSERT_GT(markers, 0u);
    auto* results = rig.Find<console::ParamList>("ListResult");
    auto resultsShown = [results] {
        std::vector<std::string> shown;
        for (int row = 0; row < results->rowCount(); ++row)
            shown.push_back(results->ValueAt(row));
        return shown;
    };
    const std::vector<std::string> resultsBefore = resultsShown();
    rig.window->Command(33);
    rig.Click("SAVE_DIALOG");
    const std::string file = MethodFolder("ГОСТ 1497") + "/Протокол № 1 от 05.03.2024.ipc";
    ASSERT_TRUE(fs::exists(file));
    // A non-test file beside the saved test, to show that the open panel lists only tests.
    std::ofstream(MethodFolder("ГОСТ 1497") + "/заметки.txt") << "x";

    // Another method, sample and extensometer switch, and an empty buffer.
    rig.window->Command(32);
    ChooseMethod("ГОСТ 12004", 0, false);
    ASSERT_EQ(work.Buffer().GetCount(1), 0);
    // The traces are cleared so that dispatched holds only what opening sends.
    rig.ClearTraces();

    rig.window->Command(34);
    auto* panel = rig.Find<QWidget>("OPENFILE_PANEL");
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->pos(), QPoint((1390 - panel->width()) / 2, (755 - panel->height()) / 2));
    // No tests of this method yet: the tree shows the station's tests.
    auto* tree = rig.Find<QTreeView>("CDirectoryOutline2");
    Tap(tree, WaitForRow(tree, MethodFolder("ГОСТ 1497")));
    auto* files = rig.Find<QListView>("FileListBox1");
    const QModelIndex saved = WaitForRow(files, file);
    // Only tests are listed.
    EXPECT_EQ(files->model()->rowCount(files->rootIndex()), 1);
    Tap(files, saved);
    SavePicture(panel, "file_panels_open.png");
    rig.Click("OPENFILE_BUT");

    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(rig.Find<QListWidget>("Mirandex")->currentItem()->text().toStdString(), "ГОСТ 1497");
    EXPECT_EQ(rig.Find<QComboBox>("ObrazecList")->currentIndex(), 1);
    EXPECT_TRUE(rig.Find<TMegaButton>("TENZ_ON")->Down);
    // The last command sent out on opening must be 243.
    EXPECT_EQ(rig.dispatched.back(), 243);
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 1);
    EXPECT_EQ(work.Buffer().GetCount(1), samples);
    // Its markers and results at once, without ОБНОВИТЬ РАСЧЕТ.
    EXPECT_EQ(work.Buffer().picPoints.size(), markers);
    // Markers and results are compared with those from before saving, with no recalculation
    // pressed.
    EXPECT_EQ(resultsShown(), resultsBefore);
    auto* plot = rig.Find<CGrafic>("CGraficRes");
    int curve = 0;
    const QImage picture = plot->Picture();
    // Pixels in exactly the plot's curve colour are counted; more than 100 means a curve was
    // drawn, not just the grid.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            curve += picture.pixel(x, y) == draw::ColorRef(plot->ColorGrafik).rgb() ? 1 : 0;
    }
    EXPECT_GT(curve, 100);
}

// The print windows the operator drew on the result plot are the test's:
// ОБНОВИТЬ РАСЧЕТ, printing, saving and opening keep them, one extra sheet
// each, and a new test starts without them.
TEST_F(FilePanels, PrintWindowsStayThroughRecalculationPrintingSavingAndOpening) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    C_Work& work = *rig.window->Work();
    auto* plot = rig.Find<CGrafic>("CGraficRes");
    rig.Click("PLOT2_4");  // "Область для печати"
    // Each press and release pair draws one print window, two in all.
    const std::pair<QPoint, QPoint> drags[] = {{{80, 220}, {200, 100}}, {{230, 160}, {340, 60}}};
    for (const auto& [from, to] : drags) {
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    }
    ASSERT_EQ(work.Buffer().printRects.size(), 2u);
    const std::vector<C_Buffer::SPrintRect> drawn = work.Buffer().printRects;
    // Compares every rectangle field by field with the ones first drawn; the ASSERT inside returns
    // only from this lambda.
    const auto kept = [&](const std::string& after) {
        const std::vector<C_Buffer::SPrintRect>& now = work.Buffer().printRects;
        ASSERT_EQ(now.size(), drawn.size()) << after;
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].xChannel, drawn[i].xChannel) << after << i;
            EXPECT_EQ(now[i].yChannel, drawn[i].yChannel) << after << i;
            EXPECT_EQ(now[i].lowerX, drawn[i].lowerX) << after << i;
            EXPECT_EQ(now[i].upperX, drawn[i].upperX) << after << i;
            EXPECT_EQ(now[i].upperY, drawn[i].upperY) << after << i;
            EXPECT_EQ(now[i].lowerY, drawn[i].lowerY) << after << i;
        }
    };
    // The protocol as printed: the test's sheet and one per window.
    const auto printed = [&](const std::string& after, const char* pdfName) {
        rig.window->Command(35);
        EXPECT_EQ(rig.Find<C_Otchet>("C_Otchet1")->PageCount(), 3) << after;
        const QString pdf =
            QString::fromStdString((testsupport::TestOutputFolder() / pdfName).string());
        EXPECT_TRUE(rig.Find<C_Otchet>("C_Otchet1")->WritePdf(pdf));
        const std::optional<std::string> text = testsupport::PdfText(pdf);
        if (text) {
            const std::string words = testsupport::Squeezed(*text);
            for (const char* sheet : {"Лист1из3", "Лист2из3", "Лист3из3"})
                EXPECT_NE(words.find(sheet), std::string::npos) << after << ": " << sheet;
            EXPECT_EQ(words.find("из4"), std::string::npos) << after;
        }
        rig.Click("BACK_BUT");
        kept(after + ", printed");
    };
    // Waits up to 5000 ms for both the file and the confirmation, then acknowledges it.
    const auto save = [&](const char* name) {
        rig.window->Command(33);
        rig.Find<QLineEdit>("Edit4")->setText(QString::fromUtf8(name));
        rig.Click("SAVE_DIALOG");
        const std::string file = MethodFolder("ГОСТ 1497") + "/" + name + ".ipc";
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(file); }, 5000)) << name;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return rig.window->MessageText().starts_with("Файл сохранен"); }, 5000))
            << name;
        rig.Click("Butt_OK");
        return file;
    };
    // Command(32) starts a new test, which must drop the windows; the file is then opened directly
    // through the station, and the wait lasts until samples arrive.
    const auto open = [&](const std::string& file) {
        rig.window->Command(32);  // a new test: the windows were the test before's
        EXPECT_TRUE(work.Buffer().printRects.empty());
        rig.window->Station().Files().OpenTestFile(file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return work.Buffer().GetCount(1) > 0; }, 5000));
        QApplication::processEvents();
    };

    rig.Click("RASCHET");  // "ОБНОВИТЬ РАСЧЕТ"
    kept("recalculated");
    printed("recalculated", "print_windows_run.pdf");
    printed("printed again", "print_windows_again.pdf");
    const std::string first = save("Окна");
    kept("saved");

    open(first);
    kept("opened");
    rig.Click("RASCHET");
    kept("opened, recalculated");
    printed("opened", "print_windows_opened.pdf");
    const std::string second = save("Окна снова");
    open(second);
    kept("saved again, opened");
    printed("saved again, opened", "print_windows_saved_again.pdf");
}

// "Время" on the set-up list is what the protocol prints: the time the test
// stopped, kept by later calculations, and an opened test's own.
TEST_F(FilePanels, TimeOnTheListIsTheTestsOwnAfterARunAndAnOpen) {
    ChooseMethod("ГОСТ 1497", 0, false);
    auto* list = rig.Find<console::ParamList>("ListPodgotov");
    // Finds the row by its caption in column 0. "no row" never matches a time, so a missing row
    // fails the comparison with a readable value.
    auto shown = [&] {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == QString::fromUtf8("Время")) return list->ValueAt(r);
        return std::string("no row");
    };
    auto printed = [&] {
        // The value the protocol prints, read from sTI of the current method.
        const C_Parametr* m = rig.window->Work()->Methods().Current();
        return m->ValueToText(m->IndexOf("sTI"));
    };
    // The stop in RunTest happens at this clock time, so it becomes the test's time.
    rig.clock.now = {2024, 3, 5, 14, 7, 9};
    RunTest();
    EXPECT_EQ(shown(), "14:07:09");
    EXPECT_EQ(printed(), "14:07:09");
    rig.window->Command(33);
    rig.Click("SAVE_DIALOG");
    const std::string file = MethodFolder("ГОСТ 1497") + "/Протокол № 1 от 05.03.2024.ipc";
    ASSERT_TRUE(fs::exists(file));

    // РАСЧЕТ later computes again; the test's time stays.
    rig.clock.now = {2024, 3, 5, 15, 30, 0};
    rig.Click("MODE_RESULT");
    EXPECT_EQ(shown(), "14:07:09");
    EXPECT_EQ(printed(), "14:07:09");

    rig.clock.now = {2024, 3, 5, 16, 0, 0};
    RunTest();
    EXPECT_EQ(shown(), "16:00:00");
    EXPECT_EQ(printed(), "16:00:00");

    rig.window->Command(34);
    auto* files = rig.Find<QListView>("FileListBox1");
    // The saved file is opened while the current test is from 16:00, so the time shown must switch
    // back to the file's own.
    Tap(files, WaitForRow(files, file));
    rig.Click("OPENFILE_BUT");
    ASSERT_TRUE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
    EXPECT_EQ(shown(), "14:07:09");
    rig.clock.now = {2024, 3, 5, 17, 0, 0};
    rig.Click("MODE_RESULT");
    EXPECT_EQ(shown(), "14:07:09");
    EXPECT_EQ(printed(), "14:07:09");
}

// A stop and an open draw each plot once, with the results: a long curve
// is not drawn over and over while the window waits.
TEST_F(FilePanels, AStopAndAnOpenDrawEachPlotOnceWithTheResults) {
    ChooseMethod("ГОСТ 1497", 0, false);
    auto* result = rig.Find<CGrafic>("CGraficRes");
    auto* live = rig.Find<CGrafic>("WorkPlotter");
    int resultDraws = 0;
    int liveDraws = 0;
    // The result plot's handler only counts draws. The live plot's own handler is kept and called
    // from the counting one, so that plot still draws as before.
    result->OnOutBuffer = [&](CGrafic*) { ++resultDraws; };
    const CGrafic::Event bend = live->OnOutBuffer;
    live->OnOutBuffer = [&](CGrafic* plot) {
        ++liveDraws;
        if (bend) bend(plot);
    };
    // What a plot shows is what a redraw from scratch gives now.
    auto upToDate = [](CGrafic* plot) {
        const QImage shown = plot->Picture();
        plot->DrawGrid();
        return shown == plot->Picture();
    };

    // The first stop also lays out the result screen, which redraws its plot.
    RunTest();
    // A second recording after the first stop, so the counts below cover a stop alone and not the
    // first layout of the result screen.
    RecordCurve();
    resultDraws = 0;
    liveDraws = 0;
    StopTest();
    EXPECT_EQ(resultDraws, 1);
    EXPECT_EQ(liveDraws, 1);
    ASSERT_FALSE(rig.window->Work()->Buffer().picPoints.empty());
    EXPECT_TRUE(upToDate(result));

    rig.window->Command(33);
    rig.Click("SAVE_DIALOG");
    // The second test of the day, so the default name carries number 2.
    const std::string file = MethodFolder("ГОСТ 1497") + "/Протокол № 2 от 05.03.2024.ipc";
    ASSERT_TRUE(fs::exists(file));
    rig.Click("Butt_OK");
    // A new test first, so opening has to bring the curve and the markers back.
    rig.window->Command(32);
    rig.window->Command(34);
    auto* files = rig.Find<QListView>("FileListBox1");
    Tap(files, WaitForRow(files, file));
    resultDraws = 0;
    liveDraws = 0;
    rig.Click("OPENFILE_BUT");
    ASSERT_TRUE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
    EXPECT_EQ(resultDraws, 1);
    EXPECT_EQ(liveDraws, 1);
    EXPECT_FALSE(rig.window->Work()->Buffer().picPoints.empty());
    EXPECT_TRUE(upToDate(result));
    EXPECT_TRUE(upToDate(live));
}

TEST_F(FilePanels, OpenWithNothingChosenOrAnUnreadableFileKeepsThePanel) {
    const std::string folder = MethodFolder("ГОСТ 1497");
    fs::create_directories(folder);
    std::ofstream(folder + "/битый.ipc") << "not a test";
    ChooseMethod("ГОСТ 1497", 0, false);
    rig.window->Command(34);
    // Cleared so that dispatched is empty unless opening sends something.
    rig.ClearTraces();
    // With no file chosen the button does nothing visible: the panel stays and no error is raised.
    rig.Click("OPENFILE_BUT");
    EXPECT_FALSE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
    EXPECT_TRUE(rig.fileErrors.messages.empty());

    auto* files = rig.Find<QListView>("FileListBox1");
    Tap(files, WaitForRow(files, folder + "/битый.ipc"));
    rig.Click("OPENFILE_BUT");
    // A file that cannot be read raises one error, keeps the panel and sends nothing out.
    EXPECT_EQ(rig.fileErrors.messages.size(), 1u);
    EXPECT_FALSE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
    EXPECT_TRUE(rig.dispatched.empty());
    rig.Click("OTMENA_BUT");
    EXPECT_TRUE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
}

// The window's own sink: file errors reach the message panel, not a box.
class FilePanelsOwnMessages : public FilePanels {
protected:
    void SetUp() override {
        // Set before the base SetUp, so the rig starts with the window's own message sink.
        rig.windowMessages = true;
        FilePanels::SetUp();
    }
};

TEST_F(FilePanelsOwnMessages, ADamagedFileIsNamedOnTheMessagePanel) {
    const std::string folder = MethodFolder("ГОСТ 1497");
    fs::create_directories(folder);
    const std::string path = folder + "/битый.ipc";
    std::ofstream(path) << "not a test";
    ChooseMethod("ГОСТ 1497", 0, false);
    rig.window->Command(34);
    auto* files = rig.Find<QListView>("FileListBox1");
    Tap(files, WaitForRow(files, path));
    rig.Click("OPENFILE_BUT");

    // "no" read as a little-endian length asks for 28526 bytes of a 10-byte file.
    EXPECT_EQ(rig.window->MessageText(),
              "Невозможно прочесть 28526 байт из файла '" + path +
                  "'\nФайл повреждён или записан не до конца. Из файла ничего не загружено.");
    EXPECT_FALSE(rig.Find<QWidget>("Butt_OK")->isHidden());
    // No other top-level window may be showing, so the error is not in a separate box.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == rig.window.get() || w->isHidden()) << w->metaObject()->className();
    SavePicture(rig.window.get(), "file_error_on_message_panel.png");
    rig.Click("Butt_OK");
    EXPECT_TRUE(rig.window->MessageText().empty());
    // Acknowledging clears the message while the open panel stays for another choice.
    EXPECT_FALSE(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden());
}

TEST(QtRussian, ThePrintDialogSpeaksRussian) {
    QTranslator* russian = console::InstallQtRussian(*QCoreApplication::instance());
    // A null translator means Qt's translations could not be found.
    ASSERT_NE(russian, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.resize(1024, 700);
        dialog.show();
        QApplication::processEvents();
        std::vector<std::string> buttons;
        // Only visible buttons are taken, so a hidden button cannot satisfy the check.
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->isVisible()) buttons.push_back(b->text().toStdString());
        dialog.grab().save(QString::fromStdString(
            (testsupport::TestOutputFolder() / "print_dialog.png").string()));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Печать");
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Отмена"), buttons.end());
        dialog.reject();
    }
    QCoreApplication::removeTranslator(russian);
    delete russian;
}

TEST_F(FilePanels, TheJournalStartsOnlyWhenInstalledBesideTheStation) {
    struct Case {
        bool installed;
        std::string refuse;
        bool started;
        std::string message;
    };
    const Case cases[] = {
        {false, "", false, "ПРОГРАММА ЖУРНАЛА НЕ УСТАНОВЛЕНА"},
        {true, "", true, ""},
        {true, "Permission denied", true, "ЖУРНАЛ НЕ ЗАПУЩЕН: Permission denied"},
    };
    for (const Case& c : cases) {
        // Assigned in place, so the pointer given to the window in SetUp still reaches it, and the
        // records start empty for each case.
        launcher = FakeLauncher();
        launcher.installed = c.installed;
        launcher.refuse = c.refuse;
        rig.window->Command(34);
        rig.Click("JURNAL");
        // The journal program is looked for in the station's folder under the name Mirandex, and
        // it is asked about exactly once per press.
        const std::string program = rig.folder.File("Mirandex");
        EXPECT_EQ(launcher.asked, std::vector<std::string>{program});
        EXPECT_EQ(launcher.started,
                  c.started ? std::vector<std::string>{program} : std::vector<std::string>{});
        EXPECT_EQ(rig.window->MessageText(), c.message);
        // Only a started journal closes the panel.
        EXPECT_EQ(rig.Find<QWidget>("OPENFILE_PANEL")->isHidden(), c.message.empty());
        if (!c.message.empty()) rig.Click("Butt_OK");
        rig.Click("OTMENA_BUT");
    }
}

// ----- report preview and row choice

class ReportPanels : public FilePanels {
protected:
    void SetUp() override {
        FilePanels::SetUp();
        ChooseMethod("ГОСТ 1497", 0, false);
        RunTest();
        // Each report test starts from a finished test of this method and keeps its parameters.
        method = rig.window->Work()->Methods().Current();
    }

    // Page 1 of the protocol as the preview holds it, as text.
    std::string FirstSheet(const char* file) {
        const QString pdf =
            QString::fromStdString((testsupport::TestOutputFolder() / file).string());
        EXPECT_TRUE(rig.Find<C_Otchet>("C_Otchet1")->WritePdf(pdf));
        // Page 1 only, with layout kept. An empty string when the text tool is missing, which the
        // tests below take as the signal to skip.
        return testsupport::PdfText(pdf, {"-layout", "-f", "1", "-l", "1"}).value_or("");
    }

    // The highest number in the first column of the parameter table.
    static int LastRow(const std::string& text) {
        int last = 0;
        const QRegularExpression row(QStringLiteral("^\\s*(\\d{1,2})\\s+\\S"));
        for (const QString& line : QString::fromStdString(text).split(u'\n')) {
            const QRegularExpressionMatch m = row.match(line);
            if (m.hasMatch()) last = std::max(last, m.captured(1).toInt());
        }
        return last;
    }

    C_Report& Report() { return *dynamic_cast<C_Report*>(rig.window->Work()->Report()); }

    C_Parametr* method = nullptr;
};

TEST_F(ReportPanels, PagingAndZoomFollowTheSheets) {
    C_Buffer& buffer = rig.window->Work()->Buffer();
    // Two print windows are put straight into the buffer, so the protocol has three sheets, and
    // the preview opens on the last.
    buffer.printRects.push_back({2, 1, 0.0f, 5.0f, 60.0f, 0.0f});
    buffer.printRects.push_back({2, 1, 5.0f, 10.0f, 90.0f, 30.0f});
    rig.window->Command(35);
    auto* number = rig.Find<QLabel>("PageNomber");
    auto* otchet = rig.Find<C_Otchet>("C_Otchet1");
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 3);
    EXPECT_EQ(number->text().toStdString(), "3/3");
    // The whole sheet fills the viewer's height, not a stub of it.
    QApplication::processEvents();
    const QImage shown = otchet->grab().toImage();
    // Pixels down the middle column are counted; more than three quarters white means the sheet
    // fills the viewer's height.
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
        white += shown.pixel(shown.width() / 2, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, shown.height() * 3 / 4);
    const std::pair<const char*, const char*> steps[] = {
        {"LastPAGE", "2/3"}, {"LastPAGE", "1/3"}, {"LastPAGE", "1/3"}, {"NextPage", "2/3"},
        {"NextPage", "3/3"}, {"NextPage", "3/3"}, {"LastPAGE", "2/3"}};
    // LastPAGE steps back and stops at 1, and NextPage steps on and stops at 3. The page shown
    // must always be the current page.
    for (const auto& [button, shown] : steps) {
        rig.Click(button);
        EXPECT_EQ(number->text().toStdString(), shown) << button;
        EXPECT_EQ(otchet->ShownPage(), otchet->GetCurrentPage());
    }
    // Each zoom step is 10, and ZOOMALL returns to the whole-sheet zoom without changing the page.
    const int whole = otchet->Zoom();
    rig.Click("ZOOMUP");
    rig.Click("ZOOMUP");
    EXPECT_EQ(otchet->Zoom(), whole + 20);
    rig.Click("ZOOMDOWN");
    EXPECT_EQ(otchet->Zoom(), whole + 10);
    rig.Click("ZOOMALL");
    EXPECT_EQ(otchet->Zoom(), whole);
    EXPECT_EQ(number->text().toStdString(), "2/3");
    SavePicture(rig.window.get(), "file_panels_preview.png");

    // Printing asks the dialog for the three sheets; cancelled, nothing printed.
    int askedFor = 0;
    // The dialog hook records the page count it was given and returns false as a cancel, so
    // nothing is printed.
    otchet->RunPrintDialog = [&askedFor](QPrinter&, int pages) {
        askedFor = pages;
        return false;
    };
    rig.Click("PRINT");
    EXPECT_EQ(askedFor, 3);
    rig.Click("BACK_BUT");
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 1);
}

TEST_F(ReportPanels, UntickingTwoRowsRebuildsTheProtocolTwoRowsShorter) {
    rig.window->Command(35);
    const std::string before = FirstSheet("file_panels_rows_before.pdf");
    if (before.empty()) GTEST_SKIP() << "poppler's tools are not installed";

    rig.Click("MegaButton3");
    auto* panel = rig.Find<QWidget>("LIST_CHECK");
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->pos(), QPoint((1390 - panel->width()) / 2, (755 - panel->height()) / 2));
    auto* list = rig.Find<QListWidget>("CheckList");
    // Every parameter outside the hidden group but the two signatures, ticked
    // as it is shown.
    std::vector<int> expected;
    // Builds the list row to parameter index map: every parameter outside group 4 except sNI and
    // sZL, in method order, so row r stands for expected[r].
    for (int i = 0; i < method->Count(); ++i) {
        const S_Val& v = *method->Record(i);
        if (v.group != 4 && v.name != "sNI" && v.name != "sZL") expected.push_back(i);
    }
    ASSERT_EQ(list->count(), static_cast<int>(expected.size()));
    int ticked = 0;
    for (int r = 0; r < list->count(); ++r) {
        const int index = expected[static_cast<size_t>(r)];
        EXPECT_EQ(list->item(r)->checkState() == Qt::Checked, method->GetVisible(index)) << r;
        ticked += method->GetVisible(index) ? 1 : 0;
    }
    EXPECT_EQ(Report().RowCount, ticked);

    // Two ticked rows of the results: one tapped on its box, one on its text.
    std::vector<int> rows;
    // The first two ticked rows whose parameters are in group 3.
    for (int r = 0; r < list->count() && rows.size() < 2; ++r) {
        const int index = expected[static_cast<size_t>(r)];
        if (method->GetVisible(index) && method->Record(index)->group == 3) rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 2u);
    // One tap lands 16 pixels in from the row's left edge, on the box, and the other 200 pixels
    // in, on the text; each must untick its row and hide its parameter.
    const QRect box = list->visualItemRect(list->item(rows[0]));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + 16, box.center().y()));
    const QRect text = list->visualItemRect(list->item(rows[1]));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(text.left() + 200, text.center().y()));
    for (int r : rows) {
        EXPECT_EQ(list->item(r)->checkState(), Qt::Unchecked) << r;
        EXPECT_FALSE(method->GetVisible(expected[static_cast<size_t>(r)])) << r;
    }
    EXPECT_EQ(Report().RowCount, ticked - 2);
    SavePicture(panel, "file_panels_rows.png");

    // Cleared so that the answer and the message after closing come only from MegaButton20.
    rig.ClearTraces();
    rig.Click("MegaButton20");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(rig.window->MessageText(), "");
    EXPECT_EQ(rig.window->Station().Answer(), 2);
    EXPECT_TRUE(rig.Find<QWidget>("BaseTab")->isEnabled());
    const std::string after = FirstSheet("file_panels_rows_after.pdf");
    EXPECT_GT(LastRow(before), 5);
    // The table on the first sheet ends two rows earlier, and both captions, drawn with the symbol
    // font's text, are gone from it.
    EXPECT_EQ(LastRow(after), LastRow(before) - 2);
    for (int r : rows) {
        const std::string caption = testsupport::Squeezed(
            draw::SymbolText(method->GetCaption(expected[static_cast<size_t>(r)])).toStdString());
        EXPECT_NE(testsupport::Squeezed(before).find(caption), std::string::npos) << caption;
        EXPECT_EQ(testsupport::Squeezed(after).find(caption), std::string::npos) << caption;
    }
}

TEST_F(ReportPanels, ChooseAllAndNoneSetEveryFlagAndTheRowCount) {
    rig.window->Command(35);
    rig.Click("MegaButton3");
    auto* list = rig.Find<QListWidget>("CheckList");
    // MegaButton19 clears every row and MegaButton18 ticks every row. Each row's UserRole data
    // holds its parameter index, so the flags are checked through it.
    const std::pair<const char*, bool> cases[] = {{"MegaButton19", false}, {"MegaButton18", true}};
    for (const auto& [button, on] : cases) {
        rig.Click(button);
        for (int r = 0; r < list->count(); ++r) {
            EXPECT_EQ(list->item(r)->checkState() == Qt::Checked, on) << button << r;
            EXPECT_EQ(method->GetVisible(list->item(r)->data(Qt::UserRole).toInt()), on);
        }
        EXPECT_EQ(Report().RowCount, on ? list->count() : 0) << button;
    }
}

}  // namespace

// What the message text showed each time it was painted, and whether the
// wait cursor was on then.
class PaintWatch : public QObject {
public:
    // Watches the label without owning it. Each paint records the text shown and whether the
    // override cursor was the wait cursor at that moment; returning false lets the paint go on.
    explicit PaintWatch(QLabel* label) : label_(label) { label->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint) {
            const QCursor* c = QGuiApplication::overrideCursor();
            painted.push_back(
                {label_->text().toStdString(), c != nullptr && c->shape() == Qt::WaitCursor});
        }
        return false;
    }
    struct Painted {
        std::string text;
        bool waitCursor;
        // Defaulted so that EXPECT_EQ can compare a record with an expected one.
        bool operator==(const Painted&) const = default;
    };
    std::vector<Painted> painted;

private:
    QLabel* label_;
};

// Saving and opening a long test may take seconds on slow storage: the
// station says so before the work starts and stops saying so after it,
// whether the file was written or read or not.
TEST_F(FilePanelsOwnMessages, SavingOpeningAndPreviewShowTheStationBusyUntilTheyEnd) {
    ChooseMethod("ГОСТ 1497", 0, false);
    RunTest();
    const std::string folder = MethodFolder("ГОСТ 1497");
    const std::string saved = folder + "/Протокол № 1 от 05.03.2024.ipc";
    const std::string damaged = folder + "/битый.ipc";
    // When folderThere is false, the method folder is removed after the panel opens and made it,
    // so saving meets a folder that is gone.
    auto save = [&](bool folderThere) {
        rig.window->Command(33);
        if (!folderThere) fs::remove_all(folder);
        rig.Click("SAVE_DIALOG");
    };
    auto open = [&](const std::string& file) {
        rig.window->Command(34);
        auto* files = rig.Find<QListView>("FileListBox1");
        Tap(files, WaitForRow(files, file));
        rig.Click("OPENFILE_BUT");
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* busy;
        const char* then;  // how the message shown after it begins
    };
    // The cases depend on their order. The panel's opening in the second case makes the folder
    // again, and the file that case writes is the one the third case opens.
    const Case cases[] = {
        {"save into a folder gone", [&] { save(false); }, "ИДЕТ СОХРАНЕНИЕ...", "Файл '"},
        {"save", [&] { save(true); }, "ИДЕТ СОХРАНЕНИЕ...", "Файл сохранен"},
        {"open", [&] { open(saved); }, "ИДЕТ ЗАГРУЗКА...", ""},
        {"open a damaged file",
         [&] {
             std::ofstream(damaged) << "not a test";
             open(damaged);
         },
         "ИДЕТ ЗАГРУЗКА...", "Невозможно прочесть"},
        {"protocol preview", [&] { rig.window->Command(35); },
         "ИДЕТ ФОРМИРОВАНИЕ ОТЧЕТА, ПОДОЖДИТЕ...", ""},
    };
    PaintWatch watch(rig.Find<QLabel>("MesText"));
    for (const Case& c : cases) {
        watch.painted.clear();
        c.act();
        ASSERT_FALSE(watch.painted.empty()) << c.what;
        // The first paint after the action must already show the busy text under the wait cursor.
        // Once the action returns, no override cursor may remain.
        EXPECT_EQ(watch.painted.front(), (PaintWatch::Painted{c.busy, true})) << c.what;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what;
        ConsoleRig::Drain();
        const std::string after = rig.window->MessageText();
        // The message after the work must begin with the expected text. An empty expected text
        // demands an empty message, since every string begins with "".
        EXPECT_TRUE(after.starts_with(c.then) && (*c.then != 0 || after.empty()))
            << c.what << ": " << after;
        if (!after.empty()) rig.Click("Butt_OK");
        EXPECT_TRUE(rig.window->MessageText().empty()) << c.what;
    }
}
