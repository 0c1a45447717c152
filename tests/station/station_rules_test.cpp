// The station's rules without a window or a unit: what a typed value may
// do, the hydraulic station's arithmetic, the hold program's check and the
// default name of a saved test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/formatfloat.h"
#include "station/entry_rules.h"
#include "station/manual_rules.h"
#include "station/station_files.h"

namespace {

using station::entry::Field;
using station::entry::Readout;

// ----- entry

TEST(EntryRules, EachReadoutRowOpensItsTargetAndItsField) {
    // Each case pairs a readout and a row with the target number it must open. When that target is
    // present, DescribeTarget must report the same field, channel and send code for it. Where the
    // target is nullopt, the field is left at its default and channel and code are 0; these are
    // never compared, because the loop skips the description check.
    struct Case {
        Readout readout;
        int row;
        std::optional<int> target;
        Field field;
        int channel;
        int sendCode;
    };
    // Each target from 1 to 11 belongs to one row, except 9, which both Ustav1 and Mega1 open from
    // row 2, always as break percent on channel 1. SetPoint rows carry send code 15, the two
    // protection fields 16, and break percent 0. A row past a readout's last, or a negative row,
    // opens nothing.
    const Case cases[] = {
        {Readout::Ustav1, 0, 1, Field::SetPoint, 1, 15},
        {Readout::Ustav1, 1, 2, Field::Protection, 1, 16},
        {Readout::Ustav1, 2, 9, Field::BreakPercent, 1, 0},
        {Readout::Ustav2, 0, 3, Field::SetPoint, 2, 15},
        {Readout::Ustav2, 1, 4, Field::Protection, 2, 16},
        {Readout::Ustav3, 0, 5, Field::SetPoint, 3, 15},
        {Readout::Ustav3, 1, 6, Field::Protection, 3, 16},
        {Readout::Mega1, 0, 7, Field::SetPoint, 4, 15},
        {Readout::Mega1, 1, 8, Field::AuxProtection, 4, 16},
        {Readout::Mega1, 2, 9, Field::BreakPercent, 1, 0},
        {Readout::Mega2, 0, 10, Field::SetPoint, 5, 15},
        {Readout::Mega2, 1, 11, Field::AuxProtection, 5, 16},
        {Readout::Ustav2, 2, std::nullopt, {}, 0, 0},
        {Readout::Ustav1, 3, std::nullopt, {}, 0, 0},
        {Readout::Mega2, -1, std::nullopt, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto target = station::entry::TargetOfRow(c.readout, c.row);
        // ASSERT stops the whole test on a wrong target, so DescribeTarget is never asked about a
        // number the row should not have opened.
        ASSERT_EQ(target, c.target) << static_cast<int>(c.readout) << " row " << c.row;
        if (!target) continue;
        EXPECT_EQ(station::entry::DescribeTarget(*target),
                  (station::entry::Target{c.field, c.channel, c.sendCode}))
            << *target;
    }
    // Target 0 is opened by no row here, yet it describes the speed field with channel 0 and code
    // 0. The numbers 12 and -1 lie just outside 0 to 11 and describe nothing.
    EXPECT_EQ(station::entry::DescribeTarget(0), (station::entry::Target{Field::Speed, 0, 0}));
    EXPECT_FALSE(station::entry::DescribeTarget(12));
    EXPECT_FALSE(station::entry::DescribeTarget(-1));
}

TEST(EntryRules, TypedNumbersAreReadWholeOrNotAtAll) {
    // ParseNumber takes a number only when the whole trimmed text is one. Comma, dot and the
    // letter in "12ю5", in either case, all act as the separator, and a sign or an exponent may be
    // present. Trailing text, a second separator or sign, a lone sign or separator, a value too
    // large to hold, inf and nan all give nullopt. The result for "0.1" equals float 0.1 widened
    // to double, so the value passes through float.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"150", 150.0},
        {"  12,5 ", 12.5},
        {"12.5", 12.5},
        {"12ю5", 12.5},
        {"12Ю5", 12.5},
        {"-3", -3.0},
        {"+2", 2.0},
        {",5", 0.5},
        {"1e3", 1000.0},
        {"0.1", static_cast<double>(0.1f)},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12abc", std::nullopt},
        {"150 кН", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e50", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(station::entry::ParseNumber(text), expected) << text;
}

TEST(EntryRules, ValuesOutsideTheChannelsLimitsAreRefused) {
    // Refusal texts format their limits with this separator, so 2.92 reads "2,92"; each test that
    // compares such text sets it itself rather than rely on test order.
    platform::SetDecimalSeparator(',');
    // Full scale and speed limit go through LimitsOf to CheckEntry with the typed text. An empty
    // refusal means the entry was accepted.
    struct Case {
        Field field;
        double fullScale;
        double speedLimit;
        const char* text;
        std::optional<double> value;
        const char* refusal;
    };
    // Protection and set point accept 0 up to full scale inclusive: 500 passes, 500,01 does not.
    // Aux protection compares at float precision, so 2,92 equals float 2.92. A full scale of 0
    // drops the maximum, and the refusal names only the lower bound. Break percent stays 0 to 100
    // here despite the 500 full scale. Text that is not a number gets the number prompt before any
    // range check.
    const Case cases[] = {
        {Field::Protection, 500, 300, "150", 150.0, ""},
        {Field::Protection, 500, 300, "500", 500.0, ""},
        {Field::Protection, 500, 300, "500,01", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 500"},
        {Field::SetPoint, 500, 300, "-1", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 500"},
        {Field::SetPoint, 500, 300, "0", 0.0, ""},
        {Field::AuxProtection, 2.92, 300, "2,92", static_cast<double>(2.92f), ""},
        {Field::AuxProtection, 2.92, 300, "2,93", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 2,92"},
        // A range that is not configured is no maximum.
        {Field::SetPoint, 0, 300, "99999", 99999.0, ""},
        {Field::SetPoint, 0, 300, "-1", std::nullopt, "ДОПУСТИМО ОТ 0"},
        {Field::BreakPercent, 500, 300, "100", 100.0, ""},
        {Field::BreakPercent, 500, 300, "100,5", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 100"},
        {Field::BreakPercent, 500, 300, "-1", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 100"},
        // A speed of 0 stops, as the "0" button does; the channel's limit caps it.
        {Field::Speed, 500, 300, "0", 0.0, ""},
        {Field::Speed, 500, 300, "300", 300.0, ""},
        {Field::Speed, 500, 300, "300,5", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 300"},
        {Field::Speed, 500, 300, "-0,5", std::nullopt, "ДОПУСТИМО ОТ 0 ДО 300"},
        // A channel without a speed limit would turn any speed into 0,001:
        // it keeps only the stop, and says why.
        {Field::Speed, 500, 0, "5", std::nullopt, station::entry::kNoSpeedLimit},
        {Field::Speed, 500, -1, "0,001", std::nullopt, station::entry::kNoSpeedLimit},
        {Field::Speed, 500, 0, "0", 0.0, ""},
        {Field::Speed, 500, 0, "-1", std::nullopt, station::entry::kNoSpeedLimit},
        {Field::Protection, 500, 300, "abc", std::nullopt, "ВВЕДИТЕ ЧИСЛО"},
        {Field::Speed, 500, 300, "", std::nullopt, "ВВЕДИТЕ ЧИСЛО"},
    };
    for (const Case& c : cases) {
        const auto checked = station::entry::CheckEntry(
            c.text, station::entry::LimitsOf(c.field, c.fullScale, c.speedLimit));
        // Both members are compared, so an accepted entry carries no refusal and a refused one
        // carries no value.
        EXPECT_EQ(checked.value, c.value) << c.text;
        EXPECT_EQ(checked.refusal, c.refusal) << c.text;
    }
}

TEST(EntryRules, SpeedKeysStopAtTheChannelsRangeAndSaySo) {
    platform::SetDecimalSeparator(',');
    // The speed floor is 0.001 as a float widened to double, because results are compared exactly.
    const double lowest = static_cast<double>(0.001f);
    struct Case {
        int code;
        double speed, limit;
        std::optional<double> result;
        std::string note;
    };
    const std::string top = "СКОРОСТЬ НЕ БОЛЬШЕ ПРЕДЕЛА КАНАЛА: 300 мм/мин";
    const std::string bottom = "СКОРОСТЬ НЕ МЕНЬШЕ 0,001 мм/мин";
    // From 10: code 8 adds 0.5, 9 subtracts 0.5, 10 doubles, 11 halves, and 58, 59 and 60 give 1,
    // 0.1f and 0.01f. A rise past the limit stops at it with the note, e.g. 8 from 299.75 gives
    // 300.25, capped to 300. Doubling 150 lands exactly on 300 and gets no note, but a key pressed
    // at the limit does. A fall below 0.001 stops there with the floor note: 9 from 0.5 gives 0,
    // raised to 0.001.
    const Case cases[] = {
        {8, 10.0, 300.0, 10.5, ""},
        {9, 10.0, 300.0, 9.5, ""},
        {10, 10.0, 300.0, 20.0, ""},
        {11, 10.0, 300.0, 5.0, ""},
        {58, 10.0, 300.0, 1.0, ""},
        {59, 10.0, 300.0, static_cast<double>(0.1f), ""},
        {60, 10.0, 300.0, static_cast<double>(0.01f), ""},
        // Up to the limit and no further.
        {8, 299.75, 300.0, 300.0, top},
        {8, 300.0, 300.0, 300.0, top},
        {10, 200.0, 300.0, 300.0, top},
        {10, 150.0, 300.0, 300.0, ""},
        {58, 0.0, 0.5, 0.5, "СКОРОСТЬ НЕ БОЛЬШЕ ПРЕДЕЛА КАНАЛА: 0,5 мм/мин"},
        // Down to the floor, never to a stop or backwards.
        {9, 0.3, 300.0, lowest, bottom},
        {11, lowest, 300.0, lowest, bottom},
        {9, 0.5, 300.0, lowest, bottom},
        // No limit: nothing moves.
        {8, 1.0, 0.0, std::nullopt, station::entry::kNoSpeedLimit},
        {11, 1.0, 0.0, std::nullopt, station::entry::kNoSpeedLimit},
        {58, 1.0, -5.0, std::nullopt, station::entry::kNoSpeedLimit},
    };
    for (const Case& c : cases) {
        const auto step = station::entry::SpeedKeyStep(c.code, c.speed, c.limit, "мм/мин");
        // Every listed code is a speed key. With a limit of 0 or below, its step still exists, but
        // the speed is nullopt and the note is kNoSpeedLimit.
        ASSERT_TRUE(step.has_value()) << c.code;
        EXPECT_EQ(step->speed, c.result) << c.code << " from " << c.speed;
        EXPECT_EQ(step->note, c.note) << c.code << " from " << c.speed;
    }
    // Every other code is no speed key, whatever the limit.
    for (int code : {0, 4, 7, 12, 61, 62})
        EXPECT_FALSE(station::entry::SpeedKeyStep(code, 1.0, 0.0, "мм/мин").has_value()) << code;
}

TEST(EntryRules, AMethodsSpeedTheChannelChangedIsNamedWithTheReason) {
    platform::SetDecimalSeparator(',');
    const double lowest = static_cast<double>(0.001f);
    // An empty text means the channel kept the method's speed, including 0 with no limit and float
    // 0.1. Otherwise the text names both speeds and one reason. With limit 0 it is the unset limit
    // and 5 becomes 0.001. When kept equals the limit, it is the channel limit: 5 becomes 2. For
    // -1 it is the minimum speed.
    const struct {
        double asked, kept, limit;
        const char* says;
    } cases[] = {
        {5.0, 5.0, 100.0, ""},
        {0.0, 0.0, 0.0, ""},
        {static_cast<double>(0.1f), static_cast<double>(0.1f), 300.0, ""},
        {5.0, lowest, 0.0,
         "СКОРОСТЬ МЕТОДА 5 мм/мин ЗАМЕНЕНА НА 0,001 мм/мин: ПРЕДЕЛ СКОРОСТИ КАНАЛА НЕ ЗАДАН "
         "(Config.INI)"},
        {5.0, 2.0, 2.0,
         "СКОРОСТЬ МЕТОДА 5 мм/мин ЗАМЕНЕНА НА 2 мм/мин: ПРЕДЕЛ СКОРОСТИ КАНАЛА 2 мм/мин"},
        {-1.0, lowest, 300.0,
         "СКОРОСТЬ МЕТОДА -1 мм/мин ЗАМЕНЕНА НА 0,001 мм/мин: МИНИМАЛЬНАЯ СКОРОСТЬ 0,001 мм/мин"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(station::entry::MethodSpeedNote(c.asked, c.kept, c.limit, "мм/мин"), c.says)
            << c.asked << " " << c.limit;
    }
}

TEST(EntryRules, TheSpeedEntryOpensWithTheNumberOfTheReadoutsCaption) {
    // The number is the caption up to the unit, with its decimals as shown. A caption without a
    // unit comes back whole, and an empty one comes back empty.
    const std::pair<const char*, const char*> captions[] = {
        {"2,000 мм/мин", "2,000"}, {"0,500 кН/c", "0,500"}, {"12", "12"}, {"", ""}};
    for (const auto& [caption, number] : captions)
        EXPECT_EQ(station::entry::SpeedCaptionNumber(caption), number) << caption;
}

// ----- hydraulic station and hold program

TEST(ManualRules, ServiceTickArithmetic) {
    using station::InputBit;
    // A running tick adds 10 and an idle tick adds nothing. The sum is capped, so limit − 3 plus
    // 10 gives the limit, not limit + 7.
    EXPECT_EQ(station::RunningTimeAfterTick(0, true), 10);
    EXPECT_EQ(station::RunningTimeAfterTick(50, false), 50);
    EXPECT_EQ(station::RunningTimeAfterTick(station::kRunningTimeLimit - 3, true),
              station::kRunningTimeLimit);
    // Whole hours, truncated: 3599 gives 0 h and 3600·25 + 1 gives 25 h, so the time is held in
    // seconds.
    EXPECT_EQ(station::RunningHoursText(3599), "0 ч");
    EXPECT_EQ(station::RunningHoursText(3600 * 25 + 1), "25 ч");
    // Inputs are numbered 1 to 16 from the lowest bit. In 0x8001, input 1 and input 16 are set and
    // input 2 is clear. Inputs 0, 17 and negative numbers have no bit.
    const std::pair<int, std::optional<bool>> bits[] = {{1, true},          {2, false},
                                                        {16, true},         {0, std::nullopt},
                                                        {17, std::nullopt}, {-3, std::nullopt}};
    for (const auto& [input, bit] : bits)
        EXPECT_EQ(InputBit(0x8001, input), bit) << input;
}

TEST(ManualRules, HoldProgramTruncatesRepetitionsAndChecksTheLimits) {
    platform::SetDecimalSeparator(',');
    // The fields run speed, maximum, minimum, hold time, repetitions, in the order the refusal
    // texts of the next test name them.
    const station::HoldFields ok{"20", "100", "1", "15", "3,9"};
    // Empty limits impose no channel range, protection or speed limit.
    const station::HoldCheck good = station::CheckHoldProgram(ok, {});
    ASSERT_TRUE(good.program);
    // Repetitions are truncated, not rounded: "3,9" becomes 3.
    EXPECT_EQ(*good.program, (station::HoldProgram{20.0f, 100.0f, 1.0f, 15.0f, 3}));
    // An equal minimum and maximum pass, a lower limit of 0 too, and the
    // channel's own limits themselves.
    EXPECT_TRUE(station::CheckHoldProgram({"1", "5", "5", "1", "1"}, {}).program);
    // The limits are channel range, protection and speed limit, as the refusals below show. A
    // speed of exactly 300 and a maximum of exactly 150 pass.
    EXPECT_TRUE(
        station::CheckHoldProgram({"300", "150", "0", "1", "1"}, {200.0, 150.0, 300.0}).program);
    // As typed: a limit of 150,3 kN and 0,3 kN/s taken back are within it.
    EXPECT_TRUE(
        station::CheckHoldProgram({"0,3", "150,3", "0", "1", "1"}, {200.0, 150.3, 0.3}).program);
    // Three billion repetitions cannot be held as an int count and are refused.
    EXPECT_FALSE(station::CheckHoldProgram({"1", "5", "1", "1", "3000000000"}, {}).program);
}

// Whatever the unit could not hold is refused with the reason before
// anything is sent: the channel's speed limit, its range and protection,
// the sign of the limits, no hold time, no repetition.
TEST(ManualRules, HoldProgramRefusesWhatTheChannelCannotTake) {
    platform::SetDecimalSeparator(',');
    // Range 200, protection 150 and speed limit 300.
    const station::HoldLimits channel{200.0, 150.0, 300.0};
    // Each case breaks one field, and the refusal names it with limits printed to two decimals.
    // With both a maximum of -100 and a minimum of -120, the maximum is reported. A repetition
    // count of 0,9 truncates to 0 and is refused like 0.
    const struct {
        station::HoldFields fields;
        std::string refusal;
    } cases[] = {
        {{"5000", "100", "1", "15", "1"}, "Скорость, кН/c: больше предела скорости 300,00 кН/c"},
        {{"0", "100", "1", "15", "1"}, "Скорость, кН/c: должна быть больше 0"},
        {{"20", "160", "1", "15", "1"}, "Макс. порог, кН: больше защиты 150,00 кН"},
        {{"20", "250", "1", "15", "1"}, "Макс. порог, кН: больше предела канала 200,00 кН"},
        {{"20", "-100", "-120", "15", "1"}, "Макс. порог, кН: должен быть больше 0"},
        {{"20", "0", "0", "15", "1"}, "Макс. порог, кН: должен быть больше 0"},
        {{"20", "100", "-1", "15", "1"}, "Мин. порог, кН: меньше 0"},
        {{"20", "100", "120", "15", "1"}, "Мин. порог, кН: больше макс. порога"},
        {{"20", "100", "1", "0", "1"}, "Выдержка, сек: должна быть больше 0"},
        {{"20", "100", "1", "-1", "1"}, "Выдержка, сек: должна быть больше 0"},
        {{"20", "100", "1", "15", "0"}, "Кол-во повторений: должно быть не меньше 1"},
        {{"20", "100", "1", "15", "0,9"}, "Кол-во повторений: должно быть не меньше 1"},
        {{"20", "100", "1", "15", "abc"}, "Кол-во повторений: не число"},
    };
    for (const auto& c : cases) {
        const station::HoldCheck checked = station::CheckHoldProgram(c.fields, channel);
        // A refused check never carries a program alongside its reason.
        EXPECT_FALSE(checked.program) << c.refusal;
        EXPECT_EQ(checked.refusal, c.refusal);
    }
}

// ----- saved tests

TEST(SaveNames, DefaultNameCarriesTheDateWithDots) {
    // The date is day.month.year, each zero-padded, and the time of day does not appear.
    EXPECT_EQ(station::DefaultSaveName(7, {2026, 3, 5, 23, 59, 0}), "Протокол № 7 от 05.03.2026");
    EXPECT_EQ(station::DefaultSaveName(1234, {1999, 12, 31}), "Протокол № 1234 от 31.12.1999");
}

}  // namespace
