/*
 * Tests C_Gost_10006 through the MethodTest fixture. It checks the declared parameter list, how
 * the sample type moves dimensions between groups and picks the area formula, and the results
 * computed from synthetic curves of a 10 × 2 mm pipe. It also covers how the final length fLK is
 * filled in or kept across calculations, what unusable dimensions leave behind, and the saved
 * template and registry listing. Each test sets fields by name, feeds a Recording to Calculate,
 * then reads results by name and the markers and lines drawn into the fixture's buffer.
 */
#include "engine/c_gost_10006.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/c_gostwork.h"
#include "model/cbuffer.h"
#include "platform/posixfile.h"
#include "support/curves.h"
#include "support/method_fixture.h"

namespace {

using namespace testsupport;
using namespace testsupport::curves;

// The results the method computes, all in group 3 when declared.
const char* const kResults[] = {"fF0", "fFIO", "fFIS", "fSB", "fSPC",
                                "fST", "fS02", "fPM",  "fPT", "fP02"};

// The pipe of the default list: outer diameter 10 mm, wall 2 mm, measured
// over the gauge length of 100 mm.
constexpr double kPipeArea = std::numbers::pi * 2.0 * 8.0;
// The area is the annulus π·t·(D − t) = π·2·8 ≈ 50.265 mm² over a 100 mm gauge. Length turns
// strain into displacement over that gauge, so a strain of 0.14 gives 14 mm.
const Specimen kPipe{kPipeArea, 100.0};

// Every curve reaches its break at sample 19999, the index where the final marker is expected.
constexpr int kSamples = 20000;

// Builds the default bilinear curve up to fracture for the pipe, unless another specimen area and
// gauge length are passed.
Recording BilinearCurve(const Specimen& s = kPipe) {
    return ToFracture(Bilinear{}, kSamples, s);
}

using Gost10006 = MethodTest<C_Gost_10006>;

// ---------------------------------------------------------------- declarations

TEST_F(Gost10006, DeclaresItsThirtyEightParametersInOrder) {
    const std::vector<std::string> names = {
        "sFULLNAME", "sGO", "iTO",  "sDA", "sTI",  "sTE",  "sNI",     "sZL",  "sP001", "sP002",
        "sP003",     "fLs", "fL0",  "fD0", "fD0S", "fA0",  "fB0",     "fLK",  "fDK",   "fAK",
        "fBK",       "fSK", "fF0",  "fFK", "fFIO", "fFIS", "fSB",     "fSPC", "fST",   "fS02",
        "fPM",       "fPT", "fP02", "fOX", "fOY",  "fPos", "iVECTOR", "fS0"};
    // The count is asserted first, so the name list is compared only when the sizes agree.
    ASSERT_EQ(method.Count(), 38);
    EXPECT_EQ(RecordNames(method), names);
    // Every record is expected to carry the kept flag, and exactly the ten fields of kResults sit
    // in group 3.
    ExpectEveryRecordKept(method, true);
    EXPECT_EQ(CountInGroup(method, 3), 10);
    EXPECT_EQ(method.boundPercent, 0);
}

TEST_F(Gost10006, DeclarationsThatMatter) {
    // Look-alikes spelled by their bytes: a Latin C before the degree sign, a
    // Latin D and o in "Do", a Cyrillic а and a Latin o in "аo", a Latin lk.
    const Declared records[] = {
        {"sFULLNAME", "НАЗВАНИЕ", C_Parametr::kText, 4,
         "ТРУБЫ МЕТАЛЛИЧЕСКИЕ МЕТОД ИСПЫТАНИЯ НА РАСТЯЖЕНИЕ", "", ""},
        {"sGO", "Нормативный документ", C_Parametr::kText, 4, "ГОСТ 10006", "", ""},
        {"iTO", "Тип образца", C_Parametr::kInt, 4, "2", "$Цилиндрический?Плоский?Трубчатый?", "3"},
        {"sTI", "Время", C_Parametr::kText, 0, "00:00:00", "", ""},
        {"sTE", "Температура,C\xC2\xB0", C_Parametr::kText, 0, "20", "", ""},
        {"fL0", "Начальная расчетная длина, мм", C_Parametr::kFloat, 1, "100.000", "0.000",
         "3000.0"},
        {"fD0", "Начальный диаметр \x44\x6F, мм", C_Parametr::kFloat, 1, "10.000", "0.000",
         "1000.0"},
        {"fD0S", "Толщина стенки \xD0\xB0\x6F, мм", C_Parametr::kFloat, 1, "2.000", "0.000",
         "1000.0"},
        {"fA0", "Начальная ширина, мм", C_Parametr::kFloat, 4, "10.000", "0.000", "1000.0"},
        // The final length holds what the initial one may.
        {"fLK", "Конечная длина \x6C\x6B, мм", C_Parametr::kFloat, 2, "0.000", "0.000", "3000.0"},
        {"fDK", "Конечный диаметр , мм", C_Parametr::kFloat, 2, "9.000", "0.000", "1000.0"},
        {"fSK", "Конечная площадь образца, мм~", C_Parametr::kFloat, 4, "0.000", "0.000",
         "100000.0"},
        {"fF0", "Площадь сечения, мм~", C_Parametr::kFloat, 3, "0.000", "0.000", "10000.0"},
        {"fSB", "Предел прочности `в, МПа", C_Parametr::kFloat, 3, "0.000", "0.000", "10000000.0"},
        {"fS02", "Предел текучести (усл.) `[, МПа", C_Parametr::kFloat, 3, "0.000", "0.000",
         "10000000.0"},
        {"fPM", "Максимальная нагрузка F`в, кН", C_Parametr::kFloat, 3, "0.000", "0.000",
         "10000000.0"},
        {"fP02", "Нагрузка при условном пределе текучести F`[, кН", C_Parametr::kFloat, 3, "0.000",
         "0.000", "10000000.0"},
        {"fOX", "L,мм", C_Parametr::kInt, 4, "2", "0.000", "6"},
        {"fOY", "F,кН", C_Parametr::kInt, 4, "1", "0.000", "6"},
        {"fPos", "Поз Образца", C_Parametr::kInt, 4, "0", "0.000", "2"},
        {"iVECTOR", "ТИП ИСПЫТАНИЯ", C_Parametr::kInt, 4, "0", "0", "3"},
        {"fS0", "Площадь сечения, мм~", C_Parametr::kFloat, 4, "0.000", "0.000", "100000.0"},
    };
    // Each row gives name, caption, type, group, default text, then the format (or, for iTO, the
    // '$'- and '?'-separated item list) and the maximum text.
    for (const Declared& d : records)
        ExpectDeclared(method, d);
    // fL0 through fSK share a minimum of −1000 whatever their maximum, while fF0, the results and
    // fS0 mirror their maximum.
    const std::tuple<const char*, double, double> floatLimits[] = {
        {"fL0", -1000.0, 3000.0},     {"fD0", -1000.0, 1000.0},   {"fD0S", -1000.0, 1000.0},
        {"fA0", -1000.0, 1000.0},     {"fLK", -1000.0, 3000.0},   {"fDK", -1000.0, 1000.0},
        {"fSK", -1000.0, 100000.0},   {"fF0", -10000.0, 10000.0}, {"fSB", -1e7, 1e7},
        {"fS02", -1e7, 1e7},          {"fPM", -1e7, 1e7},         {"fP02", -1e7, 1e7},
        {"fS0", -100000.0, 100000.0},
    };
    for (const auto& [name, min, max] : floatLimits)
        ExpectLimits(method, name, min, max);
    // The item index is the sample type that SetSampleType takes: 0 cylinder, 1 flat, 2 pipe.
    EXPECT_EQ(method.GetItem("iTO", 0), "Цилиндрический");
    EXPECT_EQ(method.GetItem("iTO", 1), "Плоский");
    EXPECT_EQ(method.GetItem("iTO", 2), "Трубчатый");
    EXPECT_EQ(method.GetText("sDA"), "05.03.2024");
    // The default is kept as typed, trailing blank included.
    EXPECT_EQ(method.GetValueText("fDK"), "9.00 ");
    // GetFloat parses the same text as 9.0, so the trailing blank does not reach the value.
    EXPECT_EQ(method.GetFloat("fDK"), 9.0);
}

// ---------------------------------------------------------------- sample types and areas

TEST_F(Gost10006, SampleTypeMovesTheDimensionsAndClearsTheFinalLength) {
    // Cylinder, flat, pipe; 3 is no such type: the groups stay those of the pipe.
    const int types[] = {0, 1, 2, 3};
    // Each array lists the field's expected group after choosing types 0, 1, 2 and 3. Group 1
    // holds shown initial dimensions, 2 final ones, 3 results and 4 hidden fields. fFIS is a
    // result only for the cylinder and the flat sample.
    const std::pair<const char*, std::array<int, 4>> groups[] = {
        {"fD0", {1, 4, 1, 1}}, {"fDK", {2, 4, 4, 4}},  {"fFIS", {3, 3, 4, 4}},
        {"fA0", {4, 1, 4, 4}}, {"fB0", {4, 1, 4, 4}},  {"fAK", {4, 2, 4, 4}},
        {"fBK", {4, 2, 4, 4}}, {"fD0S", {4, 4, 1, 1}},
    };
    // The shared helper applies each type in turn and also checks that choosing it clears fLK.
    ExpectSampleTypesMoveTheDimensionsAndClearTheFinalLength(types, groups);
}

TEST_F(Gost10006, UpdateAreaFollowsTheSampleType) {
    struct Case {
        const char* name;
        int type;
        const char* d0;
        const char* wall;
        const char* a0;
        const char* b0;
        double area;
    };
    // For a pipe, 57 × 3.5 gives π·3.5·53.5 ≈ 588.26. A wall of exactly D/2 gives the full circle
    // π·25 ≈ 78.54. A wall past the radius, a zero wall or a negative size gives 0. The cylinder
    // ignores the wall, the flat sample multiplies fA0 by fB0 (3·4 = 12), and type 3 yields 0.
    const Case cases[] = {
        {"pipe 10 x 2", 2, "10", "2", "3", "4", 50.2655},  // pi * 2 * 8
        {"pipe 57 x 3.5", 2, "57", "3.5", "3", "4", 588.2632},
        {"pipe closed to a rod", 2, "10", "5", "3", "4", 78.5398},
        {"wall thicker than the radius", 2, "10", "6", "3", "4", 0.0},
        {"pipe without a wall", 2, "10", "0", "3", "4", 0.0},
        {"pipe with a negative diameter", 2, "-10", "2", "3", "4", 0.0},
        {"cylinder", 0, "10", "2", "3", "4", 78.5398},
        {"cylinder without a diameter", 0, "0", "2", "3", "4", 0.0},
        {"flat", 1, "10", "2", "3", "4", 12.0},
        {"flat with a negative thickness", 1, "10", "2", "3", "-4", 0.0},
        {"no formula", 3, "10", "2", "3", "4", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        method.SetSampleType(c.type);
        Set("fD0", c.d0);
        Set("fD0S", c.wall);
        Set("fA0", c.a0);
        Set("fB0", c.b0);
        // UpdateArea writes its area into fS0, which is read back by name.
        method.UpdateArea();
        EXPECT_NEAR(method.GetFloat("fS0"), c.area, 1e-4);
    }
}

// ---------------------------------------------------------------- curves with known answers

class Gost10006Curves : public Gost10006, public ::testing::WithParamInterface<bool> {};

// The parameter runs each known curve clean and then noisy. fLK is cleared before each, so the
// final length is computed from that curve rather than carried over from the previous one.
TEST_P(Gost10006Curves, MeetTheirClosedForms) {
    const bool noisy = GetParam();
    for (const KnownCurve& c : KnownCurves(kPipe, kSamples, noisy)) {
        SCOPED_TRACE(c.name);
        Set("fLK", "0");
        ExpectStrengthAndProofOf(c, kPipeArea, noisy);
        ExpectCutAt(kSamples, 3);
        EXPECT_NEAR(method.GetFloat("fF0"), kPipeArea, 1e-4);
        // fPT is the force at fST, since MPa times mm² gives N, divided by 1000 for kN. For
        // example 300 MPa · 50.265 mm² / 1000 ≈ 15.08 kN.
        EXPECT_NEAR(method.GetFloat("fPT"), method.GetFloat("fST") * kPipeArea / 1000.0, 1e-4);
        EXPECT_GT(method.GetFloat("fSPC"), 0.0);
        EXPECT_LE(method.GetFloat("fSPC"), method.GetFloat("fSB"));
        // Five markers in this order. The last sits on the final sample, and two others sit on the
        // indices the analysis stored in iOffset and iMax.
        EXPECT_EQ(Labels(buffer), (std::vector<std::string>{"`пц", "`т", "`[", "`в", "к"}));
        EXPECT_EQ(MarkerAt(buffer, "к"), kSamples - 1);
        EXPECT_EQ(MarkerAt(buffer, "`["), method.iOffset);
        EXPECT_EQ(MarkerAt(buffer, "`в"), method.iMax);
    }
}

INSTANTIATE_TEST_SUITE_P(Gost10006, Gost10006Curves, ::testing::Bool(), CleanOrNoisy);

TEST_F(Gost10006, ASlackToeIsNoOffsetPoint) {
    // An empty list of elastic-limit results, since this method declares no such field to check
    // against the toe.
    ExpectSlackToeIgnored(kPipe, kSamples, {});
}

TEST_F(Gost10006, UpperYieldPointWithinOneSample) {
    ExpectUpperYieldPoints(kSamples,
                           [](const UpperYield& c) { return ToFracture(c, kSamples, kPipe); });
}

TEST_F(Gost10006, BilinearPipeFinalLengthFromTheProportionalLimit) {
    const Bilinear c;
    // step is the strain between neighbouring samples: 0.14 / 19999 ≈ 7.0e−6.
    const double step = c.fractureStrain / (kSamples - 1);
    Calculate(BilinearCurve());

    // The displacement from the proportional limit to the last sample before
    // the fall, on top of l0: 14 mm less the displacement at the limit.
    ASSERT_GT(method.xProp, 0.0f);
    // xProp lies at or below the yield displacement plus one sample, so the proportional limit is
    // found on the elastic line.
    EXPECT_LE(method.xProp, kPipe.Length(c.YieldStrain()) + kPipe.Length(step));
    // With l0 = 100 the expected final length is 100 + 14 − xProp. fFIO, the percent (lk −
    // l0)·100/l0, then reduces to lk − 100.
    const double lk = 100.0 + kPipe.Length(c.fractureStrain) - method.xProp;
    EXPECT_NEAR(method.GetFloat("fLK"), lk, 1e-3);
    EXPECT_NEAR(method.GetFloat("fFIO"), lk - 100.0, 1e-3);
    // Three decimals of π·2·8 = 50.2655 are shown as 50.265.
    EXPECT_EQ(method.GetText("fF0"), "50.265");
    // A pipe has no final section: no reduction of area, and it is hidden.
    EXPECT_EQ(method.GetFloat("fFIS"), 0.0);

    // Marks at the points the analysis found, on displacement and force,
    // with neither values nor colour.
    EXPECT_EQ(MarkerAt(buffer, "`пц"), method.iProp);
    // The maximum marker is expected on the sample nearest the uniform strain, round(uniform
    // strain / step).
    EXPECT_EQ(MarkerAt(buffer, "`в"), static_cast<int>(std::round(c.UniformStrain() / step)));
    for (const C_Buffer::SPicPoint& p : buffer.picPoints) {
        EXPECT_EQ(p.firstChannel, 2) << p.label;
        EXPECT_EQ(p.secondChannel, 1) << p.label;
        EXPECT_EQ(p.labelX, 0.0f) << p.label;
        EXPECT_EQ(p.labelY, 0.0f) << p.label;
        EXPECT_EQ(p.colour, 0) << p.label;
    }
    // Proportional limit, elastic line, two unloading lines, one offset line.
    ASSERT_EQ(buffer.picLines.size(), 5u);
    // The lines are told apart by order: first the proportional limit, then the elastic line, then
    // the unloading and offset lines.
    EXPECT_EQ(buffer.picLines[0].colour, C_Gost_Base::kGrey);
    EXPECT_EQ(buffer.picLines[1].colour, C_Gost_Base::kGreen);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(buffer.picLines[i].colour, C_Gost_Base::kDarkGrey);
}

TEST_F(Gost10006, ReductionOfAreaByTheSampleType) {
    struct Case {
        const char* name;
        int type;
        const char* finalDiameter;
        double reduction;
    };
    const Case cases[] = {
        {"cylinder 10 to 9", 0, "9", 19.0},
        {"flat 10 x 10 to 9 x 9", 1, "9", 19.0},
        {"cylinder without a final diameter", 0, "0", 0.0},
        {"pipe", 2, "9", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        method.SetSampleType(c.type);
        Set("fDK", c.finalDiameter);
        // Each type gets a curve of its own area, so fSB stays 450: pipe 50.265, cylinder of 10 mm
        // 78.5398, flat 10 × 10 = 100. A reduction of 19 % is (100 − 81)/100 for the flat sample,
        // the same ratio as circles going from 10 to 9 mm.
        const double area = c.type == 2 ? kPipeArea : c.type == 0 ? 78.5398 : 100.0;
        Calculate(BilinearCurve({area, 100.0}));
        EXPECT_NEAR(method.GetFloat("fFIS"), c.reduction, 1e-4);
        EXPECT_NEAR(method.GetFloat("fSB"), 450.0, 0.01);
    }
}

// ---------------------------------------------------------------- final length

TEST_F(Gost10006, AnEmptyFinalLengthIsFilledInAndATypedOneIsKept) {
    // With fLK empty, the first calculation writes the computed final length into fLK, above 110
    // since the break adds 14 mm less xProp.
    Calculate(BilinearCurve());
    const double computed = method.GetFloat("fLK");
    ASSERT_GT(computed, 110.0);

    // The same curve again: the filled-in length is still the curve's.
    method.Calculate();
    // A second calculation on the same curve must give exactly the same length; EXPECT_EQ allows
    // no rounding.
    EXPECT_EQ(method.GetFloat("fLK"), computed);

    Set("fLK", "120");
    // A typed 120 survives Calculate, and the elongation is (120 − 100)·100/100 = 20 %.
    method.Calculate();
    EXPECT_EQ(method.GetFloat("fLK"), 120.0);
    EXPECT_NEAR(method.GetFloat("fFIO"), 20.0, 1e-4);

    // Choosing a sample type clears it for the next test.
    method.SetSampleType(2);
    method.Calculate();
    // After the type choice empties fLK, Calculate fills in this curve's length again.
    EXPECT_EQ(method.GetFloat("fLK"), computed);
}

TEST_F(Gost10006, ALongPipesFinalLengthIsTheCurves) {
    // 159 x 10 on 800 mm, 28 % to the break: the final length is past 1000 mm.
    Set({{"fD0", "159"}, {"fD0S", "10"}, {"fL0", "800"}});
    Bilinear c;
    c.fractureStrain = 0.28;
    // Annulus π·10·(159 − 10) = π·10·149 ≈ 4681 mm² over an 800 mm gauge.
    const Specimen pipe{std::numbers::pi * 10.0 * 149.0, 800.0};
    Calculate(ToFracture(c, kSamples, pipe));
    const double lk = 800.0 + pipe.Length(c.fractureStrain) - method.xProp;
    // 28 % of 800 is 224 mm, so lk is about 1024 less xProp. Here fFIO is checked in its percent
    // form (lk − 800)·100/800, since l0 is not 100.
    ASSERT_GT(lk, 1020.0);
    EXPECT_NEAR(method.GetFloat("fLK"), lk, 1e-3);
    EXPECT_NEAR(method.GetFloat("fFIO"), (lk - 800.0) * 100.0 / 800.0, 1e-3);
    method.Calculate();
    EXPECT_NEAR(method.GetFloat("fLK"), lk, 1e-3);
}

TEST_F(Gost10006, AFinalLengthBeyondEveryLimitStillGivesTheElongation) {
    // l0 at its largest, 3000 mm, and 14 % more: the final length holds
    // 3000 at most, the elongation is the curve's.
    Set("fL0", "3000");
    const Bilinear c;
    Calculate(BilinearCurve({kPipeArea, 3000.0}));
    // 3000 + 420 exceeds the 3000 mm maximum of fLK, so the stored final length is held at 3000.
    // The elongation still comes from the curve: (3000·0.14 − xProp)·100/3000, just under 14 %.
    EXPECT_EQ(method.GetFloat("fLK"), 3000.0);
    const double elongation = (3000.0 * c.fractureStrain - method.xProp) * 100.0 / 3000.0;
    EXPECT_NEAR(method.GetFloat("fFIO"), elongation, 1e-3);
    // fLK now holds 3000, yet recalculating keeps the curve's elongation instead of (3000 −
    // 3000)·100/3000 = 0.
    method.Calculate();
    EXPECT_NEAR(method.GetFloat("fFIO"), elongation, 1e-3);
}

TEST_F(Gost10006, UnusableFinalLengthGivesNoElongation) {
    // A negative typed length stays in fLK and is not replaced; fFIO becomes 0 while the strength
    // results are still computed.
    Set("fLK", "-20");
    Calculate(BilinearCurve());
    EXPECT_EQ(method.GetFloat("fFIO"), 0.0);
    EXPECT_EQ(method.GetFloat("fLK"), -20.0);
    EXPECT_NEAR(method.GetFloat("fSB"), 450.0, 0.01);
}

// ---------------------------------------------------------------- the calculation's rules

TEST_F(Gost10006, PlotChannelsOfTheListAreNotRead) {
    Calculate(BilinearCurve());
    const std::vector<std::string> before = Texts(method, kResults);
    // 5 and 4 in fOX and fOY would name other channels, but the method keeps displacement (2) on X
    // and force (1) on Y and every result text is unchanged.
    Set("fOX", "5");
    Set("fOY", "4");
    Calculate(BilinearCurve());
    EXPECT_EQ(method.xChannel, 2);
    EXPECT_EQ(method.yChannel, 1);
    EXPECT_EQ(Texts(method, kResults), before);
    EXPECT_EQ(buffer.picPoints.size(), 5u);
}

TEST_F(Gost10006, NineSamplesLeaveNoResultOrPictureOfTheTestBefore) {
    Calculate(BilinearCurve());
    ExpectNineSamplesLeaveNothingOfTheTestBefore(kResults);
}

TEST_F(Gost10006, UnusableDimensionsGiveNoResult) {
    const UnusableDimension cases[] = {
        {"pipe without a wall", 2, "fD0S", "0"},
        {"wall thicker than the radius", 2, "fD0S", "5.5"},
        {"negative outer diameter", 2, "fD0", "-10"},
        {"cylinder without a diameter", 0, "fD0", "0"},
        {"flat without a width", 1, "fA0", "0"},
        {"sample type without a formula", 3, "fD0", "10"},
        {"no gauge length", 2, "fL0", "0"},
        {"negative gauge length", 2, "fL0", "-50"},
    };
    // Restores a working pipe before each case, so only the one named field is unusable.
    const auto usable = [&] {
        method.SetSampleType(2);
        Set({{"fD0", "10"}, {"fD0S", "2"}, {"fL0", "100"}});
    };
    ExpectEachUnusableDimensionGivesNoResult(
        cases, BilinearCurve(), kResults, usable, [&](const UnusableDimension& c) {
            // Without a gauge length the cross-section itself is still usable.
            EXPECT_EQ(method.GetFloat("fF0") > 0.0, std::string(c.field) == "fL0");
            EXPECT_EQ(method.GetFloat("fLK"), 0.0);
        });
}

TEST_F(Gost10006, EveryTestStartsFromACleanAnalysis) {
    Calculate(BilinearCurve());
    ASSERT_GT(method.GetFloat("fS02"), 0.0);
    ASSERT_GE(MarkerAt(buffer, "`["), 1);

    Set("fLK", "0");
    // The helper checks that no offset result or marker survives from the bilinear run once a
    // brittle curve is calculated.
    Calculate(Brittle(kPipe));
    ExpectABrittleBreakWithoutOffsetPoints({"fS02", "fP02"}, {"`["});
}

TEST_F(Gost10006, ChannelsOfDifferentLengthsAreReadWhereBothHoldSamples) {
    // An opened file whose displacement channel is shorter than the force.
    const Recording full = BilinearCurve();
    // Record writes the curve straight into the buffer, and Shorten cuts channel 2 to 15000
    // samples. Calculate then reads both channels only up to sample 14999, which also ends the
    // final length.
    Record(full, buffer);
    Shorten(buffer, 2, 15000);
    method.Calculate();
    EXPECT_NEAR(method.GetFloat("fLK"), 100.0 + full.displacement[14999] - method.xProp, 1e-3);
    EXPECT_EQ(MarkerAt(buffer, "к"), 14999);
}

// ---------------------------------------------------------------- template and registry

TEST_F(Gost10006, TheTemplateKeepsTheValuesButNotTheDate) {
    // The values and type 0 are set before saving. Reopening must restore the texts in their
    // declared formats (57 → 57.000), the type, and that type's groups, with fD0S hidden for the
    // cylinder.
    Set({{"fD0", "57"}, {"fD0S", "3.5"}, {"sP001", "20"}});
    method.SetSampleType(0);
    ExpectTemplateSavedAs("SHAB_ГОСТ 10006.ips");

    const C_Gost_10006 reloaded = Reopened();
    ExpectTexts(reloaded,
                {{"fD0", "57.000"}, {"fD0S", "3.500"}, {"sP001", "20"}, {"sDA", "02.01.2025"}});
    EXPECT_EQ(reloaded.Count(), 38);
    EXPECT_EQ(reloaded.GetInt("iTO"), 0);
    EXPECT_EQ(GroupOf(reloaded, "fD0S"), 4);
}

TEST_F(Gost10006, ATemplateWithANarrowerFinalLengthGetsTheInitialsLimit) {
    // vals holds one S_Val per record at the index IndexOf returns. The narrower maximum is set in
    // memory and then saved.
    S_Val& lk = method.vals[static_cast<size_t>(method.IndexOf("fLK"))];
    lk.floatMax = 1000.0;
    lk.maxText = "1000.0";
    method.SaveTemplate();

    C_Gost_10006 reloaded = Reopened();
    // The reopened method brings fLK back to −1000…3000 rather than the saved 1000.
    ExpectLimits(reloaded, "fLK", -1000.0, 3000.0);
    EXPECT_EQ(reloaded.GetMaxText("fLK"), "3000.0");
}

using Gost10006Registry = MethodEnvTest;

TEST_F(Gost10006Registry, SelectingThePipeListsItsDimensionsWithoutReductionOfArea) {
    C_Buffer buffer;
    ConsoleRegistry shown(env, buffer);
    C_GostWorks& registry = shown.registry;
    const auto& lists = shown.lists;

    // After this selection gost10006 is current, and lists[1], [2] and [3] show the pipe's groups
    // 1, 2 and 3 as caption=value texts.
    ASSERT_TRUE(registry.Select(6, 2, 0));
    EXPECT_EQ(registry.Current(), &registry.gost10006);
    EXPECT_EQ(shown.types, (C_GostWorks::TextList{"Цилиндрический", "Плоский", "Трубчатый"}));
    EXPECT_EQ(lists[1], (C_GostWorks::TextList{
                            "Длина образца, мм=250.000", "Начальная расчетная длина, мм=100.000",
                            "Начальный диаметр Do, мм=10.000", "Толщина стенки аo, мм=2.000"}));
    EXPECT_EQ(lists[2], C_GostWorks::TextList{"Конечная длина lk, мм=0.000"});
    for (const std::string& line : lists[3])
        EXPECT_EQ(line.find("сужение"), std::string::npos) << line;
    // Nine of the ten results in kResults are listed, because fFIS is hidden for the pipe; fS0
    // already holds the pipe area.
    EXPECT_EQ(lists[3].size(), 9u);
    EXPECT_NEAR(registry.gost10006.GetFloat("fS0"), kPipeArea, 1e-4);
    // Once selected, the method's template file exists in the fixture's folder.
    EXPECT_TRUE(platform::FileExists(folder.File("SHAB_ГОСТ 10006.ips")));
}

}  // namespace
