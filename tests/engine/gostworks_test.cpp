/*
 * Tests C_GostWorks, the registry that holds the built-in methods plus any registered C_Parametr,
 * keeps one of them current, and fills the method list, the sample-type list and four parameter
 * lists passed to Init. RecordingMethod logs calls to its overridden slots so Select's order of
 * steps can be checked, and GostWorksTest registers it as index 7 after the seven built-in
 * methods. Other tests inspect the built-in methods' parameter records, such as plot channels and
 * final dimension limits, and check that Calculate with too few samples restores the results to
 * their state before any test.
 */
#include "engine/c_gostwork.h"
#include "engine/testfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/cbuffer.h"
#include "model/numtext.h"
#include "platform/formatfloat.h"
#include "platform/posixfile.h"
#include "support/curves.h"
#include "support/fixtures.h"
#include "support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// A method that records its slot calls; UpdateArea changes a value, so the
// lists show whether they were filled after the slots ran.
class RecordingMethod : public C_Parametr {
public:
    RecordingMethod() {
        AddParam("Режим испытания", "sGO", "Запись", kText, 4, "", "", "", 1, 1);
        // A $-list gives three sample types and a maximum of 3.
        AddParam("Тип образца", "iTO", "0", kInt, 4, "$Первый?Второй?Третий?", "3", "0", 1, 1);
        AddParam("Дата", "sDA", "01.01.2024", kText, 0, "", "", "", 1, 1);
        AddParam("Площадь", "fS0", "0", kFloat, 1, "0.00", "1000", "0", 1, 1);
        // The 0 after the minimum marks it hidden; a hidden value outside group 3 is still listed.
        AddParam("Длина после", "fLK", "0", kFloat, 2, "0.0", "1000", "0", 0, 1);
        AddParam("Предел", "fPT", "1.5", kFloat, 3, "0.00", "1000", "0", 1, 1);
        AddParam("Скрытый", "fHID", "2", kFloat, 3, "0.00", "1000", "0", 0, 1);
        AddParam("Внутренний", "fINT", "0", kFloat, 4, "0.00", "1000", "0", 1, 1);
        AddParam("Подпись", "sNI", "__", kText, 0, "", "", "", 1, 1);
        AddParam("Заведующий", "sZL", "__", kText, 0, "", "", "", 1, 1);
        AddParam("Чужая группа", "iX", "0", kInt, 7, "", "10", "0", 0, 1);
    }

    void SetSampleType(int t) override { calls.push_back("SetSampleType " + std::to_string(t)); }
    void SetExtensometer(int e) override {
        calls.push_back("SetExtensometer " + std::to_string(e));
    }
    void SetElasticBoundPercent(int p) override {
        calls.push_back("SetElasticBoundPercent " + std::to_string(p));
    }
    // Sets fS0 to 78.5, so a list that shows 78.50 was filled after this slot ran.
    void UpdateArea() override {
        calls.push_back("UpdateArea");
        SetFloat("fS0", 78.5f);
    }
    void SaveTemplate() override { calls.push_back("SaveTemplate"); }
    void Calculate() override { calls.push_back("Calculate"); }

    std::vector<std::string> calls;
};

class GostWorksTest : public ::testing::Test {
protected:
    // The dot separator fixes how formatted numbers look in the lists; the recorder is registered
    // after FillMethodList, so it gets index 7.
    void SetUp() override {
        platform::SetDecimalSeparator('.');
        registry.Init(&methods, &types, &lists[0], &lists[1], &lists[2], &lists[3]);
        registry.FillMethodList(0, &buffer);
        registry.Register(&recorder);  // index 7
    }

    testsupport::TempFolder folder;  // selecting a standard method writes its template
    testsupport::FakeClock clock;
    testsupport::ScriptedRandom random;
    // The folder path is where selected standard methods write their template files.
    C_GostWorks registry{MethodEnv{clock, random, nullptr, folder.path()}};
    C_Buffer buffer;
    RecordingMethod recorder;
    Lines methods, types, lists[4];
};

TEST_F(GostWorksTest, RegistersTheSevenMethodsInTheirFixedOrder) {
    const C_Parametr* order[] = {&registry.none,      &registry.poverka,  &registry.gost1497,
                                 &registry.gost12004, &registry.gost6996, &registry.gost14019,
                                 &registry.gost10006, &recorder};
    ASSERT_EQ(registry.MethodCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(registry.Method(i), order[i]) << i;
    // Indexes outside 0..MethodCount()-1 give nullptr.
    EXPECT_EQ(registry.Method(8), nullptr);
    EXPECT_EQ(registry.Method(-1), nullptr);
    EXPECT_EQ(methods, (Lines{"Без Расчетов", "Поверка", "ГОСТ 1497", "ГОСТ 12004",
                              "ГОСТ 6996 растяжение", "ГОСТ 14019", "ГОСТ 10006"}));
    // Only the seven built-in methods are bound to the buffer by FillMethodList.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(registry.Method(i)->buffer, &buffer) << i;
    EXPECT_EQ(registry.Current(), &registry.none);
}

// The plot axes of every built-in method are integer channel numbers limited to the buffer's
// channels, and the max text agrees with the numeric limit.
TEST_F(GostWorksTest, PlotChannelsOfEveryMethodStayInsideTheBuffer) {
    for (int i = 0; i < 7; ++i) {
        const C_Parametr& m = *registry.Method(i);
        for (const char* name : {"fOX", "fOY"}) {
            SCOPED_TRACE(m.GetValueText("sGO") + " " + name);
            const S_Val* r = m.Record(m.IndexOf(name));
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->type, C_Parametr::kInt);
            EXPECT_EQ(r->intMin, 0);
            EXPECT_EQ(r->intMax, kBufferChannels - 1);
            EXPECT_EQ(r->maxText, std::to_string(kBufferChannels - 1));
        }
    }
}

// A final length, diameter, width, thickness or area holds whatever its
// initial one may: a 3000 mm pipe does not end at 1000 mm.
TEST_F(GostWorksTest, NoFinalDimensionHoldsLessThanItsInitialOne) {
    struct Pair {
        const char* initial;
        const char* after;
    };
    const Pair pairs[] = {{"fL0", "fLK"}, {"fL0", "fLNK"}, {"fD0", "fDK"}, {"fA0", "fAK"},
                          {"fB0", "fBK"}, {"fS0", "fSK"},  {"fF0", "fFK"}};
    int checked = 0;
    for (int i = 0; i < 7; ++i) {
        C_Parametr& m = *registry.Method(i);
        for (const Pair& p : pairs) {
            const int initial = m.IndexOf(p.initial);
            const int after = m.IndexOf(p.after);
            // Pairs a method does not have are skipped.
            if (initial < 0 || after < 0) continue;
            SCOPED_TRACE(m.GetValueText("sGO") + " " + p.after);
            ++checked;
            const S_Val& from = *m.Record(initial);
            const S_Val& to = *m.Record(after);
            EXPECT_GE(to.floatMax, from.floatMax);
            // The maximum written as text must not be below the initial maximum either.
            EXPECT_GE(StrToFloatEx(to.maxText), from.floatMax);
            // The initial one's largest value is typed in whole.
            ASSERT_TRUE(m.SetFromText(after, from.maxText));
            EXPECT_EQ(m.GetFloat(p.after), from.floatMax);
            // Beyond it, the value is held at the limit and the list shows so.
            ASSERT_TRUE(m.SetFromText(after, "99999999"));
            EXPECT_EQ(m.GetFloat(p.after), to.floatMax);
            EXPECT_EQ(m.GetText(p.after), platform::FormatFloat(to.format, to.floatMax));
        }
    }
    // More than 20 pairs must be found, so the test cannot pass by checking nothing.
    EXPECT_GT(checked, 20);
}

TEST_F(GostWorksTest, SelectCallsTheSlotsInOrderThenFillsTheLists) {
    ASSERT_TRUE(registry.Select(7, 1, 0));
    // Select calls the slots in this order and never calls Calculate.
    EXPECT_EQ(recorder.calls, (Lines{"SetSampleType 1", "SetExtensometer 0",
                                     "SetElasticBoundPercent 0", "UpdateArea", "SaveTemplate"}));
    EXPECT_EQ(registry.Current(), &recorder);
    EXPECT_EQ(registry.CurrentIndex(), 7);
    EXPECT_EQ(registry.SampleType(), 1);
    EXPECT_EQ(types, (Lines{"Первый", "Второй", "Третий"}));
    // Group 0 lists the date and both signatures; fINT (group 4) and iX (group 7) appear in no
    // list; the hidden fHID is missing from group 3.
    EXPECT_EQ(lists[0], (Lines{"Дата=01.01.2024", "Подпись=__", "Заведующий=__"}));
    EXPECT_EQ(lists[1], Lines{"Площадь=78.50"});
    EXPECT_EQ(lists[2], Lines{"Длина после=0.0"});  // hidden, still listed outside group 3
    EXPECT_EQ(lists[3], Lines{"Предел=1.50"});

    // A second Select appends its slot calls after the first five.
    registry.Select(7, 2, 5);
    EXPECT_EQ(recorder.calls[5], "SetSampleType 2");
    EXPECT_EQ(recorder.calls[6], "SetExtensometer 5");
    EXPECT_EQ(registry.Extensometer(), 5);
}

// A negative method index or sample type is taken as 0.
TEST_F(GostWorksTest, SelectTakesNegativeIndexesAsZero) {
    registry.Select(2, 1, 1);
    ASSERT_TRUE(registry.Select(-3, -1, 0));
    EXPECT_EQ(registry.Current(), &registry.none);
    EXPECT_EQ(registry.CurrentIndex(), 0);
    EXPECT_EQ(registry.SampleType(), 0);
    EXPECT_EQ(types, Lines{"Произвольный"});
}

TEST_F(GostWorksTest, SelectOfAStandardMethod) {
    ASSERT_TRUE(registry.Select(2, 1, 0));
    EXPECT_EQ(registry.Current(), &registry.gost1497);
    EXPECT_EQ(registry.SampleType(), 1);
    EXPECT_EQ(types, (Lines{"Цилиндрический", "Плоский"}));
    // Selecting a standard method writes a template file named after the method's list text into
    // the folder.
    EXPECT_TRUE(platform::FileExists(folder.File("SHAB_ГОСТ 1497.ips")));
}

// Indexes past the last method return false and change no list, slot or selection.
TEST_F(GostWorksTest, SelectPastTheLastMethodIsRefusedWhole) {
    ASSERT_TRUE(registry.Select(7, 2, 1));
    const Lines before[] = {types, lists[0], lists[1], lists[2], lists[3]};
    recorder.calls.clear();
    for (int index : {8, 100}) {
        EXPECT_FALSE(registry.Select(index, 0, 0));
        EXPECT_EQ(registry.Current(), &recorder);
        EXPECT_EQ(registry.CurrentIndex(), 7);
        EXPECT_EQ(registry.SampleType(), 2);
        EXPECT_EQ(registry.Extensometer(), 1);
        const Lines after[] = {types, lists[0], lists[1], lists[2], lists[3]};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(after[k], before[k]) << k;
        EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST_F(GostWorksTest, FillMethodListWithAnUnknownIndexKeepsTheMethod) {
    registry.Select(1, 0, 0);
    C_Buffer other;
    registry.FillMethodList(42, &other);
    EXPECT_EQ(registry.Current(), &registry.poverka);
    EXPECT_EQ(registry.CurrentIndex(), 1);
    // Unknown index 42 keeps the current method but still refills the method list (eight entries
    // with the recorder) and rebinds the built-in methods to the new buffer.
    EXPECT_EQ(methods.size(), 8u);
    EXPECT_EQ(registry.none.buffer, &other);
}

TEST(GostWorksSampleTypes, NeverPastTheChoicesThatExist) {
    struct Case {
        const char* name;
        const char* format;
        const char* maxText;  // null: as parsed
        Lines expected;
    };
    // The list stops at the smaller of the parsed choices and the max text, never goes past ten
    // items, and is empty without a choice list or with a non-numeric max text.
    const Case cases[] = {
        {"as parsed", "$A?B?C?", nullptr, {"A", "B", "C"}},
        {"max text below the items", "$A?B?C?", "2", {"A", "B"}},
        {"max text past the items", "$A?B?", "12", {"A", "B"}},
        {"more than ten items",
         "$1?2?3?4?5?6?7?8?9?10?11?12?",
         "12",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"no choice list", "", "5", {}},
        {"max text not a number", "$A?", "abc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        testsupport::FakeClock clock;
        testsupport::ScriptedRandom random;
        C_GostWorks registry{MethodEnv{clock, random, nullptr, folder.path()}};
        Lines types;
        // Only the sample-type list is given; Select must cope with the other lists being null.
        registry.Init(nullptr, &types, nullptr, nullptr, nullptr, nullptr);
        C_Parametr method;
        method.AddParam("Тип образца", "iTO", "0", C_Parametr::kInt, 4, c.format, "20", "0", 1, 1);
        if (c.maxText != nullptr) method.SetMaxText("iTO", c.maxText);
        registry.Register(&method);
        ASSERT_TRUE(registry.Select(7, 0, 0));
        EXPECT_EQ(types, c.expected);
    }
}

// RefreshList rebuilds only the list of the given group from the current values; other lists, and
// indexes outside 0..3, leave everything untouched.
TEST_F(GostWorksTest, RefreshListRebuildsOneList) {
    registry.Select(7, 0, 0);
    recorder.SetFloat("fPT", 2.25f);
    recorder.SetFloat("fHID", 9.0f);
    recorder.SetFloat("fS0", 1.0f);
    lists[0] = {"kept"};
    registry.RefreshList(3);
    EXPECT_EQ(lists[3], Lines{"Предел=2.25"});
    EXPECT_EQ(lists[1], Lines{"Площадь=78.50"});  // not rebuilt
    EXPECT_EQ(lists[0], Lines{"kept"});
    registry.RefreshList(1);
    EXPECT_EQ(lists[1], Lines{"Площадь=1.00"});

    const Lines before[] = {types, lists[0], lists[1], lists[2], lists[3]};
    for (int k : {-1, 4, 5}) {
        registry.RefreshList(k);
        const Lines after[] = {types, lists[0], lists[1], lists[2], lists[3]};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(after[i], before[i]) << k;
    }
}

TEST_F(GostWorksTest, CountShownLeavesOutSignaturesAndHiddenOnes) {
    registry.Select(7, 0, 0);
    // sDA, fS0, fPT; fLK and fHID are not visible, fINT is in group 4.
    EXPECT_EQ(registry.CountShown(), 3);
    recorder.SetVisible(recorder.IndexOf("fLK"), 1);
    recorder.SetVisible(recorder.IndexOf("fINT"), 1);
    EXPECT_EQ(registry.CountShown(), 4);
    registry.Select(0, 0, 0);
    // sDA, sTI, sTE, fPM, fS0: the method without calculation.
    EXPECT_EQ(registry.CountShown(), 5);
}

// The first argument is the row and the second the group: row 1 of group 0 is sNI, row 0 of group
// 1 is fS0; a comma decimal is accepted here.
TEST_F(GostWorksTest, SetInGroupWritesTheRowOfTheGroup) {
    registry.Select(7, 0, 0);
    EXPECT_TRUE(registry.SetInGroup(0, 1, "12,5"));
    EXPECT_EQ(recorder.GetFloat("fS0"), 12.5);
    EXPECT_TRUE(registry.SetInGroup(1, 0, "Иванов"));
    EXPECT_EQ(recorder.GetValueText("sNI"), "Иванов");
    // A row past the group's end changes nothing and still returns true.
    EXPECT_TRUE(registry.SetInGroup(9, 0, "nobody"));  // past the group: nothing
    // Row 0 of group 7 is the integer iX, so "1.5" is refused.
    const TextResult bad = registry.SetInGroup(0, 7, "1.5");
    EXPECT_FALSE(bad.ok);
}

TEST_F(GostWorksTest, SetCurrentIgnoresIndexesPastTheEnd) {
    // Unlike Select, SetCurrent calls no slots; indexes past the end or negative keep the current
    // method.
    registry.SetCurrent(1);
    EXPECT_EQ(registry.Current(), &registry.poverka);
    registry.SetCurrent(8);
    registry.SetCurrent(-1);
    EXPECT_EQ(registry.Current(), &registry.poverka);
}

TEST_F(GostWorksTest, CalculateRunsTheCurrentMethod) {
    registry.Select(7, 0, 0);
    recorder.calls.clear();
    registry.Calculate();
    EXPECT_EQ(recorder.calls, Lines{"Calculate"});
}

// The group-3 values of a method, as the result list shows them.
Lines Results(const C_Parametr& m) {
    Lines v;
    for (int i = 0; i < m.Count(); ++i) {
        if (m.InGroup(i, 3)) v.push_back(m.Record(i)->name + "=" + m.ValueToText(i));
    }
    return v;
}

// The values of `shown` (name=value) as the method holds them now.
Lines Now(const C_Parametr& m, const Lines& shown) {
    Lines v;
    for (const std::string& line : shown) {
        const std::string name = line.substr(0, line.find('='));
        v.push_back(name + "=" + m.GetText(name));
    }
    return v;
}

TEST_F(GostWorksTest, TooFewSamplesShowWhatNoTestBeforeWouldHaveLeft) {
    using namespace testsupport::curves;
    // A full curve to fracture: 2000 samples on a specimen, enough for every method to produce
    // results.
    const Recording curve = ToFracture(Bilinear{}, 2000, Specimen{78.54, 50.0});
    // Uses SetCurrent rather than Select so that no slots run and no template is written.
    const auto Choose = [this](const C_Parametr* m) {
        for (int i = 0; i < registry.MethodCount(); ++i) {
            if (registry.Method(i) == m) registry.SetCurrent(i);
        }
        ASSERT_EQ(registry.Current(), m);
    };
    for (C_Parametr* m :
         std::initializer_list<C_Parametr*>{&registry.none, &registry.gost1497, &registry.gost12004,
                                            &registry.gost6996, &registry.gost10006}) {
        SCOPED_TRACE(m->GetText("sGO"));
        Choose(m);
        Record(Ramp(9), buffer);
        registry.Calculate();
        // The results left after only nine samples serve as the baseline of no test.
        const Lines nothing = Results(*m);
        EXPECT_FALSE(registry.HasTest());

        Record(curve, buffer);
        registry.Calculate();
        EXPECT_TRUE(registry.HasTest());
        // A real curve changes at least one result.
        ASSERT_NE(Now(*m, nothing), nothing);

        // A new start: nine samples, and the pictures of the last calculation.
        Record(Ramp(9), buffer);
        // Pictures of an earlier calculation; a calculation with too few samples must remove them
        // as well as reset the results.
        buffer.AddPicLine(0, 0, 1, 1, 0);
        buffer.AddPicPoint(0, 0, 0, 2, 1, 3, "`в");
        registry.Calculate();
        EXPECT_FALSE(registry.HasTest());
        EXPECT_EQ(Now(*m, nothing), nothing);
        EXPECT_TRUE(buffer.picLines.empty());
        EXPECT_TRUE(buffer.picPoints.empty());
    }
    // The verification is printed from its readings: no curve is needed.
    Choose(&registry.poverka);
    buffer.ClearAll();
    EXPECT_TRUE(registry.HasTest());
}

TEST_F(GostWorksTest, VerificationListsItsCertificateAndCheckPoints) {
    // Sample type 3 of five is selected, and the second list shows the point count plus ten
    // points, whether hidden or not.
    registry.Select(1, 3, 0);
    EXPECT_EQ(types.size(), 5u);
    EXPECT_EQ(types[3], "Измерителя силы изгибного устройства");
    EXPECT_EQ(registry.poverka.GetInt("iTO"), 3);
    ASSERT_EQ(lists[1].size(), 11u);  // the point count and ten points, hidden or not
    EXPECT_EQ(lists[1][0], "Кол-во поверочных точек=10");
    EXPECT_EQ(lists[1][10], "Точка 10=10.00");
    EXPECT_EQ(lists[0].front(), "Дата поверки=05.03.2024");
    EXPECT_EQ(lists[0].back(), "Поверку провел=___________");
    EXPECT_TRUE(lists[2].empty());
    EXPECT_TRUE(lists[3].empty());
}

}  // namespace
