// The gate between the station and the unit: every path that moves the
// machine, in every state of grips, zone and displacement inputs, as it
// reaches a fake unit; and the stops that depend on it.

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/cwork.h"
#include "link/c_connect.h"
#include "link/cycleprogramtarget.h"
#include "station/station_controller.h"
#include "station/station_entry.h"
#include "station/station_manual.h"
#include "station/station_program.h"
#include "station/station_settings.h"
#include "station/unit_gate.h"
#include "support/station.h"

namespace {

using testsupport::FakeUnit;
using testsupport::Station;

// One combination of the three inputs the gate weighs before letting motion through.
struct MachineState {
    bool gripsClosed;
    int zone;        // 0 tension, 3 compression
    bool twoInputs;  // compression has a displacement input of its own
};

// Text for SCOPED_TRACE, so a failure names the state it happened in.
std::string Describe(const MachineState& m) {
    return std::string(m.gripsClosed ? "grips closed" : "grips open") +
           (m.zone == 3 ? ", compression" : ", tension") +
           (m.twoInputs ? ", two L inputs" : ", one L input");
}

// A started station in the given state, its unit's log cleared.
void Prepare(Station& s, const MachineState& m) {
    // Start-up comes first, so the settings below are what the gate sees afterwards.
    s.StartUp();
    s.work.Config().iKL1 = 1;
    // Compression reads either the same displacement input as tension or input 2 of its own.
    s.work.Config().iKL2 = m.twoInputs ? 2 : 1;
    // A full scale of 100 on channels 1, 2 and 4 keeps the 12.5 position and the values sent by
    // the paths within range.
    for (int c : {1, 2, 4})
        s.work.Channel(c).fullScale = 100.0;
    // 67 selects compression and 68 tension, matching the zone numbers 3 and 0.
    s.console.Command(m.zone == 3 ? 67 : 68);
    // These two commands close both grips. Command 12 alone still lets a jog through, as a later
    // test shows.
    if (m.gripsClosed) {
        s.console.Command(12);
        s.console.Command(15);
    }
    // Every message raised while preparing is answered with 2, so no path starts with a dialog
    // pending.
    while (s.console.controller.MessageShown())
        s.console.controller.AnswerMessage(2);
    // Only what the path under test sends, and only what it shows, is examined.
    s.unit->ClearLog();
    s.console.messages.clear();
}

int CountOf(const FakeUnit& u, const FakeUnit::Call& call) {
    // A call counts only when both its name and its arguments match.
    int n = 0;
    for (const FakeUnit::Call& c : u.calls)
        n += c == call ? 1 : 0;
    return n;
}

bool Has(const FakeUnit& u, const FakeUnit::Call& call) {
    return CountOf(u, call) > 0;
}

// Equal to "12.5" and "12,5" in the path texts, so the dot and comma forms must parse alike.
constexpr double kPosition = 12.5;

// What a path must bring to the unit: the operation, and whether the grips
// closed on both sides keep it from the unit.
struct GatePath {
    const char* name;
    std::function<void(Station&)> run;
    // The call the fake unit must log when the path is let through.
    FakeUnit::Call reaches;
    bool lockedOut;
    bool positions;  // carries a crosshead position in readout terms
};

std::vector<GatePath> Paths() {
    using C = FakeUnit::Call;
    // Speed 20 and maximum 50 sit well inside the limits, so only the gate could stop this
    // program.
    station::HoldFields hold{"20", "50", "1", "15", "1"};
    return {
        {"jog button", [](Station& s) { s.console.Command(19); }, C{"MoveUp", {}}, true, false},
        {"engine jog", [](Station& s) { s.work.Command(20); }, C{"MoveDown", {}}, true, false},
        {"program line",
         [](Station& s) {
             // The positioning line uses a dot separator, while the named position below uses a
             // comma.
             s.console.controller.Program().ProgCommand("Вывод траверсы на позицию 12.5");
         },
         C{"SetValue", {0, unit_code::kMoveToTarget}}, true, true},
        {"named position",
         [](Station& s) {
             s.console.controller.Program().GoToPosition({"База", "12,5"});
         },
         C{"SetValue", {0, unit_code::kMoveToTarget}}, true, true},
        {"condition line",
         [](Station& s) {
             // A positioning reached through a condition must pass the same gate as a plain one.
             s.console.controller.Program().ProgCommand(
                 "Если( F<5 ) тогда Вывод траверсы на позицию 12.5");
         },
         C{"SetValue", {0, unit_code::kMoveToTarget}}, true, true},
        {"crosshead stop", [](Station& s) { s.console.Command(21); }, C{"MoveStop", {}}, false,
         false},
        {"test start", [](Station& s) { s.console.Command(1); }, C{"StartControl", {}}, false,
         false},
        {"test stop", [](Station& s) { s.console.Command(2); }, C{"HaltControl", {}}, false, false},
        {"hold program",
         [hold](Station& s) { s.console.controller.Manual().ApplyHoldProgram(hold); },
         C{"SetValue", {0, unit_code::kSendCycleProgram}}, false, false},
        {"zero hold", [](Station& s) { s.console.controller.Entry().HoldZero(true); },
         C{"SetValue", {0, unit_code::kPresetZeroHold}}, false, false},
        {"grip", [](Station& s) { s.console.Command(13); }, C{"UpperGripRelease", {}}, false,
         false},
        {"pump", [](Station& s) { s.console.Command(17); }, C{"PumpOn", {}}, false, false},
    };
}

TEST(UnitGate, EveryPathReachesTheUnitOnlyAsTheGripsZoneAndInputsAllow) {
    // All eight combinations of grips, zone and second input.
    const MachineState states[] = {
        {false, 0, false}, {true, 0, false}, {false, 3, false}, {true, 3, false},
        {false, 0, true},  {true, 0, true},  {false, 3, true},  {true, 3, true},
    };
    for (const GatePath& path : Paths()) {
        for (const MachineState& m : states) {
            SCOPED_TRACE(std::string(path.name) + ": " + Describe(m));
            Station s;
            s.RawReadings();
            Prepare(s, m);
            double seen = 0.0;
            // Records the unit's target position at the moment the move command arrives.
            s.unit->onSetValue = [&s, &seen](int, int code) {
                if (code == unit_code::kMoveToTarget) seen = s.unit->channels[2].targetPosition;
            };
            path.run(s);
            // Only closed grips refuse, and only motion paths. Zone and inputs never refuse; they
            // only affect the sign of a position.
            const bool refused = m.gripsClosed && path.lockedOut;
            EXPECT_EQ(Has(*s.unit, path.reaches), !refused);
            if (refused) {
                // A refused path sends no motion of any kind, not just the call it would have
                // made.
                EXPECT_EQ(s.unit->Count("MoveUp") + s.unit->Count("MoveDown"), 0);
                EXPECT_FALSE(Has(*s.unit, {"SetValue", {0, unit_code::kMoveToTarget}}));
            }
            if (path.positions && !refused) {
                // What the readout shows is what is meant: compression read on
                // the tension zone's input turns the sign.
                const bool turned = m.zone == 3 && !m.twoInputs;
                EXPECT_DOUBLE_EQ(seen, turned ? -kPosition : kPosition);
                EXPECT_DOUBLE_EQ(s.work.Channel(2).targetPosition, kPosition)
                    << "the station keeps the position as the operator gave it";
            }
        }
    }
}

// The program file "Run.ini" with these lines, loaded.
void LoadProgram(Station& s, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(s.folder.path() + "/PROG");
    // Binary mode keeps the "\r\n" line ends exactly as written.
    std::ofstream out(s.folder.path() + "/PROG/Run.ini", std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
    out.close();
    // The program is loaded by its name from the PROG folder.
    s.console.controller.Program().LoadProgramFile("Run.ini");
}

TEST(UnitGate, ARefusedMoveSaysWhyAndARefusedPositioningEndsTheProgram) {
    Station s;
    Prepare(s, {true, 0, false});
    // The engine's jog with both grips closed shows the refusal once and keeps it as the gate's
    // last refusal.
    s.work.Command(19);
    EXPECT_EQ(s.console.messages, std::vector<std::string>{station::kGripsHoldCrosshead});
    ASSERT_EQ(s.console.controller.Gate()->LastRefusal(), station::kGripsHoldCrosshead);

    // The refusal dialog is dismissed first, so the program run starts with no message pending.
    s.console.controller.AnswerMessage(2);
    s.console.messages.clear();
    LoadProgram(s, {"Вывод траверсы на позицию 10", "Включить насос"});
    station::StationProgram& program = s.console.controller.Program();
    ASSERT_EQ(program.ProgStart(), 0);
    // Both timers are driven by hand four times. The pump line never runs, and the enabled editor
    // shows the run has ended.
    for (int tick = 0; tick < 4; ++tick) {
        program.TimeRunProgTimer();
        program.TimerTickTimer();
    }
    EXPECT_EQ(s.unit->Count("PumpOn"), 0) << "the line after a refused positioning never runs";
    EXPECT_TRUE(program.Runner().view().editorEnabled);
    // The refusal is shown once, not once per tick.
    EXPECT_EQ(s.console.messages, std::vector<std::string>{station::kGripsHoldCrosshead});
}

TEST(UnitGate, TheSecondGripClosedByAProgramLineStopsAJog) {
    Station s;
    Prepare(s, {false, 0, false});
    s.console.Command(12);
    // With one grip closed the jog still reaches the unit.
    s.console.Command(19);
    ASSERT_EQ(s.unit->Count("MoveUp"), 1);
    s.unit->ClearLog();
    s.console.controller.Program().ProgCommand("Закрыть нижний захват");
    // The clamp goes out first, then MoveStop, in that order and with nothing else.
    EXPECT_EQ(s.unit->Names(), (std::vector<std::string>{"LowerGripClamp", "MoveStop"}));
}

TEST(UnitGate, ASpeedOrACycleSpeedBeyondTheChannelNeverReachesTheUnit) {
    Station s;
    Prepare(s, {false, 0, false});
    s.work.Channel(1).speedLimit = 300.0;
    // 5000 against a limit of 300 is stopped before the fake unit, with kSpeedAboveLimit shown.
    s.work.Unit()->SetSpeed(5000.0f);
    EXPECT_EQ(s.unit->Count("SetSpeed"), 0);
    EXPECT_EQ(s.console.messages, std::vector<std::string>{station::kSpeedAboveLimit});
    // The same unit object also takes cycle programs, which the gate checks when they are sent.
    auto* cycle = dynamic_cast<CycleProgramTarget*>(s.work.Unit());
    ASSERT_NE(cycle, nullptr);
    cycle->SetCycleProgramBlock(5000.0f, 50.0f, 1.0f, 15.0f, 1, 1, 1);
    // Sending an over-speed block passes neither the block nor the send command to the unit.
    s.work.DeviceCmd(0, unit_code::kSendCycleProgram);
    EXPECT_EQ(s.unit->Count("SetCycleProgramBlock"), 0);
    EXPECT_EQ(s.unit->Count("SetValue"), 0);
    cycle->SetCycleProgramBlock(20.0f, 50.0f, 1.0f, 15.0f, 1, 1, 1);
    // After a block at speed 20, the send command reaches the unit once.
    s.work.DeviceCmd(0, unit_code::kSendCycleProgram);
    EXPECT_EQ(s.unit->Count("SetValue"), 1);
}

// ----- a protection stops the machine in every state

struct ProtectionCase {
    const char* state;
    std::function<void(Station&)> enter;
    // True for the one state where a test runs; there a protection sends no MoveStop.
    bool testRuns;
};

TEST(UnitGate, AProtectionStopsTheMotionAtTheUnitInEveryState) {
    const station::HoldFields hold{"20", "50", "1", "15", "1"};
    const ProtectionCase cases[] = {
        {"set-up", [](Station&) {}, false},
        {"jog", [](Station& s) { s.console.Command(19); }, false},
        {"hold program",
         [hold](Station& s) { s.console.controller.Manual().ApplyHoldProgram(hold); }, false},
        {"zero hold", [](Station& s) { s.console.controller.Entry().HoldZero(true); }, false},
        {"program positioning",
         [](Station& s) {
             s.console.controller.Program().ProgCommand("Вывод траверсы на позицию 10");
         },
         false},
        {"test", [](Station& s) { s.console.Command(1); }, true},
    };
    for (const ProtectionCase& c : cases) {
        // Channel 1 is checked as F and channel 2 as L, as the expected messages show.
        for (int channel : {1, 2}) {
            SCOPED_TRACE(std::string(c.state) + ", channel " + std::to_string(channel));
            Station s;
            s.RawReadings();
            Prepare(s, {false, 0, false});
            s.work.Channel(channel).protection = 10.0;
            c.enter(s);
            // A first sample below the limit, then, with the log cleared, 11 on the chosen channel
            // against a protection of 10.
            s.unit->Emit(1.0, 0.0, 0.0);
            s.console.DrainEvents();
            s.unit->ClearLog();
            if (channel == 1)
                s.unit->Emit(1.05, 11.0, 0.0);
            else
                s.unit->Emit(1.05, 0.0, 11.0);
            s.console.DrainEvents();
            // Each state stops the unit's program and switches the zero hold off. MoveStop is sent
            // only outside a test.
            EXPECT_TRUE(Has(*s.unit, {"SetValue", {0, unit_code::kStopProgram}}))
                << "the unit's own program stops";
            EXPECT_EQ(s.unit->Count("MoveStop"), c.testRuns ? 0 : 1);
            EXPECT_FALSE(s.console.controller.Entry().ZeroHoldOn());
            EXPECT_EQ(s.console.messages.back(),
                      channel == 1 ? "ДОСТИГНУТА ЗАЩИТА ПО F!!!" : "ДОСТИГНУТА ЗАЩИТА ПО L!!!");
        }
    }
}

TEST(UnitGate, AProtectionOutOfATestEndsTheProgramRun) {
    Station s;
    s.RawReadings();
    Prepare(s, {false, 0, false});
    s.work.Channel(1).protection = 10.0;
    // The second line shows whether the run went on past the protection.
    LoadProgram(s, {"Вывод траверсы на позицию 10", "Включить насос"});
    station::StationProgram& program = s.console.controller.Program();
    ASSERT_EQ(program.ProgStart(), 0);
    program.TimeRunProgTimer();
    // Crossing a protection of 10 during the positioning ends the run: the pump never starts and
    // the editor is enabled again.
    s.unit->Emit(1.0, 0.0);
    s.unit->Emit(1.05, 11.0);
    s.console.DrainEvents();
    for (int tick = 0; tick < 3; ++tick) {
        program.TimerTickTimer();
        program.TimeRunProgTimer();
    }
    EXPECT_EQ(s.unit->Count("PumpOn"), 0);
    EXPECT_TRUE(program.Runner().view().editorEnabled);
}

// ----- the zero hold

TEST(UnitGate, WhateverReleasesTheZeroHoldTellsTheUnitAndTheButtonShowsWhatItWasTold) {
    struct Release {
        const char* path;
        std::function<void(Station&)> run;
    };
    // Four separate ways the zero hold can be released.
    const Release releases[] = {
        {"the button", [](Station& s) { s.console.controller.Entry().HoldZero(false); }},
        {"НОВОЕ", [](Station& s) { s.console.Command(32); }},
        {"leaving the settings",
         [](Station& s) { s.console.controller.Settings().FinishLeaving(); }},
        {"exit", [](Station& s) { s.console.controller.ShutDownProgramSide(false); }},
    };
    for (const Release& r : releases) {
        SCOPED_TRACE(r.path);
        Station s;
        Prepare(s, {false, 0, false});
        station::EntryControl& entry = s.console.controller.Entry();
        // The spy counts zeroHoldShown: once on pressing, once on release.
        QSignalSpy shown(&entry, &station::EntryControl::zeroHoldShown);
        entry.HoldZero(true);
        ASSERT_TRUE(entry.ZeroHoldOn());
        ASSERT_TRUE(Has(*s.unit, {"SetValue", {0, unit_code::kPresetZeroHold}}));
        s.unit->ClearLog();
        r.run(s);
        // Exactly one stop of the unit's program, however the hold was released.
        EXPECT_EQ(CountOf(*s.unit, {"SetValue", {0, unit_code::kStopProgram}}), 1);
        EXPECT_FALSE(entry.ZeroHoldOn());
        ASSERT_EQ(shown.count(), 2);
        EXPECT_FALSE(shown.at(1).at(0).toBool());
    }
}

TEST(UnitGate, TheZeroHoldDoesNotGoDownWithoutAUnitThatAnswersAndSaysWhy) {
    struct Case {
        const char* unit;
        bool connects;
        bool answering;
        const char* why;
    };
    const Case cases[] = {
        {"no unit", false, true, "ПОДДЕРЖАНИЕ НУЛЯ НЕ ВКЛЮЧЕНО: НЕТ СВЯЗИ С УСТРОЙСТВОМ"},
        {"silent unit", true, false, "ПОДДЕРЖАНИЕ НУЛЯ НЕ ВКЛЮЧЕНО: УСТРОЙСТВО НЕ ОТВЕЧАЕТ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // The second argument decides whether the station connects to a unit at all.
        Station s(true, c.connects);
        s.StartUp();
        s.unit->answering = c.answering;
        s.unit->ClearLog();
        s.console.messages.clear();
        station::EntryControl& entry = s.console.controller.Entry();
        QSignalSpy shown(&entry, &station::EntryControl::zeroHoldShown);
        entry.HoldZero(true);
        // No command of any kind is sent. The button is shown up once, and one message gives the
        // reason.
        EXPECT_EQ(s.unit->Count("SetValue"), 0);
        EXPECT_FALSE(entry.ZeroHoldOn());
        ASSERT_EQ(shown.count(), 1);
        EXPECT_FALSE(shown.at(0).at(0).toBool()) << "the button comes back up";
        EXPECT_EQ(s.console.messages, std::vector<std::string>{c.why});
    }
}

// ----- a stop ends the program's waits

TEST(UnitGate, AfterTheStopButtonThePositioningWaitSendsNoLateCrossheadStop) {
    Station s;
    Prepare(s, {false, 0, false});
    LoadProgram(s, {"Вывод траверсы на позицию 10", "Включить насос"});
    station::StationProgram& program = s.console.controller.Program();
    ASSERT_EQ(program.ProgStart(), 0);
    program.TimeRunProgTimer();
    // The program is waiting for the positioning to finish when Stop is pressed.
    ASSERT_EQ(program.Runner().WaitState(), testprogram::Wait::kPositioning);
    s.console.controller.Entry().Stop();
    s.unit->ClearLog();
    s.console.Command(19);  // what the operator starts meanwhile
    program.TimerTickTimer();
    program.TimeRunProgTimer();
    // Only the operator's jog reaches the unit; the ended wait sends no MoveStop that would halt
    // it.
    EXPECT_EQ(s.unit->Names(), std::vector<std::string>{"MoveUp"});
    EXPECT_EQ(program.Runner().WaitState(), testprogram::Wait::kNone);
    auto* tick = s.console.controller.Program().findChild<QTimer*>("TimerTick");
    ASSERT_NE(tick, nullptr);
    // The tick timer stays stopped after the wait ends.
    EXPECT_FALSE(tick->isActive());
}

}  // namespace
