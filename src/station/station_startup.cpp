// Start-up (code 244) and the two ways out: exit (245) and power-off (246).

#include <QTimer>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/cwork.h"
#include "engine/protocolmaker.h"
#include "model/configini.h"
#include "platform/messagesink.h"
#include "platform/posixfile.h"
#include "platform/poweroff.h"
#include "platform/programfolder.h"
#include "station/program_names.h"
#include "station/station_controller.h"
#include "station/station_entry.h"
#include "station/station_files.h"
#include "station/station_manual.h"
#include "station/station_program.h"
#include "station/station_rules.h"
#include "station/station_settings.h"
#include "station/station_verification.h"

namespace station {

namespace {

// A save cut short before its rename leaves its temporary file; none is ever
// read, so they go at start: beside the program, its programs, saved tests.
void RemoveLeftTemporaries(const std::string& programFolder) {
    platform::RemoveLeftTemporaries(programFolder);
    platform::RemoveLeftTemporaries(platform::JoinPath(programFolder, "PROG"));
    const std::string saved = platform::JoinPath(programFolder, "SaveTest");
    platform::RemoveLeftTemporaries(saved);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(saved, ec)) {
        std::error_code dirError;
        if (entry.is_directory(dirError)) platform::RemoveLeftTemporaries(entry.path().string());
    }
}

}  // namespace

int StationController::StartUpBlock(int) {
    RemoveLeftTemporaries(ProgramDir());
    // 1-2: the test process around the unit.
    CreateWork();
    // A configuration no station has is not read: the defaults serve.
    if (ini_->TooLarge())
        Messages().ShowMessage(
            "Ошибка", platform::TooLargeMessage("Config.INI", platform::kMaxTextFileBytes) +
                          ". Настройки взяты по умолчанию");
    // 3-6: the screens take the engine's plots, lists and readouts.
    files_->SetMethodName(lists_.methods.empty() ? std::string() : lists_.methods.front());
    emit workCreated();
    work_->ResetForLoad();
    // The start-up notice goes; a file error shown over it stays.
    CloseNotice();
    // 7: demonstration mode only when no unit answered; a file named on the
    // command line is opened for viewing all the same.
    if (!work_->Connected())
        ShowMes(
            "ВНИМАНИЕ! УСТРОЙСТВА СНЯТИЯ ДАННЫХ НЕ НАЙДЕНЫ! ПРОГРАММА РАБОТАЕТ В РЕЖИМЕ "
            "ДЕМОНСТРАЦИИ.",
            1, 0);
    // 8
    emit startedUp();
    // 9
    settings_->ShowGroup(7);
    emit channelsChanged(work_->Config().iCHANCOUNT);
    // 10-11: the verification table, the positions, the service tick, the zone.
    verification_->StartUp();
    program_->LoadPositions();
    manual_->StartServiceTick();
    SyncZone();
    Command(68);
    StartPolling();
    // 12-13
    emit channelsInUseChanged();
    started_ = true;
    LoadProtocolNumber();
    // 14
    program_->SelectProgram(kDefaultProgram);
    // 15
    const C_Config& c = work_->Config();
    emit zonesAvailable(ZoneOutputConfigured(c.iZONAR) || ZoneOutputConfigured(c.iZONAS));
    // 16: the dispatch goes on as set-up mode.
    return 241;
}

int StationController::ExitBlock(int code) {
    if (answer_ != 1) return code;
    ShutDownProgramSide(true);
    EndProgram();
    return code;
}

int StationController::PowerOffBlock(int code) {
    if (answer_ != 1) return code;
    if (deps_.power == nullptr) {
        ShowMes("ВЫКЛЮЧЕНИЕ КОМПЬЮТЕРА НЕДОСТУПНО", 1, 0);
        return code;
    }
    // The program's side first, hours included, then the system.
    ShutDownProgramSide(true);
    std::string error;
    if (deps_.power->PowerOff(error)) {
        EndProgram();
        return code;
    }
    // The unit is closed already: the answer ends the program.
    PutMessage({"СИСТЕМА НЕ ВЫКЛЮЧЕНА: " + error, 1, 0, true});
    return code;
}

void StationController::ShutDownProgramSide(bool saveHours) {
    if (!work_) return;
    // A save still writing is finished first.
    files_->WaitForFileWork();
    // A zero hold would go on after the program.
    entry_->ReleaseZeroHold();
    Command(18);
    Command(21);
    // What the operator typed and had not saved yet is kept: the settings
    // (with the hours) and the current method's values in its template.
    const bool settingsSaved = settings_->SaveTypedOnExit();
    if (saveHours && !settingsSaved) work_->Config().Save(1);
    if (C_Parametr* method = work_->Methods().Current()) method->SaveTemplate();
    emit shuttingDown();
    program_->StopScanTimer();
    manual_->StopServiceTick();
    StopPolling();
    work_->Disconnect();
}

void StationController::EndProgram() {
    ending_ = true;
    emit programEnded();
}

}  // namespace station
