// The station's tests on disk: where a test is saved, the question before
// a file is replaced, the writing, and a saved test opened for viewing.

#include "station/station_files.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/cwork.h"
#include "engine/testfile.h"
#include "platform/messagesink.h"
#include "platform/posixfile.h"
#include "platform/programfolder.h"
#include "station/busy_scope.h"
#include "station/station_controller.h"
#include "station/station_verification.h"

namespace station {

std::string DefaultSaveName(int protocolNumber, const platform::CalendarTime& today) {
    return "Протокол № " + std::to_string(protocolNumber) + " от " + platform::DateText(today);
}

TestFiles::TestFiles(StationController& station) : QObject(&station), station_(station) {
    setObjectName("TestFiles");
}

TestFiles::~TestFiles() {
    if (worker_.joinable()) worker_.join();
}

bool TestFiles::ConflictsWithFileWork(int code) {
    // start, new test, clear the plot, save, open, the calculation (it cuts
    // the channels at the break)
    return code == 1 || code == 32 || code == 61 || code == 33 || code == 34 || code == 48;
}

void TestFiles::StartFileWork(const std::string& busyText,
                              std::function<bool(platform::MessageSink&)> work,
                              std::function<void(bool)> done) {
    busy_ = std::make_unique<BusyScope>(station_, busyText);
    workerMessages_.held.clear();
    workDone_ = std::move(done);
    worker_ = std::thread([this, work = std::move(work)] {
        workOk_ = work(workerMessages_);
        // Handed back as the engine's events are: queued to this thread.
        QMetaObject::invokeMethod(this, &TestFiles::EndFileWork, Qt::QueuedConnection);
    });
}

void TestFiles::EndFileWork() {
    // Already ended by WaitForFileWork.
    if (!worker_.joinable()) return;
    worker_.join();
    for (const auto& [caption, text] : workerMessages_.held)
        station_.Messages().ShowMessage(caption, text);
    workerMessages_.held.clear();
    const auto done = std::exchange(workDone_, nullptr);
    if (done) done(workOk_);
    busy_.reset();
    emit fileWorkEnded();
}

void TestFiles::WaitForFileWork() {
    if (!worker_.joinable()) return;
    worker_.join();
    workerMessages_.held.clear();
    workDone_ = nullptr;
    busy_.reset();
}

std::string TestFiles::SaveTestFolder() const {
    return platform::JoinPath(station_.ProgramDir(), "SaveTest");
}

std::string TestFiles::MethodFolder(const std::string& method) const {
    return platform::JoinPath(SaveTestFolder(), method);
}

std::string TestFiles::DefaultName() const {
    return DefaultSaveName(station_.ProtocolNumber(), station_.Clock().Now());
}

bool TestFiles::RefuseEmptySave() {
    C_Work* work = station_.Work();
    if (work != nullptr && work->Methods().HasTest()) return false;
    station_.ShowMes("НЕТ ИСПЫТАНИЯ ДЛЯ СОХРАНЕНИЯ", 1, 0);
    return true;
}

void TestFiles::MakeMethodFolder() {
    const std::string folder = MethodFolder(methodName_);
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    // The panel stays, its tree where it was: the operator may pick another folder.
    if (ec) {
        station_.Messages().ShowMessage("Ошибка", "Папка '" + folder + "' не может быть создана");
        return;
    }
    emit methodFolderMade(QString::fromStdString(folder));
}

void TestFiles::Save(const std::string& path, const std::string& name, bool exportFile) {
    if (FileWorkRunning()) return;
    if (RefuseEmptySave()) return;
    if (exportFile) {
        AskBeforeWriting(SaveKind::kExport, path, name, {".txt", ".csv"});
    } else {
        AskBeforeWriting(SaveKind::kTest, path, name, {".ipc"});
    }
}

// A file already there is replaced only when the operator says so.
void TestFiles::AskBeforeWriting(SaveKind kind, const std::string& path, const std::string& name,
                                 std::initializer_list<const char*> extensions) {
    pendingSave_ = kind;
    pendingPath_ = path;
    pendingName_ = name;
    emit saveWaiting();
    for (const char* extension : extensions) {
        if (QFileInfo::exists(QString::fromStdString(path + extension))) {
            station_.ShowMes("Файл существует. Заменить?", 0, StationController::kOverwriteCode);
            return;
        }
    }
    WritePendingSave();
}

void TestFiles::OverwriteAnswered() {
    if (pendingSave_ == SaveKind::kNone) return;
    if (station_.Answer() == 1) {
        WritePendingSave();
    } else {
        pendingSave_ = SaveKind::kNone;
        emit saveOfferedAgain();
    }
}

void TestFiles::WritePendingSave() {
    const SaveKind kind = std::exchange(pendingSave_, SaveKind::kNone);
    emit writingStarted();
    C_Work* work = station_.Work();
    if (work == nullptr) return;
    const std::string path = pendingPath_;
    const std::string name = pendingName_;
    // A file that could not be written was reported by its writer. A long
    // test on slow storage takes seconds: the window answers meanwhile.
    if (FileWorkRunning()) return;
    // What an interrupted save left in this folder goes before it is used
    // again; no save of ours is writing now.
    platform::RemoveLeftTemporaries(
        QFileInfo(QString::fromStdString(path)).absolutePath().toStdString());
    if (kind == SaveKind::kTest) {
        auto test = std::make_shared<TestToSave>(work->TakeTestToSave());
        StartFileWork(
            "ИДЕТ СОХРАНЕНИЕ...",
            [test, file = path + ".ipc"](platform::MessageSink& sink) {
                return WriteSavedTest(file, sink, *test);
            },
            [this, name](bool ok) {
                if (ok) station_.ShowMes("Файл сохранен: " + name + ".ipc", 1, 0);
            });
        return;
    }
    BusyScope busy(station_, "ИДЕТ СОХРАНЕНИЕ...");
    if (kind == SaveKind::kExport) {
        if (work->ExportTxt(path + ".txt") && work->ExportCsv(path + ".csv"))
            station_.ShowMes("Файлы сохранены: " + name + ".txt, " + name + ".csv", 1, 0);
    }
}

void TestFiles::OpenTestFile(const std::string& file) {
    C_Work* work = station_.Work();
    if (work == nullptr || FileWorkRunning()) return;
    // Reading a long test from slow storage takes seconds: the window answers
    // meanwhile. The storage read into is the engine's spare one.
    auto test = std::make_shared<SavedTest>();
    test->channels = work->TakeLoadStorage();
    const int methods = work->Methods().MethodCount();
    StartFileWork(
        "ИДЕТ ЗАГРУЗКА...",
        [test, file, methods](platform::MessageSink& sink) {
            return ReadSavedTest(file, sink, methods, *test);
        },
        [this, test, file](bool read) {
            C_Work* w = station_.Work();
            // The open panel stays for another choice.
            if (w == nullptr || !w->UseLoadedTest(file, *test, read)) return;
            ShowLoadedTest();
        });
}

void TestFiles::OpenCommandLineFile(const std::string& file) {
    C_Work* work = station_.Work();
    if (work == nullptr) return;
    station_.SetViewing(true);
    if (!work->LoadTestFile(file)) {
        station_.SetViewing(false);
        return;
    }
    ShowLoadedTest();
}

void TestFiles::ShowLoadedTest() {
    // An opened test keeps the time it was saved with.
    station_.KeepTestTime();
    emit testLoaded();
    // Once the lists show the test's method: a verification's own instrument.
    station_.Verification().TestLoaded();
    // ShowResults draws both plots with the file's results.
    station_.ShowResultMode(StationController::kRedrawBothPlots);
    station_.ShowResults();
}

}  // namespace station
