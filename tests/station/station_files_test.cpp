// The station's saved tests without a window: a file already there is
// replaced only on the operator's yes to the question the save asked.

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/testfile.h"
#include "platform/messagesink.h"
#include "station/station_controller.h"
#include "station/station_files.h"
#include "support/file_oracle.h"
#include "support/station.h"

namespace {

using station::StationController;
using station::TestFiles;

using testsupport::WaitForFileWork;

TEST(StationFiles, AFileThereIsReplacedOnlyOnYesToItsOwnQuestion) {
    testsupport::Station s;
    s.StartUp();
    StationController& c = s.console.controller;
    TestFiles& files = c.Files();
    s.RecordShortTest();
    QSignalSpy offeredAgain(&files, &TestFiles::saveOfferedAgain);
    QSignalSpy writing(&files, &TestFiles::writingStarted);
    std::filesystem::create_directories(s.folder.File("SaveTest"));
    const std::string base = s.folder.File("SaveTest/Образец");
    const std::string file = base + ".ipc";
    std::ofstream(file) << "old";

    files.Save(base, "Образец", false);
    EXPECT_EQ(c.MessageText(), "Файл существует. Заменить?");
    c.AnswerMessage(3);
    EXPECT_EQ(offeredAgain.count(), 1);
    EXPECT_EQ(testsupport::FileBytes(file), "old");
    // The same answer code with no save waiting writes nothing.
    c.ShowMes("Файл существует. Заменить?", 0, StationController::kOverwriteCode);
    c.AnswerMessage(1);
    EXPECT_EQ(writing.count(), 0);
    EXPECT_EQ(testsupport::FileBytes(file), "old");

    files.Save(base, "Образец", false);
    c.AnswerMessage(1);
    WaitForFileWork(files);
    EXPECT_EQ(writing.count(), 1);
    EXPECT_EQ(c.MessageText(), "Файл сохранен: Образец.ipc");
    EXPECT_NE(testsupport::FileBytes(file), "old");
}

void KeepFirstSamples(C_Buffer& b, int channel, size_t n) {
    b.cans[static_cast<size_t>(channel)].samples.resize(n);
    b.cans[static_cast<size_t>(channel)].count = static_cast<int>(n);
}

// A long test, as long as it needs to be to keep a worker busy for a while.
void RecordLongTest(C_Buffer& b, int samples) {
    for (int i = 0; i < samples; ++i) {
        for (int ch = 0; ch < 4; ++ch)
            b.AddValue(ch, i * 0.25 + ch);
    }
    b.AddPrintRect(0.0f, 10.0f, 5.0f, 0.0f, 2, 1);
}

// A save writes its file on a worker thread: the bytes are those the save
// on the window's thread writes, of the test as it was when the save began;
// meanwhile nothing that would change that test runs, and the program's end
// waits for the file.
TEST(StationFiles, ASaveOffTheWindowsThreadWritesTheTestAsItWasAndIsWaitedFor) {
    testsupport::TempFolder out;  // outlives the station
    const auto file = [&](const char* name) { return out.File(name); };
    const struct {
        const char* what;
        std::function<void(StationController&)> close;
    } closings[] = {
        {"the operator's exit",
         [](StationController& c) {
             c.ShowMes("Закрыть программу?", 0, 245);
             c.AnswerMessage(1);
         }},
        {"the station destroyed", [](StationController&) {}},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.what);
        std::filesystem::remove_all(out.path());
        std::filesystem::create_directories(out.path());
        {
            testsupport::Station s;
            s.StartUp();
            StationController& c = s.console.controller;
            TestFiles& files = c.Files();
            C_Buffer& b = s.work.Buffer();
            RecordLongTest(b, 300'000);
            ASSERT_TRUE(s.work.SaveTest(file("here.ipc")));

            files.Save(out.File("off"), "off", false);
            ASSERT_TRUE(files.FileWorkRunning());
            EXPECT_EQ(c.MessageText(), "ИДЕТ СОХРАНЕНИЕ...");
            // What the operator changes meanwhile is not in the file, nor
            // what is recorded with the test stopped.
            b.AddPrintRect(1.0f, 2.0f, 3.0f, 0.0f, 2, 1);
            for (int ch = 0; ch < 4; ++ch)
                b.AddValue(ch, -1.0);
            // Another save, an open, a start, a new test, clearing the plot,
            // the calculation: refused.
            QSignalSpy dispatched(&c, &StationController::commandDispatched);
            for (int code : {33, 34, 1, 32, 61, 48})
                c.Command(code);
            EXPECT_EQ(dispatched.count(), 0);
            EXPECT_NE(s.work.State(), C_Work::kRunning);
            files.Save(out.File("second"), "second", false);
            WaitForFileWork(files);
            EXPECT_FALSE(files.FileWorkRunning());
            EXPECT_EQ(testsupport::FileBytes(file("off.ipc")),
                      testsupport::FileBytes(file("here.ipc")));
            EXPECT_FALSE(std::filesystem::exists(file("second.ipc")));
            EXPECT_EQ(c.MessageText(), "Файл сохранен: off.ipc");
            c.AnswerMessage(1);
            c.Command(34);
            EXPECT_EQ(dispatched.count(), 1);

            // The program closed while a save still writes.
            b.printRects.pop_back();
            for (int ch = 0; ch < 4; ++ch)
                KeepFirstSamples(b, ch, 300'000);
            files.Save(out.File("closing"), "closing", false);
            ASSERT_TRUE(files.FileWorkRunning());
            closing.close(c);
        }
        EXPECT_EQ(testsupport::FileBytes(file("closing.ipc")),
                  testsupport::FileBytes(file("here.ipc")));
    }
}

// An open reads its file on a worker thread into storage the window does
// not use; a file refused, by its reader or by the method's declarations
// afterwards, changes nothing, and the next file opens.
TEST(StationFiles, AnOpenOffTheWindowsThreadChangesNothingWhenTheFileIsRefused) {
    testsupport::Station s;
    s.StartUp();
    StationController& c = s.console.controller;
    TestFiles& files = c.Files();
    C_Work& work = s.work;
    RecordLongTest(work.Buffer(), 100'000);
    const std::string good = s.folder.File("good.ipc");
    ASSERT_TRUE(work.SaveTest(good));
    work.Buffer().ClearAll();
    RecordLongTest(work.Buffer(), 1000);

    // A value past what the method declares: read whole, refused after.
    TestToSave odd = work.TakeTestToSave();
    C_Parametr& list = *odd.list;
    const auto fl = std::find_if(list.vals.begin(), list.vals.end(),
                                 [](const S_Val& r) { return r.type == C_Parametr::kFloat; });
    ASSERT_NE(fl, list.vals.end());
    *fl->floatValue = fl->floatMax + 1000.0;
    fl->floatMax += 1e9;
    const std::string past = s.folder.File("past.ipc");
    platform::StderrSink stderrSink;
    ASSERT_TRUE(WriteSavedTest(past, stderrSink, odd));
    const std::string garbage = s.folder.File("garbage.ipc");
    std::ofstream(garbage) << "not a test";

    const auto state = [&] {
        std::vector<std::vector<double>> shown;
        for (int ch = 0; ch < 4; ++ch)
            shown.push_back(work.Buffer().cans[static_cast<size_t>(ch)].samples.ToVector());
        std::vector<std::string> values;
        const C_Parametr& m = *work.Methods().Current();
        for (int i = 0; i < m.Count(); ++i)
            values.push_back(m.ValueToText(i));
        return std::make_tuple(shown, values, work.Methods().CurrentIndex(),
                               work.Buffer().printRects.size());
    };
    const auto before = state();
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"not a test", garbage, "Невозможно прочесть"},
        {"a value past its declaration", past, "Файл '"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        s.console.messages.clear();
        files.OpenTestFile(k.file);
        ASSERT_TRUE(files.FileWorkRunning());
        EXPECT_EQ(c.MessageText(), "ИДЕТ ЗАГРУЗКА...");
        EXPECT_EQ(state(), before);
        WaitForFileWork(files);
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(std::any_of(s.console.messages.begin(), s.console.messages.end(),
                                [&](const std::string& m) { return m.starts_with(k.message); }));
        c.AnswerMessage(1);
    }
    files.OpenTestFile(good);
    WaitForFileWork(files);
    EXPECT_EQ(work.Buffer().GetCount(3), 100'000);
}

}  // namespace
