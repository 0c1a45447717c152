// Start-up of the real window: the program folder, the demonstration
// message, set-up mode, and a saved test named on the command line.

#include <QDir>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console_rig.h"
#include "controls/cgrafic.h"

namespace {

using testsupport::ConsoleRig;

// The demonstration-mode text is compared whole, so any change to its wording in the window fails
// every test here that checks for it.
constexpr const char* kDemo =
    "ВНИМАНИЕ! УСТРОЙСТВА СНЯТИЯ ДАННЫХ НЕ НАЙДЕНЫ! ПРОГРАММА РАБОТАЕТ В РЕЖИМЕ ДЕМОНСТРАЦИИ.";

// A finished test saved by a station without a window.
std::string SavedTest(const std::string& folder) {
    // Builds a station with no window, feeds a complete test into it and saves it to
    // folder/curve.ipc. The save is checked with EXPECT_TRUE, not ASSERT, so a failed save is
    // reported but the path is still returned.
    testsupport::Station station;
    station.StartUp();
    station.RawReadings();
    // Command(1) starts the test, as the whole-program test shows by waiting for kRunning after
    // it; the samples emitted before Command(2) make up the saved curve.
    station.console.Command(1);
    // 201 samples with l from 0 to 10 in steps of 0.05 and time from 0 to 20 s. The force rises 20
    // per unit of l up to l = 2, where it is 40, then 5 per unit, reaching 80 at l = 10.
    for (int i = 0; i <= 200; ++i) {
        const double l = 0.05 * i;
        const double f = l < 2.0 ? 20.0 * l : 40.0 + 5.0 * (l - 2.0);
        station.unit->Emit(0.1 * i, f, l);
    }
    station.console.Command(2);
    const std::string path = folder + "/curve.ipc";
    EXPECT_TRUE(station.work.SaveTest(path));
    return path;
}

// Pixels of the plot's curve colour.
int CurvePixels(const CGrafic& plot) {
    // Counts only pixels that exactly equal the curve colour, so blended edges are not counted;
    // callers test the count against a floor of 100.
    const QImage picture = plot.Picture();
    const QRgb ink = draw::ColorRef(plot.ColorGrafik).rgb();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            n += picture.pixel(x, y) == ink ? 1 : 0;
    }
    return n;
}

TEST(StartUp, FromAnotherFolderWithoutIniOrUnitEndsInSetUpMode) {
    ConsoleRig rig;
    // The working directory must differ from the rig's folder, so that the checks below show the
    // program uses its own folder and not the current one.
    ASSERT_NE(QDir::currentPath().toStdString(), rig.folder.path());
    rig.Start("", false);
    // Start-up creates the SaveTest folder but does not write Config.INI.
    EXPECT_TRUE(std::filesystem::is_directory(rig.folder.File("SaveTest")));
    EXPECT_FALSE(std::filesystem::exists(rig.folder.File("Config.INI")));
    EXPECT_EQ(rig.window->MessageText(), kDemo);
    EXPECT_TRUE(rig.window->isEnabled());
    auto* setUp = rig.Find<TMegaButton>("MODE_INSTAL");
    auto* work = rig.Find<TMegaButton>("MODE_WORK");
    auto* result = rig.Find<TMegaButton>("MODE_RESULT");
    EXPECT_TRUE(setUp->Down);
    EXPECT_TRUE(setUp->Enabled);
    EXPECT_TRUE(result->Enabled);
    EXPECT_FALSE(work->Enabled);
    EXPECT_EQ(rig.engine.back(), 241);
    EXPECT_EQ(rig.window->windowTitle().toStdString(), "Ворталинец");
    // 1032 x 755 is also the smallest size that the result-screen tests resize the window to.
    EXPECT_GE(rig.window->minimumWidth(), 1032);
    EXPECT_GE(rig.window->minimumHeight(), 755);
}

// The window shows "Инициализация устройств..." before the unit search, which
// holds the event loop while it probes the ports, begins.
TEST(StartUp, TheStartMessageIsOnTheScreenBeforeTheUnitSearch) {
    testsupport::TempFolder folder;
    testsupport::FakeClock clock;
    testsupport::ScriptedRandom random;
    testsupport::RecordingSink messages;
    int paints = 0;
    int paintsBeforeSearch = -1;
    std::string textAtSearch;
    // Stays null until the window has been built; the makeUnit callback checks it in case it runs
    // before then.
    QLabel* text = nullptr;
    console::ConsoleDeps deps;
    deps.programFolder = folder.path();
    deps.clock = &clock;
    deps.random = &random;
    deps.messages = &messages;
    // The moment makeUnit is called is taken as the start of the unit search. The callback records
    // how many times the label had painted by then and what text it showed.
    deps.makeUnit = [&](const console::UnitWiring&) {
        paintsBeforeSearch = paints;
        if (text != nullptr) textAtSearch = text->text().toStdString();
        return std::unique_ptr<C_Connect>(std::make_unique<testsupport::FakeUnit>(true, false));
    };
    TFBase window(std::move(deps));
    text = window.findChild<QLabel*>("MesText");
    ASSERT_NE(text, nullptr);
    // Counts paint events on the message label. It returns false so that the label still paints
    // normally.
    struct PaintCount : QObject {
        int& n;
        explicit PaintCount(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } count(paints);
    text->installEventFilter(&count);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Started(); }, 5000));
    text->removeEventFilter(&count);
    // The label must have painted at least once before the search. If makeUnit never ran,
    // paintsBeforeSearch stays at -1 and this check fails.
    EXPECT_GT(paintsBeforeSearch, 0);
    EXPECT_EQ(textAtSearch, "Инициализация устройств...");
}

TEST(StartUp, DemonstrationMessageOnlyWhenNoUnitAnswered) {
    struct Case {
        bool unitAnswers;
        bool file;
        bool demo;
    };
    // Covers every combination of unit answering and file given. The demonstration text is
    // expected exactly when the unit does not answer, whether or not a file is named.
    const Case cases[] = {
        {false, false, true}, {false, true, true}, {true, true, false}, {true, false, false}};
    testsupport::TempFolder files;
    const std::string saved = SavedTest(files.path());
    for (const Case& c : cases) {
        ConsoleRig rig(c.unitAnswers);
        rig.Start(c.file ? saved : "");
        // Any message other than the demonstration text counts as no demonstration.
        EXPECT_EQ(rig.window->MessageText() == kDemo, c.demo) << c.unitAnswers << c.file;
        EXPECT_EQ(rig.window->Work()->Connected(), c.unitAnswers);
    }
}

TEST(StartUp, SavedTestOnTheCommandLineShowsItsCurveWithoutTheSavePanel) {
    testsupport::TempFolder files;
    const std::string saved = SavedTest(files.path());
    ConsoleRig rig(false);
    // With protocol autosave on, a recorded test opens the save panel, as the end of this test
    // shows. A file named on the command line must still not open it.
    rig.Setting("7", "Автосохранение протокола", 1);
    rig.Start(saved);
    EXPECT_TRUE(rig.window->Viewing());
    EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 1);
    EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
    EXPECT_TRUE(rig.Find<TMegaButton>("MODE_RESULT")->Down);
    // More than 150 of the 201 saved samples must have been loaded.
    EXPECT_GT(rig.window->Work()->Buffer().GetCount(1), 150);
    auto* plot = rig.Find<CGrafic>("CGraficRes");
    plot->DrawGrid();
    EXPECT_GT(CurvePixels(*plot), 100);
    // Work mode ends the viewing: the next result mode opens the save panel.
    rig.Click("Butt_OK");
    rig.RecordTest(20);
    EXPECT_FALSE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
}

TEST(StartUp, ACommandLineFileThatDoesNotLoadIsReportedAndSetUpGoesOn) {
    testsupport::TempFolder files;
    const std::string saved = SavedTest(files.path());
    // The saved test with one byte changed fails its checksum.
    const std::string damaged = files.File("damaged.ipc");
    std::filesystem::copy_file(saved, damaged);
    {
        // The block closes the stream, so the changed byte is on disk before the file is copied
        // into any rig.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5A');
    }
    // A damaged file and a missing file must be handled the same way: a file error is reported, no
    // viewing starts, the work page stays in front, set-up mode is on and the buffer is empty.
    for (const std::string& file : {damaged, files.File("missing.ipc")}) {
        ConsoleRig rig;
        rig.Setting("7", "Автосохранение протокола", 1);
        rig.Start(file);
        EXPECT_FALSE(rig.fileErrors.messages.empty()) << file;
        EXPECT_FALSE(rig.window->Viewing()) << file;
        EXPECT_EQ(rig.Find<QStackedWidget>("BaseTab")->currentIndex(), 0) << file;
        EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden()) << file;
        auto* setUp = rig.Find<TMegaButton>("MODE_INSTAL");
        EXPECT_TRUE(setUp->Down && setUp->Enabled) << file;
        EXPECT_FALSE(rig.Find<TMegaButton>("MODE_WORK")->Enabled) << file;
        EXPECT_EQ(rig.window->Work()->Buffer().GetCount(1), 0) << file;
    }
}

}  // namespace

#include <chrono>
#include <cstdio>

namespace {

// Figures for the note, printed, never asserted: window made to
// start-up done in demonstration mode, and one display tick of a running
// test with 20 new samples (200 samples/s at the 100 ms display period).
TEST(ConsoleFigures, StartUpAndOneDisplayTick) {
    using Clock = std::chrono::steady_clock;
    // This time covers building the rig and starting it in demonstration mode.
    const auto t0 = Clock::now();
    ConsoleRig rig;
    rig.Start("", false);
    const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    ConsoleRig running;
    running.Start();
    running.StopPolling();
    running.window->Command(1);
    C_Work& work = *running.window->Work();
    double worst = 0.0;
    double total = 0.0;
    constexpr int kTicks = 50;
    // 50 ticks of 20 samples, 0.005 s apart, which is 200 samples/s. The last sample is at t =
    // 0.005 × 999 = 4.995 s, where the force is 49.95.
    for (int tick = 0; tick < kTicks; ++tick) {
        for (int i = 0; i < 20; ++i) {
            const double t = 0.005 * (20 * tick + i);
            running.unit->Emit(t, 10.0 * t, t);
        }
        const auto a = Clock::now();
        running.window->Timer1Timer();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
        worst = std::max(worst, ms);
        total += ms;
    }
    // The only assertion: samples reached the buffer. The timings are printed but never checked.
    EXPECT_GT(work.Buffer().GetCount(1), 0);
    std::printf("start-up to enabled window (demonstration): %.1f ms\n", startMs);
    std::printf("display tick, running test: mean %.2f ms, worst %.2f ms\n", total / kTicks, worst);
}

}  // namespace
