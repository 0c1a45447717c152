#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/c_connect.h"
#include "link/cycleprogramtarget.h"

namespace station {

// What the gate asks the station and where a refusal goes.
struct GateRules {
    // Both grips hold the specimen.
    std::function<bool()> crossheadLocked;
    // The operator's word on what did not reach the unit.
    std::function<void(const std::string&)> refused;
};

// Refusals the operator reads.
inline constexpr const char* kGripsHoldCrosshead =
    "ОБРАЗЕЦ ЗАЖАТ В ОБОИХ ЗАХВАТАХ: ТРАВЕРСА НЕ ДВИЖЕТСЯ";
inline constexpr const char* kSpeedAboveLimit = "СКОРОСТЬ ВЫШЕ ПРЕДЕЛА КАНАЛА: НЕ ОТПРАВЛЕНА";
inline constexpr const char* kPositionOutOfRange = "ПОЗИЦИЯ НЕ ЧИСЛО: НЕ ОТПРАВЛЕНА";
inline constexpr const char* kHoldOutOfRange = "СКОРОСТЬ ПРОГРАММЫ ВЫШЕ ПРЕДЕЛА КАНАЛА СИЛЫ";

// The one way to the unit: the engine is given this in the unit's place, so
// every motion, grip, pump and value operation, whoever asks (dispatcher,
// engine, program, hold program, zero hold, calibration, positions, start-up,
// exit), passes the station's rules here before the unit is reached: a jog
// or a positioning with both grips closed, a speed above the channel's limit
// (also a cycle program's), a position that is no number are refused with a
// word to the operator; a position is turned from the readout's terms into
// the unit's. Stops always pass.
class UnitGate final : public C_Connect, public CycleProgramTarget {
public:
    // testZone: the program-wide test zone (0 tension, 3 compression).
    UnitGate(std::unique_ptr<C_Connect> unit, const int* testZone, GateRules rules);

    // The unit behind the gate, for what it reports (register image, link).
    C_Connect& Inner() const { return *unit_; }
    // Why the last operation was refused; "" when it went.
    const std::string& LastRefusal() const { return lastRefusal_; }
    // Before an operation whose refusal the caller wants to know.
    void ClearRefusal() { lastRefusal_.clear(); }

    bool Init(std::uint32_t owner, C_Kanal* channels, C_Config* config) override;
    void Close() override { unit_->Close(); }
    bool Answering() const override { return unit_->Answering(); }
    void Idle() override { unit_->Idle(); }
    void Reserved3() override { unit_->Reserved3(); }
    void UpperGripClamp() override;
    void UpperGripRelease() override;
    void LowerGripClamp() override;
    void LowerGripRelease() override;
    void PumpOn() override;
    void PumpOff() override;
    void MoveUp() override;
    void MoveDown() override;
    void MoveStop() override;
    void StartControl() override;
    void HaltControl() override;
    void IdleControl() override;
    void Pause() override;
    void Resume() override;
    void SetDirection(int direction) override;
    int ZeroChannel(int channel, bool on) override;
    int Reserved20(int x) override { return unit_->Reserved20(x); }
    void SetControlChannel(int channel, float speed) override;
    void SetSpeed(float speed) override;
    double GetValue(int index) override { return unit_->GetValue(index); }
    void SetValue(int channel, int code) override;
    int Reserved25(int x) override { return unit_->Reserved25(x); }
    void SetOutput(int output, bool on) override;
    void Reserved27(bool flag) override { unit_->Reserved27(flag); }
    bool Connect() override { return unit_->Connect(); }

    // CycleProgramTarget: the hold program's limits are forces as the
    // readout shows them; the unit gives them its zone's sign.
    void SetCycleProgramBlock(float speed, float upper, float lower, float hold,
                              std::int32_t repetitions, std::uint8_t kind,
                              std::uint8_t flag) override;
    void SetCycleRepetitions(std::int32_t repetitions) override;

private:
    bool Locked() const { return rules_.crossheadLocked && rules_.crossheadLocked(); }
    void Passed() { lastRefusal_.clear(); }
    void Refuse(const std::string& why);
    // The speed for the channel under control is within its limit.
    bool SpeedAllowed(int channel, float speed) const;
    void StartPositioning(int channel);
    const C_Kanal* Channel(int channel) const;
    // A grip that closed the second stops a jog under way.
    void AfterClamp();

    std::unique_ptr<C_Connect> unit_;
    CycleProgramTarget* cycle_ = nullptr;
    const int* testZone_;
    GateRules rules_;
    C_Kanal* channels_ = nullptr;
    C_Config* config_ = nullptr;
    int controlChannel_ = 1;
    bool jogging_ = false;
    // The cycle program block was filled within the rules and may be sent.
    bool blockAllowed_ = true;
    std::string lastRefusal_;
};

// The unit behind a gate (or the unit itself) as the kind asked for; null
// when it is not one.
template <class T>
T* UnitAs(C_Connect* unit) {
    if (auto* gate = dynamic_cast<UnitGate*>(unit)) return dynamic_cast<T*>(&gate->Inner());
    return dynamic_cast<T*>(unit);
}
template <class T>
const T* UnitAs(const C_Connect* unit) {
    return UnitAs<T>(const_cast<C_Connect*>(unit));
}

}  // namespace station
