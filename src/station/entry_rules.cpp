// The entry rules: which field a numeric entry target writes and the limits
// a typed number is checked against.

#include "station/entry_rules.h"

#include <iterator>

#include "model/numtext.h"
#include "platform/formatfloat.h"

namespace station::entry {

// Maps a target index to its field, channel and send code. Targets 1 to 8 alternate a set-point
// (code 15) with a protection (code 16) for channels 1 to 4, and 9 is the break percentage, which
// sends nothing.
std::optional<Target> DescribeTarget(int target) {
    static constexpr Target kTargets[] = {
        {Field::Speed, 0, 0},        {Field::SetPoint, 1, 15},   {Field::Protection, 1, 16},
        {Field::SetPoint, 2, 15},    {Field::Protection, 2, 16}, {Field::SetPoint, 3, 15},
        {Field::Protection, 3, 16},  {Field::SetPoint, 4, 15},   {Field::AuxProtection, 4, 16},
        {Field::BreakPercent, 1, 0}, {Field::SetPoint, 5, 15},   {Field::AuxProtection, 5, 16},
    };
    // An index outside the table gives nothing rather than reading past it.
    if (target < 0 || target >= static_cast<int>(std::size(kTargets))) return std::nullopt;
    return kTargets[target];
}

std::optional<int> TargetOfRow(Readout readout, int row) {
    // Rows: set-point, protection, break percentage (on the force readouts).
    static constexpr int kRows[5][3] = {{1, 2, 9}, {3, 4, -1}, {5, 6, -1}, {7, 8, 9}, {10, 11, -1}};
    if (row < 0 || row > 2) return std::nullopt;
    const int target = kRows[static_cast<int>(readout)][row];
    if (target < 0) return std::nullopt;
    return target;
}

Limits LimitsOf(Field field, double fullScale, double speedLimit) {
    // A full scale of 0 or less gives no maximum, so any value from 0 up is allowed.
    auto known = [](double v) { return v > 0.0 ? std::optional<double>(v) : std::nullopt; };
    switch (field) {
        case Field::Speed:
            if (speedLimit > 0.0) return {0.0, speedLimit};
            // With no speed limit, only 0 fits, and the flag makes the refusal text explain why.
            return {0.0, 0.0, true};
        case Field::BreakPercent:
            return {0.0, 100.0};
        default:
            return {0.0, known(fullScale)};
    }
}

std::optional<double> ParseNumber(std::string_view text) {
    return ReadTypedFloat(text);
}

Checked CheckEntry(std::string_view text, const Limits& limits) {
    const std::optional<double> v = ParseNumber(text);
    if (!v) return {std::nullopt, "ВВЕДИТЕ ЧИСЛО"};
    // Typed numbers are single precision: a limit typed back must pass.
    const auto f = static_cast<float>(*v);
    const bool low = f < static_cast<float>(limits.min);
    const bool high = limits.max && f > static_cast<float>(*limits.max);
    if (!low && !high) return {v, ""};
    // Here only 0 passes, and any other value gets the fixed no-limit text instead of a range.
    if (limits.noSpeedLimit) return {std::nullopt, kNoSpeedLimit};
    std::string range = "ДОПУСТИМО ОТ " + platform::FormatFloat("0.###", limits.min);
    // The message names the maximum only when one is known.
    if (limits.max) range += " ДО " + platform::FormatFloat("0.###", *limits.max);
    return {std::nullopt, range};
}

std::optional<SpeedStep> SpeedKeyStep(int code, double speed, double speedLimit,
                                      std::string_view unit) {
    // As the channel computes it: the operand in single precision, the
    // arithmetic on the stored speed in extended precision.
    const long double s = speed;
    long double next = 0.0L;
    switch (code) {
        case 8:
            next = s + 0.5L;
            break;
        case 9:
            next = s - 0.5L;
            break;
        case 10:
            next = s * 2.0L;
            break;
        case 11:
            next = s / 2.0L;
            break;
        case 58:
            // The fixed speeds come from float literals, so 0.1 is stored as the float nearest to
            // it.
            next = 1.0f;
            break;
        case 59:
            next = 0.1f;
            break;
        case 60:
            next = 0.01f;
            break;
        default:
            return std::nullopt;
    }
    // Every known key is refused on a channel without a limit, whatever it would compute.
    if (!(speedLimit > 0.0)) return SpeedStep{std::nullopt, kNoSpeedLimit};
    const auto lowest = static_cast<double>(0.001f);
    const std::string in = unit.empty() ? "" : " " + std::string(unit);
    const auto r = static_cast<double>(next);
    // The limit is checked before the floor. For example, speed 40 with limit 50 and key 10 gives
    // 80, which is held at 50 with a note.
    if (r > speedLimit)
        return SpeedStep{speedLimit, "СКОРОСТЬ НЕ БОЛЬШЕ ПРЕДЕЛА КАНАЛА: " +
                                         platform::FormatFloat("0.###", speedLimit) + in};
    // For example, key 11 from 0.001 gives 0.0005, which is raised to the 0.001 floor with a note.
    if (r < lowest)
        return SpeedStep{lowest,
                         "СКОРОСТЬ НЕ МЕНЬШЕ " + platform::FormatFloat("0.###", lowest) + in};
    return SpeedStep{r, ""};
}

std::string MethodSpeedNote(double asked, double kept, double speedLimit, std::string_view unit) {
    // Comparing at float precision means rounding alone never produces a note.
    if (static_cast<float>(asked) == static_cast<float>(kept)) return {};
    const std::string in = unit.empty() ? "" : " " + std::string(unit);
    std::string why;
    // If the speed was not over the limit, the only remaining reason is that the floor raised it.
    if (!(speedLimit > 0.0))
        why = "ПРЕДЕЛ СКОРОСТИ КАНАЛА НЕ ЗАДАН (Config.INI)";
    else if (asked > speedLimit)
        why = "ПРЕДЕЛ СКОРОСТИ КАНАЛА " + platform::FormatFloat("0.###", speedLimit) + in;
    else
        why = "МИНИМАЛЬНАЯ СКОРОСТЬ " + platform::FormatFloat("0.###", kept) + in;
    return "СКОРОСТЬ МЕТОДА " + platform::FormatFloat("0.###", asked) + in + " ЗАМЕНЕНА НА " +
           platform::FormatFloat("0.###", kept) + in + ": " + why;
}

std::string SpeedCaptionNumber(std::string_view caption) {
    // An empty or all-space caption gives "". Otherwise leading spaces are skipped and the text up
    // to the next space is returned, so "  2,000 мм/мин" gives "2,000".
    const size_t first = caption.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    caption.remove_prefix(first);
    return std::string(caption.substr(0, caption.find(' ')));
}

}  // namespace station::entry
