// The pressing tests on the whole program: the real window, offscreen, with
// the real unit object and links, against the simulated station on a pty,
// set up by the settings the simulator writes. A bend test to its target
// angle and a compression test to the crush, each to its stop.

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/tfbase.h"
#include "controls/megabutton.h"
#include "controls/megadatchik.h"
#include "engine/cwork.h"
#include "model/cbuffer.h"
#include "model/numtext.h"
#include "sim_window_rig.h"
#include "support/sim_station.h"
#include "support/test_output.h"

namespace {

using testsupport::SimStation;

class PressTests : public testsupport::SimWindowRig {
protected:
    void Start(double speed) {
        SimStation::Options options;
        options.speed = speed;
        StartWindow(options);
        ASSERT_TRUE(window->Work()->Connected()) << "the simulated unit was not found";
        if (!window->findChild<QWidget*>("Messager")->isHidden()) Click("Butt_OK");
    }

    // The method as the operator picks it on the set-up screen.
    C_Parametr& Pick(const char* name) {
        window->Command(241);
        window->findChild<QStackedWidget*>("BaseTab")->setCurrentIndex(1);
        auto* methods = window->findChild<QListWidget*>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name;
        if (!found.isEmpty()) methods->setCurrentItem(found.front());
        C_Parametr& method = *window->Work()->Methods().Current();
        EXPECT_EQ(method.GetValueText("sGO"), name);
        return method;
    }

    void Click(const char* name) {
        auto* b = window->findChild<TMegaButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // ПУСК on the work screen, then the test's own stop.
    void RunToTheStop(int timeoutMs) {
        C_Work& work = *window->Work();
        Click("BUT_START");
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() == C_Work::kRunning; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return work.State() != C_Work::kRunning; }, timeoutMs));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sim->CurrentPhase() == SimStation::Phase::kHeld; }, 5000));
    }

    double Largest(int channel) {
        const C_Buffer& b = window->Work()->Buffer();
        double most = 0.0;
        for (int i = 0; i < b.GetCount(channel); ++i)
            most = std::max(most, b.GetValue(channel, i));
        return most;
    }
};

TEST_F(PressTests, BendTestStopsWhenThePictureReachesTheTargetAngle) {
    Start(4.0);
    C_Work& work = *window->Work();
    constexpr double kTarget = 90.0;
    C_Parametr& method = Pick("ГОСТ 14019");
    method.SetFloat("fALF", static_cast<float>(kTarget));
    // The method's speed is the crosshead's, within the channel's limit.
    EXPECT_EQ(work.ActiveChannel(), 2);
    EXPECT_EQ(work.Channel(2).GetSpeed(), method.GetFloat("fSpdL"));
    window->Command(241);
    RunToTheStop(40000);

    EXPECT_EQ(sim->CurrentReplay(), SimStation::Replay::kBend);
    // Stopped by the angle, well before the bar would slip off the supports.
    EXPECT_LT(sim->TestTime(), sim->Bend().duration);
    auto* readout = window->findChild<TMegaDatchik*>("Datchik3");
    ASSERT_NE(readout, nullptr);
    EXPECT_FALSE(readout->isHidden());
    const double angle = StrToFloatEx(readout->ValueText(0));
    EXPECT_GE(angle, kTarget) << readout->ValueText(0);
    EXPECT_LT(angle, kTarget + 3.0) << readout->ValueText(0);
    window->grab().save(
        QString::fromStdString((testsupport::TestOutputFolder() / "press_bend_stop.png").string()));

    // The mandrel went down and the bar pushed back: both read positive.
    EXPECT_GT(Largest(2), 80.0);
    EXPECT_NEAR(work.Channel(1).peak, sim->Bend().Force(Largest(2)), 0.3);
    EXPECT_TRUE(work.Methods().HasTest());
    EXPECT_NE(window->MessageText(), "НЕТ ДАННЫХ ДЛЯ РАСЧЕТА");
}

TEST_F(PressTests, CompressionTestRunsToTheCrushAndFindsItsMaximum) {
    Start(4.0);
    C_Work& work = *window->Work();
    C_Parametr& method = Pick("Без Расчетов");
    // The method leaves the zone to the operator, and the force control.
    Click("MODEALL_PRESS");
    ASSERT_EQ(work.testZone, 3);
    window->Command(241);
    Click("DIRECT_F");
    ASSERT_EQ(work.ActiveChannel(), 1);
    EXPECT_EQ(work.Channel(1).GetSpeed(), method.GetFloat("fSpd"));
    RunToTheStop(30000);

    EXPECT_EQ(sim->CurrentReplay(), SimStation::Replay::kCompression);
    EXPECT_GE(sim->TestTime(), sim->Compression().duration);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->MessageText() == "ОПРЕДЕЛЕН РАЗРЫВ ОБРАЗЦА ПО F!!!"; }, 5000))
        << window->MessageText();
    EXPECT_EQ(window->findChild<QStackedWidget*>("BaseTab")->currentIndex(), 1);
    Click("Butt_OK");

    const double fmax = sim->Compression().MaxForce();
    EXPECT_NEAR(work.Methods().Current()->GetFloat("fPM"), fmax, 0.01 * fmax);
    EXPECT_NEAR(Largest(2), sim->Compression().travel, 0.05);
}

}  // namespace
