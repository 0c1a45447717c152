// The station's own text files on disk: one of a size no such file has is
// refused by name and the station starts with what it can; what an
// interrupted save left is removed, never read; what was typed is kept
// when the program closes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cwork.h"
#include "platform/posixfile.h"
#include "program/programfile.h"
#include "station/station_controller.h"
#include "station/station_files.h"
#include "station/station_program.h"
#include "support/file_oracle.h"
#include "support/station.h"

namespace {

namespace fs = std::filesystem;
using station::StationController;
using testsupport::Station;

// Line feeds one byte past the cap: what a damaged or foreign file can hold.
void WriteOversized(const std::string& path) {
    std::ofstream(path, std::ios::binary) << std::string(platform::kMaxTextFileBytes + 1, '\n');
}

bool Shown(const Station& s, const std::string& part) {
    for (const std::string& m : s.console.messages) {
        if (m.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(StationTextFiles, AFileOfASizeNoSuchFileHasIsRefusedByNameAndTheStationStarts) {
    Station plain;
    plain.StartUp();
    const int defaultPeriod = plain.work.Config().iCHANCOUNT;

    for (const char* file : {"Config.INI", "PositionList.ini"}) {
        SCOPED_TRACE(file);
        Station s;
        WriteOversized(s.folder.File(file));
        s.StartUp();
        EXPECT_TRUE(s.console.controller.Started());
        EXPECT_TRUE(Shown(s, std::string("Файл '") + file + "' не прочитан: он больше 256 КБ"));
        // Nothing of it was taken, nothing written over it.
        EXPECT_EQ(s.work.Config().iCHANCOUNT, defaultPeriod);
        EXPECT_EQ(fs::file_size(s.folder.File(file)), platform::kMaxTextFileBytes + 1);
    }
}

TEST(StationTextFiles, AnOversizedProgramIsNotRead) {
    Station s;
    fs::create_directories(s.folder.File("PROG"));
    WriteOversized(s.folder.File("PROG/Длинная.ini"));
    EXPECT_FALSE(testprogram::LoadProgram(s.folder.File("PROG"), "Длинная.ini"));
    // Chosen on the program sheet: the message names it and says why.
    s.console.controller.Program().LoadProgramFile("Длинная.ini");
    EXPECT_TRUE(Shown(s, "Длинная.ini' не прочитан: он больше 256 КБ"));
    std::ofstream(s.folder.File("PROG/Короткая.ini"), std::ios::binary) << "\r\n";
    EXPECT_TRUE(testprogram::LoadProgram(s.folder.File("PROG"), "Короткая.ini"));
}

TEST(StationTextFiles, WhatAnInterruptedSaveLeftGoesAtStartAndAtTheNextSaveThere) {
    Station s;
    const std::string method = s.folder.File("SaveTest/ГОСТ 1497");
    fs::create_directories(method);
    fs::create_directories(s.folder.File("PROG"));
    const std::vector<std::string> left = {
        s.folder.File("Config.INI.tmp~"), s.folder.File("SHAB_ГОСТ 1497.ips.tmp~"),
        s.folder.File("PROG/Default.ini.tmp~"), s.folder.File("SaveTest/a.ipc.tmp~"),
        method + "/Протокол № 1.ipc.tmp~"};
    for (const std::string& f : left)
        std::ofstream(f) << "half";
    std::ofstream(method + "/Протокол № 2.ipc") << "kept";
    s.StartUp();
    for (const std::string& f : left)
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(method + "/Протокол № 2.ipc"));

    // Left again by a save cut short later: the next save in that folder clears it.
    const std::string other = s.folder.File("SaveTest/Другая");
    fs::create_directories(other);
    std::ofstream(other + "/b.csv.tmp~") << "half";
    std::ofstream(method + "/c.ipc.tmp~") << "half";
    s.RecordShortTest();
    s.console.controller.Files().Save(other + "/Образец", "Образец", false);
    s.WaitForFileWork();
    EXPECT_FALSE(fs::exists(other + "/b.csv.tmp~"));
    EXPECT_TRUE(fs::exists(other + "/Образец.ipc"));
    EXPECT_TRUE(fs::exists(method + "/c.ipc.tmp~")) << "another folder is left alone";
}

// A value typed on the set-up screen reaches the method's template when the
// program closes, as it does when the method is chosen again.
TEST(StationTextFiles, ClosingKeepsTheMethodsTypedValuesInItsTemplate) {
    Station s;
    s.StartUp();
    ASSERT_TRUE(s.console.SelectMethod(2, 0, 0));
    C_Parametr& method = *s.work.Methods().Current();
    const std::string file = s.folder.File("SHAB_" + method.GetValueText("sGO") + ".ips");
    const std::string before = testsupport::FileBytes(file);
    ASSERT_FALSE(before.empty());
    int typed = -1;
    for (int i = 0; i < method.Count() && typed < 0; ++i) {
        if (method.Record(i)->type == C_Parametr::kFloat && method.Record(i)->group < 4 &&
            method.SetFromText(i, "7,25"))
            typed = i;
    }
    ASSERT_GE(typed, 0);
    StationController& c = s.console.controller;
    c.ShowMes("Закрыть программу?", 0, 245);
    c.AnswerMessage(1);
    ASSERT_TRUE(c.Ending());
    EXPECT_NE(testsupport::FileBytes(file), before);
}

}  // namespace
