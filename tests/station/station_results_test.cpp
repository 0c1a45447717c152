// A test owns its results, without a window: a test started by ПУСК, with
// or without НОВОЕ, is computed from its own curve and values only; nothing
// recorded leaves nothing to save; dimensions that give no cross-section
// compute nothing and say what is missing.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/cwork.h"
#include "station/station_controller.h"
#include "station/station_files.h"
#include "support/station.h"

namespace {

using testsupport::Station;

using Curve = std::function<double(double)>;

// Rises to 30 kN at 1 mm, then hardens.
double FirstCurve(double l) {
    return l < 1.0 ? 30.0 * l : 30.0 + 4.0 * (l - 1.0);
}
// Stiffer, yields earlier and lower, runs longer.
double SecondCurve(double l) {
    return l < 0.5 ? 40.0 * l : 20.0 + 2.0 * (l - 0.5);
}

int MethodRow(Station& s, const char* name) {
    const auto& methods = s.console.methodList;
    const auto found = std::find(methods.begin(), methods.end(), name);
    return found == methods.end() ? -1 : static_cast<int>(found - methods.begin());
}

// The station started, the method chosen as the operator chooses it.
void Prepare(Station& s, const char* method, int sampleType = 0) {
    s.StartUp();
    const int row = MethodRow(s, method);
    ASSERT_GE(row, 0) << method;
    s.console.SelectMethod(row, sampleType, 0);
    s.console.messages.clear();
}

// ПУСК, the curve as the unit reports it, СТОП.
void Record(Station& s, const Curve& force, int samples) {
    s.console.Command(1);
    s.RawReadings();
    for (int i = 0; i < samples; ++i) {
        const double l = 0.02 * i;
        s.unit->Emit(0.1 * i, force(l), l);
    }
    s.console.Command(2);
    s.console.DrainEvents();
}

// The row of a parameter in the list of its group, as the lists show it
// (results: the visible ones only).
int ListRow(const C_Parametr& m, const std::string& name) {
    const int at = m.IndexOf(name);
    if (at < 0) return -1;
    const int group = m.Record(at)->group;
    int row = 0;
    for (int i = 0; i < at; ++i) {
        const S_Val& r = *m.Record(i);
        if (r.group == group && (group != 3 || r.visible != 0)) ++row;
    }
    return row;
}

constexpr const char* kCompared[] = {"fPOStec", "fPOSppc", "fST", "fSPC", "fLK",
                                     "fFIO",    "fSB",     "fE",  "fS02"};

TEST(StationResults, ATestStartedWithOrWithoutNewIsComputedFromItsOwnCurveOnly) {
    // What the second curve gives on a station that never saw another test.
    Station fresh;
    Prepare(fresh, "ГОСТ 1497");
    Record(fresh, SecondCurve, 401);
    const C_Parametr& expected = *fresh.work.Methods().Current();
    ASSERT_GT(expected.GetFloat("fST"), 0.0);

    struct Path {
        const char* name;
        std::vector<int> codes;  // before the second test's ПУСК
    };
    const Path paths[] = {{"ПУСК", {}}, {"НОВОЕ, ПУСК", {32}}};
    for (const Path& path : paths) {
        Station s;
        Prepare(s, "ГОСТ 1497");
        Record(s, FirstCurve, 301);
        C_Parametr& m = *s.work.Methods().Current();
        // The operator moves the yield point and the proportional limit by hand.
        ASSERT_TRUE(s.console.controller.SetManualPoint(ListRow(m, "fST"), 6000));
        ASSERT_TRUE(s.console.controller.SetManualPoint(ListRow(m, "fSPC"), 1000));
        ASSERT_NE(m.GetFloat("fPOStec"), 0.0) << path.name;
        ASSERT_NE(m.GetFloat("fLK"), 0.0) << path.name;

        for (int code : path.codes)
            s.console.Command(code);
        Record(s, SecondCurve, 401);
        for (const char* name : kCompared)
            EXPECT_FLOAT_EQ(static_cast<float>(m.GetFloat(name)),
                            static_cast<float>(expected.GetFloat(name)))
                << path.name << ": " << name;
    }
}

TEST(StationResults, NothingRecordedLeavesNothingToSave) {
    const std::string refusal = "НЕТ ИСПЫТАНИЯ ДЛЯ СОХРАНЕНИЯ";
    struct Case {
        const char* way;
        std::function<void(Station&, const std::string& base)> save;
    };
    const Case cases[] = {
        {"save command", [](Station& s, const std::string&) { s.console.Command(33); }},
        {"autosave at a stop",
         [](Station& s, const std::string&) {
             s.work.Config().iAUTOSAVE = 1;
             Record(s, FirstCurve, 3);
         }},
        {"the panel's save",
         [](Station& s, const std::string& base) {
             s.console.controller.Files().Save(base, "Пусто", false);
         }},
        {"the panel's export",
         [](Station& s, const std::string& base) {
             s.console.controller.Files().Save(base, "Пусто", true);
         }},
        {"after a new test",
         [](Station& s, const std::string& base) {
             Record(s, FirstCurve, 301);
             s.console.Command(32);
             s.console.messages.clear();
             s.console.controller.Files().Save(base, "Пусто", false);
         }},
    };
    for (const Case& c : cases) {
        Station s;
        Prepare(s, "ГОСТ 1497");
        QSignalSpy offered(&s.console.controller, &station::StationController::saveRequested);
        std::filesystem::create_directories(s.folder.File("SaveTest"));
        const std::string base = s.folder.File("SaveTest/Пусто");
        c.save(s, base);
        EXPECT_NE(std::find(s.console.messages.begin(), s.console.messages.end(), refusal),
                  s.console.messages.end())
            << c.way;
        EXPECT_EQ(offered.count(), 0) << c.way;
        for (const char* extension : {".ipc", ".txt", ".csv"})
            EXPECT_FALSE(std::filesystem::exists(base + extension)) << c.way << extension;
    }
}

TEST(StationResults, DimensionsThatGiveNoCrossSectionComputeNothingAndSaySoWhatIsMissing) {
    struct Case {
        const char* method;
        int sampleType;
        const char* name;  // the dimension typed
        const char* typed;
        const char* result;  // computed when the dimension is usable
    };
    const Case cases[] = {
        {"ГОСТ 1497", 0, "fD0", "", "fSB"},   {"ГОСТ 1497", 0, "fD0", "-5", "fSB"},
        {"ГОСТ 1497", 1, "fB0", "0", "fSB"},  {"ГОСТ 10006", 0, "fL0", "0", "fSB"},
        {"ГОСТ 12004", 1, "fDN1", "", "fSB"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.method) + " " + c.name + "='" + c.typed + "'";
        Station s;
        Prepare(s, c.method, c.sampleType);
        C_Parametr& m = *s.work.Methods().Current();
        const int group = m.Record(m.IndexOf(c.name))->group;
        const double usable = m.GetFloat(c.name);
        ASSERT_GT(usable, 0.0) << what;
        s.console.controller.CommitListEdit(group, ListRow(m, c.name), c.typed);
        ASSERT_LE(m.GetFloat(c.name), 0.0) << what;
        Record(s, FirstCurve, 301);
        const std::string said = "РАСЧЕТ НЕ ВЫПОЛНЕН. ЗАДАЙТЕ: " + m.GetCaption(c.name);
        EXPECT_NE(std::find(s.console.messages.begin(), s.console.messages.end(), said),
                  s.console.messages.end())
            << what;
        EXPECT_EQ(m.GetFloat(c.result), 0.0) << what;
        EXPECT_TRUE(s.work.Buffer().picPoints.empty()) << what;

        // The dimension given, ОБНОВИТЬ РАСЧЕТ computes, and says nothing.
        s.console.messages.clear();
        s.console.controller.CommitListEdit(group, ListRow(m, c.name),
                                            std::to_string(static_cast<int>(usable)));
        s.console.controller.Recalculate();
        EXPECT_TRUE(s.console.messages.empty()) << what;
        EXPECT_GT(m.GetFloat(c.result), 0.0) << what;
    }
}

}  // namespace
