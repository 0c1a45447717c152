// The verification table of the real window, offscreen: nominal points,
// readings taken by a click or typed, the two layouts, the verification
// codes, the protocol read back from its PDF, and invented readings only
// without a unit.

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "console/paramlist.h"
#include "console_rig.h"
#include "controls/cotchet.h"
#include "station/station_files.h"
#include "station/station_verification.h"
#include "support/poppler.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;

constexpr const char* kReadings[] = {"fKP1_", "fKO1_", "fKP2_", "fKO2_", "fKP3_", "fKO3_"};

// Each test gets a fresh fixture and so a fresh ConsoleRig. Every helper below reaches the window
// through that rig and needs StartStation to have run first.
class Poverka : public ::testing::Test {
protected:
    // With `withUnit` false the station starts with no unit connected, the case in which invented
    // readings are offered. Protocol autosave is set to 0 before Start, because the setting is
    // taken when the station starts.
    void StartStation(bool withUnit = true) {
        rig.Setting("7", "Автосохранение протокола", 0);
        rig.Start("", withUnit);
        // Polling stops before any test writes channel values by hand. A click is then expected to
        // take exactly the value the test wrote.
        rig.StopPolling();
        rig.Click("Butt_OK");  // the demonstration message, when shown
        // Numbers as a station whose locale writes a point shows them.
        platform::SetDecimalSeparator('.');
    }
    // The window the rig started. It is valid only after StartStation.
    TFBase& w() { return *rig.window; }
    QListWidget* Mirandex() { return rig.Find<QListWidget>("Mirandex"); }
    QTableWidget* Table() { return rig.Find<QTableWidget>("TABPOVER"); }
    // The current method's parameter store. Every reading, point and flag the tests check is read
    // from it by name.
    C_Parametr& Method() { return *w().Work()->Methods().Current(); }

    // "Поверка" for the force meter on a range of `range`, with n points.
    void ChooseVerification(double range, int n) {
        // The full scale is set before the method is chosen because the nominal points come from
        // it. A range of 100 with 4 points gives 25, 50, 75 and 100, and a range of 50 gives 12.5
        // up to 50.
        w().Work()->Channel(1).fullScale = range;
        const auto found = Mirandex()->findItems(QString::fromUtf8("Поверка"), Qt::MatchExactly);
        // An ASSERT inside a helper returns only from the helper. The calling test goes on, but it
        // is already marked failed.
        ASSERT_EQ(found.size(), 1);
        Mirandex()->setCurrentItem(found.front());
        // The count is the first start value, typed as the operator types it.
        rig.Find<console::ParamList>("ListStart")->OnEdit(0, std::to_string(n));
        ASSERT_EQ(Method().GetInt("fPCOU"), n);
    }
    // Row 1 to 10 as the points are numbered; column 0 the nominal point.
    std::string Cell(int row, int column) {
        const QTableWidgetItem* item = Table()->item(row - 1, column);
        return item != nullptr ? item->text().toStdString() : "<none>";
    }
    QRect CellRect(int row, int column) {
        // The rectangle is in viewport coordinates. That is why ClickCell sends the click to the
        // viewport and not to the table widget.
        return Table()->visualItemRect(Table()->item(row - 1, column));
    }
    void ClickCell(int row, int column) {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, CellRect(row, column).center());
    }
    double Reading(const char* run, int point) {
        // Reading("fKO1_", 2) reads parameter fKO1_1, because point numbers here start at 1 and
        // the stored names start at 0.
        return Method().GetFloat(run + std::to_string(point - 1));
    }
    // Sums all 60 readings, six runs by ten points. Tests use the sum to prove that every reading
    // is zero, or that a click changed none of them.
    double ReadingSum() {
        double sum = 0;
        for (const char* run : kReadings) {
            for (int p = 1; p <= 10; ++p)
                sum += Reading(run, p);
        }
        return sum;
    }
    std::vector<std::string> Headers() {
        std::vector<std::string> h;
        for (int c = 0; c < Table()->columnCount(); ++c)
            h.push_back(Table()->horizontalHeaderItem(c)->text().toStdString());
        return h;
    }
    // The sheet's words; with `layout` a caption and its value stay on one line.
    std::string ProtocolText(const char* pdfName, bool layout = false) {
        // The report is written to the test output folder and read back as text. An empty result
        // means the text could not be extracted, and callers skip or ignore the PDF checks on
        // empty. The expected phrases are run together without spaces, so they are matched against
        // the squeezed text.
        const QString pdf =
            QString::fromStdString((testsupport::TestOutputFolder() / pdfName).string());
        EXPECT_TRUE(w().findChild<C_Otchet*>("C_Otchet1")->WritePdf(pdf));
        // "-layout" is passed through to the text extraction so a caption and its value come out
        // on one line.
        const QStringList extra = layout ? QStringList{"-layout"} : QStringList{};
        return testsupport::Squeezed(testsupport::PdfText(pdf, extra).value_or(""));
    }

    ConsoleRig rig;
};

TEST_F(Poverka, FourPointsOnAForceRangeOf100) {
    StartStation();
    ChooseVerification(100, 4);
    EXPECT_FALSE(rig.Find<QFrame>("PanelPoverka")->isHidden());
    EXPECT_EQ(w().findChild<QLabel*>("LabelObrazec")->text().toStdString(), "Поверка");
    // The six-column layout pairs each run's forward reading (П) with its reverse one (О).
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{"Точка", "I Проход П", "I Проход O", "II Проход П",
                                        "II Проход О", "III Проход П", "III Проход О"}));
    // The panel title names the instrument being verified, here channel 1.
    EXPECT_EQ(rig.Find<QWidget>("Move10")->findChild<QLabel*>("Move10Title")->text().toStdString(),
              "ТАБЛИЦА ПОВЕРКИ ПО " + w().Work()->Channel(1).name);
    const char* points[] = {"25.000", "50.000", "75.000", "100.000"};
    for (int r = 1; r <= 10; ++r) {
        // Rows 1 to 4 show their point in column 0 and an empty cell for each reading not yet
        // taken. Rows 5 to 10 have no point and show "-" in every reading column.
        EXPECT_EQ(Cell(r, 0), r <= 4 ? points[r - 1] : "") << r;
        // The point parameters fPS_1 to fPS_10 are numbered from 1, unlike the reading names.
        // fPS_5 and beyond hold 0 when only four points are used.
        EXPECT_FLOAT_EQ(static_cast<float>(Method().GetFloat("fPS_" + std::to_string(r))),
                        r <= 4 ? 25.0f * r : 0.0f);
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(Cell(r, c), r <= 4 ? "" : "-") << r << "," << c;
    }
    // Another method hides the table.
    Mirandex()->setCurrentRow(0);
    EXPECT_TRUE(rig.Find<QFrame>("PanelPoverka")->isHidden());
    EXPECT_EQ(w().findChild<QLabel*>("LabelObrazec")->text().toStdString(), "Образец");
}

TEST_F(Poverka, AClickTakesTheLiveValueIntoTheCellAndTheReading) {
    StartStation();
    ChooseVerification(100, 4);
    C_Kanal& force = w().Work()->Channel(1);
    struct Case {
        int row, column;
        double live;
        const char* run;  // the reading stored, none for nullptr
        const char* shown;
    };
    // Each click takes the channel's live value into the reading under the cell. A click on the
    // point column or on a row beyond the count stores nothing. A zero reading that was taken
    // shows "0.000", while a reading never taken shows an empty cell.
    const Case cases[] = {
        {1, 1, 24.9, "fKP1_", "24.900"}, {2, 2, 50.2, "fKO1_", "50.200"},
        {1, 6, 25.3, "fKO3_", "25.300"}, {1, 0, 99.0, nullptr, "25.000"},  // the point column
        {3, 1, 0.0, "fKP1_", "0.000"},  // a reading of 0 taken is shown
        {6, 1, 99.0, nullptr, "-"},     // beyond the points in use
    };
    for (const Case& c : cases) {
        // Taken before the click, so the cases with no run can prove that no reading anywhere
        // changed.
        const double before = ReadingSum();
        force.value = c.live;
        ClickCell(c.row, c.column);
        EXPECT_EQ(Cell(c.row, c.column), c.shown) << c.row << "," << c.column;
        if (c.run != nullptr)
            EXPECT_FLOAT_EQ(static_cast<float>(Reading(c.run, c.row)), static_cast<float>(c.live));
        else
            EXPECT_DOUBLE_EQ(ReadingSum(), before);
    }

    // Four columns: the forward runs only; the reverse readings stay stored.
    rig.Click("OXod");
    EXPECT_EQ(Headers(),
              (std::vector<std::string>{"Точка", "I Проход", "II Проход", "III Проход"}));
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKO1_", 2)), 50.2f);
    EXPECT_EQ(Cell(1, 1), "24.900");
    EXPECT_EQ(Cell(2, 2), "");  // run II forward of point 2, not taken
    force.value = 24.8;
    ClickCell(1, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP2_", 1)), 24.8f);
    rig.Click("OXod");
    EXPECT_EQ(Cell(2, 2), "50.200");
    EXPECT_EQ(Cell(1, 3), "24.800");
}

TEST_F(Poverka, ManualEntryTypesReadingsAndAClickOnlySelects) {
    StartStation();
    ChooseVerification(100, 4);
    // With manual entry on, a click only moves the selection, and the live value of 30 is ignored.
    w().findChild<QAction*>("Action5")->trigger();  // Ctrl+E
    w().Work()->Channel(1).value = 30.0;
    ClickCell(1, 1);
    EXPECT_EQ(Table()->currentRow(), 0);
    EXPECT_EQ(Table()->currentColumn(), 1);
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Reading("fKP1_", 1), 0.0);

    struct Typed {
        const char* text;
        float stored;  // each case starts where the one before left it
        const char* shown;
        const char* message;
    };
    // The cases run in order and each starts from the value the one before left. A comma and "ю"
    // are both accepted as the decimal point. Text that is not a number keeps the previous reading
    // and shows the message, and "13ю5ю", with two separators, counts as not a number. Typing "0"
    // stores 0 and shows "0.000", while erasing the cell stores 0 and shows it empty.
    const Typed cases[] = {{"26,5", 26.5f, "26.500", ""},
                           {"1.25", 1.25f, "1.250", ""},
                           {"12ю5", 12.5f, "12.500", ""},
                           {"abc", 12.5f, "12.500", "ВВЕДИТЕ ЧИСЛО"},
                           {"13ю5ю", 12.5f, "12.500", "ВВЕДИТЕ ЧИСЛО"},
                           {"0", 0.0f, "0.000", ""},
                           {"", 0.0f, "", ""}};
    for (const Typed& t : cases) {
        Table()->editItem(Table()->item(0, 1));
        // The editor open now; a closed one may wait for its deletion.
        QLineEdit* editor = nullptr;
        // The last visible editor is taken because editors closed by earlier cases can still be
        // children of the viewport until they are deleted.
        for (QLineEdit* e : Table()->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible()) editor = e;
        }
        ASSERT_NE(editor, nullptr);
        // The old text is selected and erased first, so the typed characters replace the cell
        // instead of being appended.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        for (QChar c : QString::fromUtf8(t.text)) {
            // QTest spells out ASCII keys only; a Cyrillic key carries its letter.
            if (c.unicode() < 0x80)
                QTest::keyClick(editor, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, editor,
                                    static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                                    Qt::NoModifier);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the view commits a Return queued
        EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 1)), t.stored) << t.text;
        EXPECT_EQ(Cell(1, 1), t.shown) << t.text;
        EXPECT_EQ(w().MessageText(), t.message) << t.text;
        // A message has to be dismissed before the next case opens the editor, so the next case's
        // message check starts from none.
        if (*t.message != 0) rig.Click("Butt_OK");
    }
}

TEST_F(Poverka, RefillShowsWhatIsStoredAndTheClearButtonClearsIt) {
    StartStation();
    ChooseVerification(100, 4);
    w().Work()->Channel(1).value = 24.9;
    ClickCell(1, 1);
    // A changed point refills the table; the count stands, so do the points.
    rig.Find<console::ParamList>("ListStart")->OnEdit(2, "55");
    EXPECT_EQ(Cell(2, 0), "55.000");
    EXPECT_EQ(Cell(1, 1), "24.900");
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 1)), 24.9f);
    // MegaButton43 zeroes the readings and empties their cells but leaves the points.
    rig.Click("MegaButton43");
    EXPECT_EQ(Reading("fKP1_", 1), 0.0);
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Cell(2, 0), "55.000");
}

TEST_F(Poverka, ReadingsSurviveANewTestAndLeavingTheSettings) {
    StartStation();
    ChooseVerification(100, 4);
    C_Kanal& force = w().Work()->Channel(1);
    force.value = 24.9;
    ClickCell(1, 1);
    force.value = 50.2;
    ClickCell(2, 2);
    // Both ways of resetting, a new test and leaving the settings, must keep the chosen method,
    // the visible panel, the two stored readings and their cells.
    const auto kept = [&](const char* way) {
        EXPECT_EQ(Mirandex()->currentItem()->text().toStdString(), "Поверка") << way;
        EXPECT_FALSE(rig.Find<QFrame>("PanelPoverka")->isHidden()) << way;
        EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 1)), 24.9f) << way;
        EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKO1_", 2)), 50.2f) << way;
        EXPECT_EQ(Cell(1, 1), "24.900") << way;
        EXPECT_EQ(Cell(2, 2), "50.200") << way;
    };
    w().Command(32);
    kept("new test");
    // Leaving the settings page is expected to dispatch command 32, the same command as a new
    // test. The traces are cleared first so that command is the first one recorded, and the wait
    // allows up to two seconds for it.
    w().findChild<QStackedWidget*>("BaseTab")->setCurrentIndex(2);
    rig.ClearTraces();
    rig.Click("CONFIG_EXIT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.dispatched.empty(); }, 2000));
    EXPECT_EQ(rig.dispatched.front(), 32);
    kept("settings left");
}

TEST_F(Poverka, AnotherMethodClearsTheReadingsOnlyWhenTheOperatorAgrees) {
    StartStation();
    ChooseVerification(100, 4);
    w().Work()->Channel(1).value = 24.9;
    ClickCell(1, 1);
    // The method object is kept here and read after the switch, so its readings can be checked
    // once it is no longer current.
    C_Parametr* poverka = &Method();
    const char* question = "Показания поверки будут удалены. Выбрать другую методику?";
    // "No" comes first, so the readings survive and the second change of method asks again. "Yes"
    // then switches and clears them.
    for (const char* answer : {"Butt_NO", "Butt_YES"}) {
        Mirandex()->setCurrentRow(0);
        // The choice waits for the answer, the table as it was.
        EXPECT_EQ(w().MessageText(), question) << answer;
        EXPECT_EQ(Mirandex()->currentItem()->text().toStdString(), "Поверка") << answer;
        EXPECT_EQ(&Method(), poverka) << answer;
        EXPECT_FLOAT_EQ(static_cast<float>(poverka->GetFloat("fKP1_0")), 24.9f) << answer;
        rig.Click(answer);
        EXPECT_EQ(w().MessageText(), "") << answer;
    }
    EXPECT_EQ(Mirandex()->currentRow(), 0);
    EXPECT_NE(&Method(), poverka);
    EXPECT_EQ(poverka->GetFloat("fKP1_0"), 0.0);
    EXPECT_TRUE(rig.Find<QFrame>("PanelPoverka")->isHidden());
}

// Row 1 gets readings in columns 1 and 2, and row 3, column 3 is clicked last. The pixel checks
// look at row 2, where nothing was taken.
TEST_F(Poverka, CellColoursAndTheCollapsedPanel) {
    StartStation();
    ChooseVerification(100, 4);
    w().Work()->Channel(1).value = 24.9;
    ClickCell(1, 1);
    w().Work()->Channel(1).value = 25.1;
    ClickCell(1, 2);
    w().Work()->Channel(1).value = 74.9;
    ClickCell(3, 3);  // chosen last: yellow
    QApplication::processEvents();
    // The panel and window images are saved for looking at by eye. Only the pixels sampled from
    // the table are checked.
    const QImage panel = rig.Find<QFrame>("PanelPoverka")->grab().toImage();
    EXPECT_TRUE(panel.save(
        QString::fromStdString((testsupport::TestOutputFolder() / "poverka_table.png").string())));
    EXPECT_TRUE(w().grab().toImage().save(
        QString::fromStdString((testsupport::TestOutputFolder() / "poverka_window.png").string())));
    const QImage table = Table()->grab().toImage();
    // The grab of the table includes its headers. Cell rectangles are in viewport coordinates, so
    // the viewport's offset inside the table is added before sampling.
    const QPoint origin = Table()->viewport()->mapTo(Table(), QPoint(0, 0));
    auto background = [&](int row, int column) {
        // Sampling 3 pixels inside the cell's corner keeps the grid line out of the sample.
        return table.pixelColor(origin + CellRect(row, column).topLeft() + QPoint(3, 3));
    };
    // Empty cells are tinted by column: forward columns 1 and 3 take one colour, and reverse
    // columns 2 and 6 take the other. The cell chosen last is yellow.
    EXPECT_EQ(background(2, 1), QColor(255, 248, 230));
    EXPECT_EQ(background(2, 3), QColor(255, 248, 230));
    EXPECT_EQ(background(2, 2), QColor(255, 239, 193));
    EXPECT_EQ(background(2, 6), QColor(255, 239, 193));
    EXPECT_EQ(background(3, 3), QColor(Qt::yellow));

    // A double click on the title folds the panel to its title and back.
    QTest::mouseDClick(rig.Find<QWidget>("Move10"), Qt::LeftButton, {},
                       rig.Find<QWidget>("Move10")->rect().center());
    // Folded, the panel keeps only its 65-pixel title and the table is hidden. Unfolded, it
    // returns to 495 pixels.
    EXPECT_EQ(rig.Find<QFrame>("PanelPoverka")->height(), 65);
    EXPECT_TRUE(Table()->isHidden());
    QTest::mouseDClick(rig.Find<QWidget>("Move10"), Qt::LeftButton, {},
                       rig.Find<QWidget>("Move10")->rect().center());
    EXPECT_EQ(rig.Find<QFrame>("PanelPoverka")->height(), 495);
    EXPECT_FALSE(Table()->isHidden());
}

TEST_F(Poverka, VerificationCodesChooseTheMethodAndTheInstrument) {
    StartStation();
    // Codes 64, 65 and 66 each choose the verification method for instrument k = code − 64. That
    // instrument is combo index k, channel k+1 and parameter iTO k, and only code 66 leaves
    // TENZ_ON pressed.
    for (int code : {64, 65, 66}) {
        const int k = code - 64;
        // A reading is planted whenever the current method has one. Zero readings after the
        // command then show that a code clears them without asking, unlike a choice made by hand.
        if (Method().IndexOf("fKP1_0") >= 0) Method().SetFloat("fKP1_0", 5.0f);
        w().Command(code);
        EXPECT_EQ(Mirandex()->currentItem()->text().toStdString(), "Поверка");
        EXPECT_EQ(rig.Find<QComboBox>("ObrazecList")->currentIndex(), k);
        EXPECT_EQ(w().Station().Verification().PoverkaChannel(), k + 1);
        EXPECT_EQ(Method().GetInt("iTO"), k);
        EXPECT_EQ(ReadingSum(), 0.0) << code;
        EXPECT_TRUE(w().Work()->verification);
        EXPECT_FALSE(rig.Find<QFrame>("PanelPoverka")->isHidden());
        EXPECT_EQ(
            rig.Find<QWidget>("Move10")->findChild<QLabel*>("Move10Title")->text().toStdString(),
            "ТАБЛИЦА ПОВЕРКИ ПО " + w().Work()->Channel(k + 1).name);
        EXPECT_EQ(rig.Find<TMegaButton>("TENZ_ON")->Down, code == 66);
    }
}

TEST_F(Poverka, PrintButtonGivesTheVerificationProtocol) {
    StartStation();
    ChooseVerification(100, 4);
    C_Kanal& force = w().Work()->Channel(1);
    force.value = 24.9;
    ClickCell(1, 1);
    force.value = 25.1;
    ClickCell(1, 3);
    force.value = 49.8;
    ClickCell(2, 2);  // a reverse reading: the sheet gets its second table
    rig.ClearTraces();
    // The button's handler is called directly. The first three commands it dispatches are expected
    // to be 243, 48 and 35, in that order.
    rig.Find<TMegaButton>("MegaButton42")->OnClick(rig.Find<TMegaButton>("MegaButton42"));
    ASSERT_GE(rig.dispatched.size(), 3u);
    EXPECT_EQ(std::vector<int>(rig.dispatched.begin(), rig.dispatched.begin() + 3),
              (std::vector<int>{243, 48, 35}));
    EXPECT_EQ(w().findChild<C_Otchet*>("C_Otchet1")->PageCount(), 1);
    const std::string text = ProtocolText("poverka_protocol.pdf");
    // The checks above cover the page count. Only the text checks depend on the extraction tool.
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* part : {"поверкиизмерителясилы", "24.900", "25.100", "49.800",
                             "Показаниямашиныприпрямомходе", "Показаниямашиныприобратномходе"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // A station with a unit must not mark its protocol as a demonstration.
    EXPECT_EQ(text.find("ДЕМОНСТРАЦИЯ"), std::string::npos);
}

// A saved verification opened again is its own instrument's: its points,
// its readings, the channel the next reading comes from, and the protocol.
TEST_F(Poverka, ASavedVerificationOpensWithItsOwnInstrumentPointsAndReadings) {
    StartStation();
    C_Kanal& force = w().Work()->Channel(1);
    C_Kanal& displacement = w().Work()->Channel(2);
    displacement.fullScale = 50;
    w().Command(65);  // the displacement meter
    rig.Find<console::ParamList>("ListStart")->OnEdit(0, "4");
    rig.Find<console::ParamList>("ListStart")->OnEdit(2, "26");  // point 2 typed
    // Point 1 comes from range 50 over 4 points, 12.5, while point 2 keeps the typed 26.
    ASSERT_EQ(Cell(1, 0), "12.500");
    ASSERT_EQ(Cell(2, 0), "26.000");
    displacement.value = 12.4;
    ClickCell(1, 1);
    displacement.value = 26.1;
    ClickCell(2, 1);
    const std::string folder = rig.folder.File("SaveTest/Поверка");
    std::filesystem::create_directories(folder);
    w().Station().Files().Save(folder + "/Перемещение", "Перемещение", false);
    // Saving reports its result as a message, so the wait of up to five seconds ends when the
    // message naming the saved file appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w().MessageText() == "Файл сохранен: Перемещение.ipc"; }, 5000));
    rig.Click("Butt_OK");

    // The force meter verified meanwhile: its own table, nothing taken.
    force.fullScale = 100;
    // Choosing the force meter by code clears the displacement readings. Nonzero readings after
    // the file is opened must then come from the file.
    w().Command(64);
    ASSERT_EQ(w().Station().Verification().PoverkaChannel(), 1);
    ASSERT_EQ(ReadingSum(), 0.0);

    w().Station().Files().OpenTestFile(folder + "/Перемещение.ipc");
    // Opening completes asynchronously, and the first nonzero reading marks that the file's values
    // have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadingSum() != 0.0; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(Method().GetInt("iTO"), 1);
    EXPECT_EQ(rig.Find<QComboBox>("ObrazecList")->currentIndex(), 1);
    EXPECT_EQ(w().Station().Verification().PoverkaChannel(), 2);
    EXPECT_FALSE(rig.Find<QFrame>("PanelPoverka")->isHidden());
    EXPECT_EQ(rig.Find<QWidget>("Move10")->findChild<QLabel*>("Move10Title")->text().toStdString(),
              "ТАБЛИЦА ПОВЕРКИ ПО " + displacement.name);
    // Points 3 and 4 come from the displacement range, while point 2 is the typed 26 restored from
    // the file.
    const char* points[] = {"12.500", "26.000", "37.500", "50.000"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(Cell(r, 0), points[r - 1]) << r;
    EXPECT_EQ(Cell(1, 1), "12.400");
    EXPECT_EQ(Cell(2, 1), "26.100");
    EXPECT_EQ(Cell(3, 1), "");

    // The next reading is the displacement meter's.
    force.value = 99.0;
    displacement.value = 37.6;
    ClickCell(3, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 3)), 37.6f);

    rig.Find<TMegaButton>("MegaButton42")->OnClick(rig.Find<TMegaButton>("MegaButton42"));
    const std::string text = ProtocolText("poverka_opened.pdf");
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* part :
         {"поверкиизмерителяперемещения", "12.400", "26.100", "37.600", "26.000"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // Neither the force meter's title nor its value may reach the reopened protocol.
    for (const char* part : {"поверкиизмерителясилы", "99.000"})
        EXPECT_EQ(text.find(part), std::string::npos) << part;
}

// Readings belong to the instrument they were taken on: another instrument
// in the sample-type list asks first, and they are never printed under it.
TEST_F(Poverka, AnotherInstrumentAsksBeforeTheReadingsGoAndNeverPrintsThem) {
    StartStation();
    // The displacement range is set up front so that, once chosen, its first point is 12.500.
    w().Work()->Channel(2).fullScale = 50;
    ChooseVerification(100, 4);
    C_Kanal& force = w().Work()->Channel(1);
    force.value = 24.9;
    ClickCell(1, 1);
    force.value = 50.2;
    ClickCell(2, 2);
    auto* samples = rig.Find<QComboBox>("ObrazecList");
    const char* question = "Показания поверки будут удалены. Выбрать другой измеритель?";
    // setCurrentIndex alone does not emit `activated`, so the lambda emits it to stand for the
    // operator's own choice.
    const auto choose = [&](int index) {
        samples->setCurrentIndex(index);
        emit samples->activated(index);
    };
    const auto protocol = [&](const char* pdf) {
        rig.Find<TMegaButton>("MegaButton42")->OnClick(rig.Find<TMegaButton>("MegaButton42"));
        return ProtocolText(pdf);
    };

    // "No": the force meter, its readings and its points stay.
    choose(1);
    EXPECT_EQ(w().MessageText(), question);
    // While the question waits, the list already shows the force meter again.
    EXPECT_EQ(samples->currentIndex(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().toImage().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "poverka_another_instrument.png").string())));
    rig.Click("Butt_NO");
    EXPECT_EQ(samples->currentIndex(), 0);
    EXPECT_EQ(Method().GetInt("iTO"), 0);
    EXPECT_EQ(w().Station().Verification().PoverkaChannel(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 1)), 24.9f);
    EXPECT_EQ(Cell(1, 0), "25.000");
    EXPECT_EQ(Cell(1, 1), "24.900");
    std::string text = protocol("poverka_kept.pdf");
    // This protocol is checked only when text came back. The test goes on either way, because its
    // later steps do not need the PDF.
    if (!text.empty()) {
        for (const char* part : {"поверкиизмерителясилы", "24.900", "50.200"})
            EXPECT_NE(text.find(part), std::string::npos) << part;
    }

    // "Yes": the displacement meter with its own points and no readings.
    choose(1);
    EXPECT_EQ(w().MessageText(), question);
    rig.Click("Butt_YES");
    EXPECT_EQ(w().MessageText(), "");
    EXPECT_EQ(samples->currentIndex(), 1);
    EXPECT_EQ(Method().GetInt("iTO"), 1);
    EXPECT_EQ(w().Station().Verification().PoverkaChannel(), 2);
    EXPECT_EQ(ReadingSum(), 0.0);
    EXPECT_EQ(Cell(1, 0), "12.500");
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(rig.Find<QWidget>("Move10")->findChild<QLabel*>("Move10Title")->text().toStdString(),
              "ТАБЛИЦА ПОВЕРКИ ПО " + w().Work()->Channel(2).name);
    text = protocol("poverka_switched.pdf");
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("поверкиизмерителяперемещения"), std::string::npos);
    for (const char* part : {"24.900", "50.200"})
        EXPECT_EQ(text.find(part), std::string::npos) << part;

    // Without readings another instrument is chosen at once.
    choose(0);
    EXPECT_EQ(w().MessageText(), "");
    EXPECT_EQ(w().Station().Verification().PoverkaChannel(), 1);
}

TEST_F(Poverka, AStationWithAUnitNeverOffersInventedReadings) {
    StartStation();
    // A station with a unit never creates the button at all, whether looked up as a button or as
    // any widget, even after the shortcut that would show it.
    EXPECT_EQ(w().findChild<TMegaButton*>("AUTOPILOT"), nullptr);
    EXPECT_EQ(w().findChild<QWidget*>("AUTOPILOT"), nullptr);
    w().findChild<QAction*>("Action1")->trigger();  // Ctrl+D
    EXPECT_EQ(w().findChild<QWidget*>("AUTOPILOT"), nullptr);
}

TEST_F(Poverka, InventedReadingsInDemonstrationModeMarkTheProtocol) {
    StartStation(false);
    ASSERT_FALSE(w().Work()->Connected());
    ChooseVerification(100, 4);
    ASSERT_NE(w().findChild<TMegaButton*>("AUTOPILOT"), nullptr);
    EXPECT_TRUE(rig.Find<TMegaButton>("AUTOPILOT")->isHidden());
    w().findChild<QAction*>("Action1")->trigger();  // Ctrl+D shows it
    EXPECT_FALSE(rig.Find<TMegaButton>("AUTOPILOT")->isHidden());
    // Offsets of -1 %, +1 % and 0 in turn.
    rig.random.script = {0, platform::RandomSource::kMax, platform::RandomSource::kMax / 2};
    rig.Click("AUTOPILOT");
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKP1_", 1)), 24.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(Reading("fKO1_", 1)), 25.25f);
    // Every reading of the four points stays within 1 % of its nominal value, with 1e-4 of slack
    // for float rounding. Point 5 is beyond the count and stays 0.
    for (const char* run : kReadings) {
        for (int p = 1; p <= 4; ++p) {
            const double nominal = 25.0 * p;
            EXPECT_NEAR(Reading(run, p), nominal, nominal * 0.01 + 1e-4) << run << p;
        }
        EXPECT_EQ(Reading(run, 5), 0.0);
    }
    EXPECT_EQ(Cell(1, 1), "24.750");
    // The three sample-instrument texts mark the invented readings, and the protocol prints each
    // next to its caption.
    EXPECT_EQ(Method().GetText("sOBR"), "НЕТ: ДЕМОНСТРАЦИЯ");
    EXPECT_EQ(Method().GetText("sOBR1"), "ПОКАЗАНИЯ ВЫМЫШЛЕНЫ");
    EXPECT_EQ(Method().GetText("sOBR2"), "НЕДЕЙСТВИТЕЛЬНО");

    rig.Find<TMegaButton>("MegaButton42")->OnClick(rig.Find<TMegaButton>("MegaButton42"));
    // The layout text keeps each caption and its value on one line, so each one is matched as a
    // single run-together phrase.
    const std::string text = ProtocolText("poverka_invented.pdf", true);
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* line :
         {"ОбразцовоесредствоНЕТ:ДЕМОНСТРАЦИЯ", "образцовогосредстваПОКАЗАНИЯВЫМЫШЛЕНЫ",
          "образцовогосредстваНЕДЕЙСТВИТЕЛЬНО"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
