#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a typed value may do, without widgets: which field a numeric entry
// target and a click on a set-point readout edit, and whether a typed
// number may go to the unit.
namespace station::entry {

// The field a numeric entry target writes.
enum class Field { Speed, SetPoint, Protection, AuxProtection, BreakPercent };

struct Target {
    Field field = Field::Speed;
    // The measuring channel (1 ... 5); 0 for the speed, which goes to the
    // active channel; the break percentage goes to channels 1 and 4.
    int channel = 0;
    // The SetValue code sent to the unit afterwards; 0 sends nothing.
    int sendCode = 0;
    friend bool operator==(const Target&, const Target&) = default;
};

// Targets 0 ... 11 of the numeric entry; nothing outside.
std::optional<Target> DescribeTarget(int target);

// The set-point readouts of the work screen, in this order.
enum class Readout { Ustav1, Ustav2, Ustav3, Mega1, Mega2 };
// The target a click on a readout's row opens; nothing for a row without one.
std::optional<int> TargetOfRow(Readout readout, int row);

// The range a value may have; an unknown maximum is not checked.
struct Limits {
    double min = 0.0;
    std::optional<double> max;
    // The channel has no speed limit (0, or missing from its settings): it
    // keeps no speed but 0, and a refusal says why.
    bool noSpeedLimit = false;
    friend bool operator==(const Limits&, const Limits&) = default;
};

// The limits of a field: set-points and protections from 0 to the channel's
// measuring range, the speed from 0 (a stop) to the channel's speed limit,
// the break percentage from 0 to 100. A range of 0 or less is not
// configured and so not a maximum; a speed limit of 0 or less leaves only
// the stop, since the channel would turn any other speed into its floor.
Limits LimitsOf(Field field, double fullScale, double speedLimit);

// What the operator reads where a channel without a speed limit is met.
inline constexpr const char* kNoSpeedLimit =
    "ПРЕДЕЛ СКОРОСТИ КАНАЛА НЕ ЗАДАН (Config.INI): ДОПУСТИМ ТОЛЬКО 0";

// A typed number, all of it, or nothing: the program's one reader (ReadTypedFloat).
std::optional<double> ParseNumber(std::string_view text);

// A typed value that may be sent, or why it is refused as the panel says it.
struct Checked {
    std::optional<double> value;
    std::string refusal;
};
Checked CheckEntry(std::string_view text, const Limits& limits);

// What a speed key (codes 8 V+0.5, 9 V-0.5, 10 V*2, 11 V/2; 58, 59, 60 the
// speeds 1.0, 0.1, 0.01) makes of the channel's speed, as the channel keeps
// it: never past its limit, never below its floor of 0.001. A key that met
// either end says so in `note`; a channel without a speed limit takes no
// key (no speed, the note says why). Nothing for any other code.
struct SpeedStep {
    std::optional<double> speed;
    std::string note;
};
std::optional<SpeedStep> SpeedKeyStep(int code, double speed, double speedLimit,
                                      std::string_view unit);

// Why a method's speed did not reach the channel as given: `kept` is what
// the channel made of `asked` (its limit, or its floor of 0.001). "" when
// it went as given.
std::string MethodSpeedNote(double asked, double kept, double speedLimit, std::string_view unit);

// The speed's number in the caption of the speed readout ("2,000 мм/мин"
// gives "2,000"): the entry opens with a text that reads back.
std::string SpeedCaptionNumber(std::string_view caption);

}  // namespace station::entry
