// What the operator's own actions cost at the end of a test of a million
// and of ten million samples (fourteen hours at 200 a second): СТОП,
// ОБНОВИТЬ РАСЧЕТ, saving, opening, the protocol's preview and its PDF. Each
// runs through the real main window (offscreen, a fake unit) from the click
// to the last event it left queued, repaints included, and to the end of
// any file work it started. longest_block_ms is the longest time meanwhile
// that the window's thread did not come back to its event loop: what the
// operator sees as a frozen window.

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPrinter>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/tfbase.h"
#include "controls/cotchet.h"
#include "controls/megabutton.h"
#include "engine/cwork.h"
#include "platform/formatfloat.h"
#include "support/curves.h"
#include "support/fake_unit.h"
#include "support/fixtures.h"
#include "support/recording_sink.h"
#include "support/temp_folder.h"

namespace {

namespace curves = testsupport::curves;

// Everything queued runs, paint events included.
void Drain() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Stamps each turn of the window's event loop with a timer of no interval,
// which fires once whenever the loop comes round; the longest gap between
// two stamps is the longest the window held.
class BlockMeter {
public:
    BlockMeter() {
        timer_.setInterval(0);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Stamp(); });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The time to the last stamp counts as well.
    double StopMs() {
        Stamp();
        timer_.stop();
        return static_cast<double>(longest_) * 1e-6;
    }

private:
    void Stamp() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The main window as the operator has it after a long tension test.
class Console {
public:
    explicit Console(int samples) : samples_(samples) {
        platform::SetDecimalSeparator(',');
        console::ConsoleDeps deps;
        deps.programFolder = folder.path();
        deps.clock = &clock;
        deps.random = &random;
        deps.messages = &fileErrors;
        deps.makeUnit = [this](const console::UnitWiring& w) {
            auto u = std::make_unique<testsupport::FakeUnit>(true, true);
            u->sink = &w.samples;
            u->status = w.status;
            unit = u.get();
            return std::unique_ptr<C_Connect>(std::move(u));
        };
        window = std::make_unique<TFBase>(std::move(deps));
        window->resize(1390, 755);
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (!window->Started() && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        Drain();
        Dismiss();
        // The live readouts and the polling would run between the actions.
        window->findChild<QTimer*>("Timer1")->stop();
        window->Station().StopPolling();
        auto* methods = Find<QListWidget>("Mirandex");
        for (int r = 0; r < methods->count(); ++r)
            if (methods->item(r)->text() == QString::fromUtf8("ГОСТ 1497"))
                methods->setCurrentRow(r);
        // Hardening to the end: no break stops the test before СТОП does.
        recording =
            curves::SampleOf(curves::Bilinear{}, 0.1, samples, curves::Specimen{78.5, 50.0}, 0);
        curves::AddForceNoise(recording, 0.05, 7);
    }

    template <class T = QWidget>
    T* Find(const char* name) const {
        return window->findChild<T*>(name);
    }

    void Click(const char* name) {
        auto* b = Find<TMegaButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // Whatever the station said is answered.
    void Dismiss() {
        for (int i = 0; i < 3 && !window->MessageText().empty(); ++i) {
            Click("Butt_OK");
            Drain();
        }
    }

    // ПУСК and the samples from the unit, drawn on the live plot as
    // its refresh draws them; the test still runs.
    bool RecordRunning() {
        window->Command(1);
        C_Work& work = *window->Work();
        for (int c = 1; c <= 3; ++c)
            work.Channel(c).rawMode = true;
        // The force's noise near zero is no break: the test runs until СТОП.
        work.Channel(1).breakPercent = 0.0;
        for (int i = 0; i < recording.Size(); ++i) {
            const auto at = static_cast<size_t>(i);
            unit->Emit(recording.time[at], recording.force[at], recording.displacement[at],
                       recording.extensometer[at]);
        }
        window->Timer1Timer();
        Drain();
        return work.State() == C_Work::kRunning && work.Buffer().GetCount(1) >= Enough();
    }

    // A finished test on the result screen.
    bool Recorded() {
        if (!RecordRunning()) return false;
        Click("BUT_STOP");
        Drain();
        Dismiss();
        return window->Work()->Buffer().GetCount(1) >= Enough();
    }

    // Two print windows chosen on the result plot: two more sheets.
    void ChoosePrintWindows() {
        C_Buffer& b = window->Work()->Buffer();
        b.AddPrintRect(0.0f, 1.0f, 40.0f, 0.0f, 2, 1);
        b.AddPrintRect(2.0f, 7.0f, 40.0f, 20.0f, 2, 1);
    }

    std::string SaveFolder() const { return folder.File("SaveTest/ГОСТ 1497"); }

    // Events handled until `done`, as the window's loop would run them while
    // a file is read or written beside it.
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 120'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        Drain();
        return done();
    }

    // The samples before the force's start threshold are not recorded.
    int Enough() const { return samples_ - samples_ / 1000; }

    int samples_;

    testsupport::TempFolder folder;
    testsupport::FakeClock clock;
    testsupport::ScriptedRandom random;
    testsupport::RecordingSink fileErrors;
    testsupport::FakeUnit* unit = nullptr;
    std::unique_ptr<TFBase> window;
    curves::Recording recording;
};

// The time from the click to the window's idle again (and to `done`, for
// work the window left to another thread), as the iteration's time; the
// longest block of the window's thread meanwhile into `longest`.
template <class Action>
void Time(benchmark::State& state, double& longest, Action&& action,
          const std::function<bool()>& done = {}) {
    BlockMeter meter;
    QElapsedTimer t;
    meter.Start();
    t.start();
    action();
    Drain();
    if (done && !Console::WaitFor(done)) state.SkipWithError("never ended");
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) * 1e-9);
    longest = std::max(longest, meter.StopMs());
}

constexpr const char* kNoTest = "no test of this length";

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// The first stop of the day also lays out the result screen: first_ms.
void BM_StopClick(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.RecordRunning()) state.SkipWithError(kNoTest);
    QElapsedTimer first;
    first.start();
    c.Click("BUT_STOP");
    Drain();
    state.counters["first_ms"] = static_cast<double>(first.nsecsElapsed()) * 1e-6;
    c.Dismiss();
    for (auto _ : state) {
        if (!c.RecordRunning()) state.SkipWithError(kNoTest);
        Time(state, longest, [&] { c.Click("BUT_STOP"); });
        if (c.window->Work()->State() == C_Work::kRunning) state.SkipWithError("not stopped");
        c.Dismiss();
    }
    state.counters["longest_block_ms"] = longest;
}
BENCHMARK(BM_StopClick)->Apply(Sizes)->Iterations(3);

void BM_UpdateCalculation(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.Recorded()) state.SkipWithError(kNoTest);
    for (auto _ : state) {
        Time(state, longest, [&] { c.Click("RASCHET"); });
        c.Dismiss();
    }
    state.counters["longest_block_ms"] = longest;
}
BENCHMARK(BM_UpdateCalculation)->Apply(Sizes);

void BM_SaveClick(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.Recorded()) state.SkipWithError(kNoTest);
    int n = 0;
    const auto saved = [&] { return c.window->MessageText().starts_with("Файл сохранен"); };
    for (auto _ : state) {
        c.Click("MegaButton26");
        Drain();
        c.Find<QLineEdit>("Edit4")->setText(QString("Длинный %1").arg(++n));
        Time(
            state, longest, [&] { c.Click("SAVE_DIALOG"); }, saved);
        if (!saved()) state.SkipWithError("not saved");
        c.Dismiss();
    }
    state.counters["longest_block_ms"] = longest;
    std::filesystem::remove_all(c.SaveFolder());
}
BENCHMARK(BM_SaveClick)->Apply(Sizes);

void BM_OpenClick(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.Recorded()) state.SkipWithError(kNoTest);
    std::filesystem::create_directories(c.SaveFolder());
    const std::string file = c.SaveFolder() + "/long.ipc";
    if (!c.window->Work()->SaveTest(file)) state.SkipWithError("not saved");
    for (auto _ : state) {
        c.Click("MegaButton25");
        Drain();
        auto* files = c.Find<QListView>("FileListBox1");
        auto* model = static_cast<QFileSystemModel*>(files->model());
        const QString path = QString::fromStdString(file);
        QElapsedTimer waited;
        waited.start();
        while (
            (!model->index(path).isValid() || model->index(path).parent() != files->rootIndex()) &&
            waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        files->setCurrentIndex(model->index(path));
        const auto opened = [&] { return c.Find<QWidget>("OPENFILE_PANEL")->isHidden(); };
        Time(
            state, longest, [&] { c.Click("OPENFILE_BUT"); }, opened);
        if (!opened()) state.SkipWithError("not opened");
        c.Dismiss();
    }
    state.counters["longest_block_ms"] = longest;
    std::filesystem::remove_all(c.SaveFolder());
}
BENCHMARK(BM_OpenClick)->Apply(Sizes);

void BM_PreviewClick(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.Recorded()) state.SkipWithError(kNoTest);
    c.ChoosePrintWindows();
    for (auto _ : state) {
        Time(state, longest, [&] { c.Click("MegaButton27"); });
        if (c.Find<QStackedWidget>("BaseTab")->currentIndex() != 3)
            state.SkipWithError("no preview");
        c.Click("BACK_BUT");
        Drain();
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["sheets"] = c.window->findChild<C_Otchet*>("C_Otchet1")->PageCount();
}
BENCHMARK(BM_PreviewClick)->Apply(Sizes);

// ПЕЧАТЬ on the preview with "print to file" chosen in the dialog.
void BM_PdfClick(benchmark::State& state) {
    Console c(static_cast<int>(state.range(0)));
    double longest = 0.0;
    if (!c.Recorded()) state.SkipWithError(kNoTest);
    c.ChoosePrintWindows();
    c.Click("MegaButton27");
    Drain();
    const QString pdf = QString::fromStdString(c.folder.File("protocol.pdf"));
    c.window->findChild<C_Otchet*>("C_Otchet1")->RunPrintDialog = [&](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    for (auto _ : state) {
        Time(state, longest, [&] { c.Click("PRINT"); });
        if (!QFileInfo::exists(pdf)) state.SkipWithError("no PDF");
        std::filesystem::remove(pdf.toStdString());
        // The station says where the protocol went; the next tap needs it gone.
        c.window->CloseMes();
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["sheets"] = c.window->findChild<C_Otchet*>("C_Otchet1")->PageCount();
    c.Click("BACK_BUT");
    Drain();
}
BENCHMARK(BM_PdfClick)->Apply(Sizes);

}  // namespace
