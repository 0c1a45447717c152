// The rules of manual control and the hydraulic station: the service
// tick's arithmetic and texts, and the check of the hold program.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "model/numtext.h"
#include "platform/formatfloat.h"
#include "station/manual_rules.h"

namespace station {

int RunningTimeAfterTick(int seconds, bool pumpRunning) {
    if (!pumpRunning) return seconds;
    // Comparing against the limit minus one tick keeps the sum from passing the limit or
    // overflowing int: 999999995 s becomes 1000000000, and 999999990 s reaches exactly 1000000000
    // by the addition.
    return seconds > kRunningTimeLimit - kServiceTickSeconds ? kRunningTimeLimit
                                                             : seconds + kServiceTickSeconds;
}

std::string RunningHoursText(int seconds) {
    // Negative seconds show as "0 ч"; integer division truncates, so 7199 s gives "1 ч".
    return std::to_string(std::max(seconds, 0) / 3600) + " ч";
}

std::string TemperatureText(double celsius) {
    return platform::FormatFloat("0.0", celsius) + " °C";
}

bool OilTooHot(float celsius) {
    return celsius >= kOilTemperatureLimit;
}

std::optional<bool> InputBit(std::uint16_t word, int input) {
    if (input < 1 || input > 16) return std::nullopt;
    // Input 3 reads bit 2, so a word of 0x0004 gives true for it.
    return ((word >> (input - 1)) & 1U) != 0;
}

namespace {

// An unknown bit shows a dash, a set bit the given fault text, a clear bit "НОРМА" at point size
// 22 instead of 16.
StationField Field(std::optional<bool> bit, const char* bad) {
    if (!bit) return {"—", StationLook::Unknown, 16};
    if (*bit) return {bad, StationLook::Bad, 16};
    return {"НОРМА", StationLook::Good, 22};
}

}  // namespace

StationField OilLevelField(std::optional<bool> bit) {
    return Field(bit, "НИЗКИЙ");
}

StationField FilterField(std::optional<bool> bit) {
    return Field(bit, "ЗАГРЯЗНЕН");
}

// ----- hold program

namespace {

// Typed numbers are single precision: a limit typed back must pass.
bool Beyond(double value, double maximum) {
    // A maximum of 0 or less means no limit; fabs drops the sign, so a negative value is checked
    // by its magnitude.
    return maximum > 0.0 && static_cast<float>(std::fabs(value)) > static_cast<float>(maximum);
}

}  // namespace

HoldCheck CheckHoldProgram(const HoldFields& fields, const HoldLimits& limits) {
    struct Field {
        const std::string* text;
        const char* caption;
        double value = 0.0;
    };
    Field f[] = {{&fields.speed, "Скорость, кН/c"},
                 {&fields.upper, "Макс. порог, кН"},
                 {&fields.lower, "Мин. порог, кН"},
                 {&fields.hold, "Выдержка, сек"},
                 {&fields.repetitions, "Кол-во повторений"}};
    // Every field is parsed before any range check, and the first unreadable one in the table's
    // order is the refusal.
    for (Field& field : f) {
        const std::optional<double> v = ReadTypedFloat(*field.text);
        if (!v) return {std::nullopt, std::string(field.caption) + ": не число"};
        field.value = *v;
    }
    auto refuse = [](const Field& field, const std::string& why) {
        return HoldCheck{std::nullopt, std::string(field.caption) + ": " + why};
    };
    // The count is truncated toward zero: "2.9" gives 2, and "0.5" gives 0, which the check for at
    // least one repetition refuses.
    const double speed = f[0].value, upper = f[1].value, lower = f[2].value, hold = f[3].value,
                 repetitions = std::trunc(f[4].value);
    if (speed <= 0.0) return refuse(f[0], "должна быть больше 0");
    if (Beyond(speed, limits.speedLimit))
        return refuse(f[0],
                      "больше предела скорости " + FloatToStrAuto(limits.speedLimit) + " кН/c");
    // The zone's sign is the unit's: the limits are typed as the readouts show them.
    if (upper <= 0.0) return refuse(f[1], "должен быть больше 0");
    if (lower < 0.0) return refuse(f[2], "меньше 0");
    // k walks f[1] (upper) then f[2] (lower), and each is tested against the range before the
    // protection, so the first broken limit in that order is named.
    for (int k : {1, 2}) {
        if (Beyond(f[k].value, limits.forceMaximum))
            return refuse(f[k],
                          "больше предела канала " + FloatToStrAuto(limits.forceMaximum) + " кН");
        if (Beyond(f[k].value, limits.protection))
            return refuse(f[k], "больше защиты " + FloatToStrAuto(limits.protection) + " кН");
    }
    // A lower threshold equal to the upper one passes.
    if (lower > upper) return refuse(f[2], "больше макс. порога");
    if (hold <= 0.0) return refuse(f[3], "должна быть больше 0");
    if (repetitions < 1.0) return refuse(f[4], "должно быть не меньше 1");
    // Refusing counts at or above the int32 maximum keeps the cast of the repetitions into range.
    if (repetitions >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return refuse(f[4], "слишком много");
    // The program is built only once every check has passed, and success carries an empty refusal.
    HoldProgram p;
    p.speed = static_cast<float>(speed);
    p.upper = static_cast<float>(upper);
    p.lower = static_cast<float>(lower);
    p.hold = static_cast<float>(hold);
    p.repetitions = static_cast<std::int32_t>(repetitions);
    return {p, ""};
}

}  // namespace station
