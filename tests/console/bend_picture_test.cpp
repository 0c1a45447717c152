// The bend picture: what it reads and decides, and the real work plot
// drawing it during a bend test against a fake unit.

#include "console/bend_picture.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console_rig.h"
#include "controls/cgrafic.h"
#include "controls/megadatchik.h"
#include "model/parametr.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;
using Codes = std::vector<int>;

// Infinity is used as a width, a travel and a segment end that the code under test must reject
// without drawing or stopping.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A method with the bend set-up and the given sample type.
void AddBendSetUp(C_Parametr& m, int sampleType) {
    // The sample type goes in as text; the test below expects it alone to choose which thickness
    // BendInputs reports.
    m.AddParam("Тип образца", "iTO", std::to_string(sampleType), C_Parametr::kInt, 4, "0", "4", "0",
               1, 1);
    // With these values the test expects a span of 200 (fKOPOR 160 plus fDOP2 40), a support
    // diameter of 40, a mandrel of 30 and a target of 90 from fALF.
    for (const auto& [name, value] : {std::pair{"fDOP", "30"},
                                      {"fDOP2", "40"},
                                      {"fKOPOR", "160"},
                                      {"fB0", "8"},
                                      {"fD0", "12"},
                                      {"fALF", "90"}})
        m.AddParam(name, name, value, C_Parametr::kFloat, 1, "0.000", "1000.0", "-1000.0", 1, 1);
}

TEST(BendInputs, SetUpFromTheMethodAndThicknessBySampleType) {
    // The fields hold distinct values, so a method without the set-up shows that each one is kept
    // rather than zeroed.
    const bend::Inputs previous{1, 2, 3, 4, 0};
    // Types 0 and 1 expect fB0's 8 and types 2 and 3 expect fD0's 12. Type 4 expects 4.
    const std::pair<int, double> thickness[] = {{0, 8}, {1, 8}, {2, 12}, {3, 12}, {4, 4}};
    for (const auto& [type, t] : thickness) {
        C_Parametr m;
        AddBendSetUp(m, type);
        const bend::Inputs in = console::BendInputs(m, 7.5, previous);
        EXPECT_EQ(in.span, 200.0) << type;  // the gap plus a roll's diameter
        EXPECT_EQ(in.supportDiameter, 40.0) << type;
        EXPECT_EQ(in.mandrelDiameter, 30.0) << type;
        EXPECT_EQ(in.thickness, t) << type;
        EXPECT_EQ(in.travel, 7.5) << type;
        EXPECT_EQ(console::BendTarget(m), 90.0) << type;
    }
    // A method without the set-up keeps what was drawn last.
    C_Parametr bare;
    const bend::Inputs kept = console::BendInputs(bare, 1.0, previous);
    EXPECT_EQ(kept.span, 1.0);
    EXPECT_EQ(kept.supportDiameter, 2.0);
    EXPECT_EQ(kept.mandrelDiameter, 3.0);
    EXPECT_EQ(kept.thickness, 4.0);
    EXPECT_EQ(console::BendTarget(bare), 0.0);
}

// The lower corner stays at (-1, -1) and upperX is the width. upperY follows so that both axes
// share one unit: at 350 over a 920 by 400 plot, the x span is 351, the y span is 351·400/920 ≈
// 152.61, and upperY is ≈ 151.61.
TEST(PictureFrame, EqualUnitsOnBothAxes) {
    struct Case {
        double width, plotWidth, plotHeight;
        double upperX;
    };
    // A width that is not positive or not finite falls back to upperX 0, a one-unit span. A zero
    // plot width is checked with ratio 1.
    const Case cases[] = {
        {350, 920, 400, 350},
        {300, 400, 900, 300},
        {350, 500, 500, 350},
        // Nothing to show at equal units: a square view of one unit.
        {-50, 920, 400, 0},
        {kInf, 920, 400, 0},
        {350, 0, 400, 350},
    };
    for (const Case& c : cases) {
        const console::BendFrame f = console::PictureFrame(c.width, c.plotWidth, c.plotHeight);
        EXPECT_EQ(f.lowerX, -1.0) << c.width;
        EXPECT_EQ(f.lowerY, -1.0) << c.width;
        EXPECT_EQ(f.upperX, c.upperX) << c.width;
        const double ratio = c.plotWidth > 0 ? c.plotHeight / c.plotWidth : 1.0;
        EXPECT_DOUBLE_EQ((f.upperY - f.lowerY), (f.upperX - f.lowerX) * ratio) << c.width;
    }
}

// With dash 6 and gap 4 the period is 10, so the 50-long segment holds dashes starting at 0, 10,
// 20, 30 and 40. Along the direction (0.6, 0.8) the i-th one starts at (6i, 8i).
TEST(Dashes, CoverTheSegmentInStepsAndStayFew) {
    const bend::Segment s{0, 0, 30, 40};  // 50 long
    const std::vector<bend::Segment> d = console::Dashes(s, 6, 4);
    ASSERT_EQ(d.size(), 5u);
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_NEAR(d[i].x1, 6.0 * i, 1e-9);
        EXPECT_NEAR(d[i].y1, 8.0 * i, 1e-9);
        EXPECT_NEAR(std::hypot(d[i].x2 - d[i].x1, d[i].y2 - d[i].y1), 6.0, 1e-9);
    }
    // The last dash ends with the segment.
    const std::vector<bend::Segment> cut = console::Dashes({0, 0, 13, 0}, 6, 4);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].x2, 13.0);
    // An arm near the vertical runs far off the picture: a few hundred dashes at most.
    EXPECT_LE(console::Dashes({0, 0, 0, 1e12}, 0.5, 0.5).size(), 400u);
    EXPECT_TRUE(console::Dashes({0, 0, kInf, 0}, 6, 4).empty());
    EXPECT_TRUE(console::Dashes({1, 1, 1, 1}, 6, 4).empty());
}

// A stop is due only in a running test with a positive target and the angle at or past it, and
// only if it was not asked already. Angle 5 against target −10 shows that a negative target never
// stops.
TEST(BendStop, AskedOnceWhenTheRunningTestReachesTheTarget) {
    struct Case {
        double angle, target;
        bool running, asked, due;
    };
    const Case cases[] = {
        {30, 30, true, false, true},  {31, 30, true, false, true},   {29.9, 30, true, false, false},
        {31, 30, true, true, false},  {31, 30, false, false, false}, {0, 0, true, false, false},
        {5, -10, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console::BendStopDue(c.angle, c.target, c.running, c.asked), c.due)
            << c.angle << " " << c.target << " " << c.running << " " << c.asked;
    }
}

// The real window with "ГОСТ 14019" chosen and the refresh driven by hand.
class BendPicture : public ::testing::Test {
protected:
    // Polling is stopped so that only Ticks drives the refresh. iVISUAL must be 1, or the picture
    // and its readout are not drawn.
    void SetUp() override {
        rig.Start();
        rig.StopPolling();
        Pick("ГОСТ 14019");
        method = rig.window->Work()->Methods().Current();
        ASSERT_EQ(method->GetInt("iVISUAL"), 1);
    }

    void Pick(const char* text) {
        rig.window->Command(243);
        auto* methods = rig.Find<QListWidget>("Mirandex");
        const auto found = methods->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        // Exactly one list item must match the text, so a renamed or duplicated method fails here
        // rather than picking the wrong one.
        ASSERT_EQ(found.size(), 1) << text;
        methods->setCurrentItem(found.front());
        rig.window->Command(241);
    }

    // Refresh ticks with the crosshead at `travel`, then the posted codes run.
    void Ticks(double travel, int n = 3) {
        // Channel 2's value is written before every tick so each refresh reads that travel. Drain
        // then runs the posted codes so that any stop asked shows in rig.dispatched.
        for (int i = 0; i < n; ++i) {
            rig.window->Work()->Channel(2).value = travel;
            rig.window->Timer1Timer();
            ConsoleRig::Drain();
        }
    }

    int Stops() const {
        // Counts each dispatched code 2. The callers clear the traces first, so only the ticks
        // since then count.
        int n = 0;
        for (int code : rig.dispatched)
            n += code == 2 ? 1 : 0;
        return n;
    }

    ConsoleRig rig;
    C_Parametr* method = nullptr;
};

TEST_F(BendPicture, ReachingTheTargetAngleStopsTheTestOnce) {
    method->SetFloat("fALF", 30.0f);
    rig.window->Command(1);
    ASSERT_EQ(rig.window->Work()->State(), C_Work::kRunning);
    rig.ClearTraces();

    // Travel 30 gives 28.98°, just under the 30° target, so no stop yet; the readout uses a
    // decimal comma.
    Ticks(30.0);  // 28.98°, as the geometry gives it
    EXPECT_EQ(Stops(), 0);
    auto* angle = rig.Find<TMegaDatchik>("Datchik3");
    EXPECT_FALSE(angle->isHidden());
    EXPECT_EQ(angle->ValueText(0), "28,98");

    // Five ticks at 38.99° all pass the target, yet the once-only rule lets one stop through, and
    // the work goes to kFinished.
    Ticks(40.0, 5);  // 38.99°: every redraw sees it, one stop
    EXPECT_EQ(Stops(), 1);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kFinished);
    EXPECT_EQ(angle->ValueText(0), "38,99");
    // Channel 6 took the angle through its value path.
    EXPECT_NEAR(rig.window->Work()->Channel(6).peak, 38.99, 0.01);

    // The next test asks again, once.
    rig.window->Command(241);
    rig.window->Command(1);
    rig.ClearTraces();
    Ticks(40.0, 5);
    EXPECT_EQ(Stops(), 1);
}

// The once-only stop must be asked again when a new test repeats the previous protocol number.
TEST_F(BendPicture, ATestUnderTheSameProtocolNumberStopsAtTheTargetToo) {
    method->SetFloat("fALF", 30.0f);
    rig.window->Command(1);
    const int number = rig.window->ProtocolNumber();
    Ticks(40.0, 2);
    rig.window->Command(241);
    // The number set back (as the settings may): the next start repeats it.
    rig.window->Work()->Config().iNOMPROT = number - 1;
    rig.window->Command(1);
    ASSERT_EQ(rig.window->ProtocolNumber(), number);
    rig.ClearTraces();
    Ticks(40.0, 3);
    EXPECT_EQ(Stops(), 1);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kFinished);
}

// A zero target gives no stop during a test. Then, in set-up with a 30° target, ticks at travel
// 100 give none either.
TEST_F(BendPicture, NoStopWithoutATargetOrOutsideATest) {
    method->SetFloat("fALF", 0.0f);
    rig.window->Command(1);
    rig.ClearTraces();
    Ticks(100.0);
    EXPECT_EQ(Stops(), 0);
    rig.window->Command(2);
    method->SetFloat("fALF", 30.0f);
    rig.window->Command(241);
    rig.ClearTraces();
    Ticks(100.0);
    EXPECT_EQ(Stops(), 0);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kSetUp);
}

TEST_F(BendPicture, DrawsToScaleWithoutTouchingTheRecordedRanges) {
    method->SetFloat("fALF", 0.0f);
    rig.window->Command(1);
    for (int i = 1; i <= 30; ++i)
        rig.unit->Emit(0.1 * i, 0.5 * i, 0.2 * i);
    C_Buffer& b = rig.window->Work()->Buffer();
    ASSERT_GT(b.GetCount(0), 0);
    // The ranges of buffer channels 0 and 1 are captured so the check after the ticks shows the
    // picture leaves the recorded data's ranges alone.
    const std::vector<double> ranges = {b.cans[0].min, b.cans[0].max, b.cans[1].min, b.cans[1].max};
    Ticks(20.0);
    EXPECT_EQ((std::vector<double>{b.cans[0].min, b.cans[0].max, b.cans[1].min, b.cans[1].max}),
              ranges);

    CGrafic* plot = rig.Find<CGrafic>("WorkPlotter");
    const plot::View& v = plot->view;
    EXPECT_FALSE(plot->autoscale);
    EXPECT_EQ(v.lowerX, -1.0);
    EXPECT_EQ(v.upperX, 350.0);  // 2·50 + 200 + 50
    // Equal units: the data spans per pixel on both axes must match.
    EXPECT_NEAR(v.spanX / v.plotWidth, v.spanY / v.plotHeight, 1e-12);

    // Where the rolls and the mandrel are, the picture is silver.
    const QImage picture = plot->Picture();
    picture.save(
        QString::fromStdString((testsupport::TestOutputFolder() / "bend_picture.png").string()));
    const double ym = 50 + 25 + 25 + 20 - 20.0;
    // Each point in plot coordinates is mapped to pixels through LM_X and LM_Y. The alpha byte is
    // masked off so only the colour 0xC0C0C0 is compared.
    for (const auto& [x, y] : {std::pair{50.0, 50.0}, {300.0, 50.0}, {175.0, ym}}) {
        const QPoint at(static_cast<int>(plot->LM_X(x)), static_cast<int>(plot->LM_Y(y)));
        EXPECT_EQ(picture.pixel(at) & 0xFFFFFF, 0xC0C0C0u) << x << "," << y;
    }

    rig.window->grab().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "bend_picture_screen.png").string()));

    // Another method: the plot scales to its data again and the readout goes.
    rig.window->Command(2);
    // One tick after picking a non-bend method must be enough to bring back autoscale and hide the
    // angle readout.
    Pick("ГОСТ 1497");
    Ticks(0.0, 1);
    EXPECT_TRUE(plot->autoscale);
    EXPECT_TRUE(rig.Find<TMegaDatchik>("Datchik3")->isHidden());
}

TEST_F(BendPicture, AbsurdTravelKeepsTheLastAngle) {
    method->SetFloat("fALF", 30.0f);
    rig.window->Command(1);
    rig.ClearTraces();
    Ticks(10.0, 1);
    auto* angle = rig.Find<TMegaDatchik>("Datchik3");
    const std::string shown = angle->ValueText(0);
    // NaN, both infinities and ±1e300 each leave the shown angle unchanged, ask no stop and keep
    // the test running.
    for (double travel : {std::nan(""), kInf, -kInf, 1e300, -1e300}) {
        Ticks(travel, 1);
        EXPECT_EQ(angle->ValueText(0), shown) << travel;
    }
    EXPECT_EQ(Stops(), 0);
    EXPECT_EQ(rig.window->Work()->State(), C_Work::kRunning);
}

TEST_F(BendPicture, VisualisationOffLeavesTheReadoutAsItWas) {
    Ticks(10.0, 1);
    auto* angle = rig.Find<TMegaDatchik>("Datchik3");
    ASSERT_FALSE(angle->isHidden());
    const std::string shown = angle->ValueText(0);
    // With visualisation switched off and the grid redrawn, a later tick at travel 50 must neither
    // hide the readout nor change its text.
    method->SetInt("iVISUAL", 0);
    rig.Find<CGrafic>("WorkPlotter")->DrawGrid();
    Ticks(50.0, 1);
    EXPECT_FALSE(angle->isHidden());
    EXPECT_EQ(angle->ValueText(0), shown);
}

}  // namespace
