#include "station/unit_gate.h"

#include <cmath>

#include "model/ckanal.h"
#include "model/config.h"

namespace station {

UnitGate::UnitGate(std::unique_ptr<C_Connect> unit, const int* testZone, GateRules rules)
    : unit_(std::move(unit)),
      cycle_(dynamic_cast<CycleProgramTarget*>(unit_.get())),
      testZone_(testZone),
      rules_(std::move(rules)) {}

bool UnitGate::Init(std::uint32_t owner, C_Kanal* channels, C_Config* config) {
    channels_ = channels;
    config_ = config;
    return unit_->Init(owner, channels, config);
}

void UnitGate::Refuse(const std::string& why) {
    lastRefusal_ = why;
    if (rules_.refused) rules_.refused(why);
}

const C_Kanal* UnitGate::Channel(int channel) const {
    if (channels_ == nullptr || channel < 1 || channel > 9) return nullptr;
    return &channels_[channel];
}

bool UnitGate::SpeedAllowed(int channel, float speed) const {
    const C_Kanal* k = Channel(channel);
    // A channel without a limit of its own takes what the engine gives.
    return k == nullptr || k->speedLimit <= 0.0 ||
           std::fabs(static_cast<double>(speed)) <=
               static_cast<double>(static_cast<float>(k->speedLimit));
}

// ----- grips and pump: always the operator's to switch

void UnitGate::UpperGripClamp() {
    Passed();
    unit_->UpperGripClamp();
    AfterClamp();
}

void UnitGate::UpperGripRelease() {
    Passed();
    unit_->UpperGripRelease();
}

void UnitGate::LowerGripClamp() {
    Passed();
    unit_->LowerGripClamp();
    AfterClamp();
}

void UnitGate::LowerGripRelease() {
    Passed();
    unit_->LowerGripRelease();
}

void UnitGate::AfterClamp() {
    // The station knows the grips before the unit is told (the dispatcher's
    // grip block runs first), so this grip may be the second.
    if (jogging_ && Locked()) MoveStop();
}

void UnitGate::PumpOn() {
    Passed();
    unit_->PumpOn();
}

void UnitGate::PumpOff() {
    Passed();
    unit_->PumpOff();
}

// ----- the crosshead

void UnitGate::MoveUp() {
    if (Locked()) return Refuse(kGripsHoldCrosshead);
    Passed();
    jogging_ = true;
    unit_->MoveUp();
}

void UnitGate::MoveDown() {
    if (Locked()) return Refuse(kGripsHoldCrosshead);
    Passed();
    jogging_ = true;
    unit_->MoveDown();
}

void UnitGate::MoveStop() {
    Passed();
    jogging_ = false;
    unit_->MoveStop();
}

// The test's closed-loop motion loads the specimen the grips hold: it is
// what the grips are closed for.
void UnitGate::StartControl() {
    Passed();
    unit_->StartControl();
}

void UnitGate::HaltControl() {
    Passed();
    unit_->HaltControl();
}

void UnitGate::IdleControl() {
    Passed();
    unit_->IdleControl();
}

void UnitGate::Pause() {
    Passed();
    unit_->Pause();
}

void UnitGate::Resume() {
    Passed();
    unit_->Resume();
}

void UnitGate::SetDirection(int direction) {
    Passed();
    unit_->SetDirection(direction);
}

int UnitGate::ZeroChannel(int channel, bool on) {
    Passed();
    return unit_->ZeroChannel(channel, on);
}

void UnitGate::SetControlChannel(int channel, float speed) {
    if (!SpeedAllowed(channel, speed)) return Refuse(kSpeedAboveLimit);
    Passed();
    controlChannel_ = channel;
    unit_->SetControlChannel(channel, speed);
}

void UnitGate::SetSpeed(float speed) {
    if (!SpeedAllowed(controlChannel_, speed)) return Refuse(kSpeedAboveLimit);
    Passed();
    unit_->SetSpeed(speed);
}

void UnitGate::SetOutput(int output, bool on) {
    Passed();
    unit_->SetOutput(output, on);
}

// ----- values

void UnitGate::StartPositioning(int channel) {
    if (Locked()) return Refuse(kGripsHoldCrosshead);
    auto* k = const_cast<C_Kanal*>(Channel(2));
    if (k == nullptr) {
        Passed();
        return unit_->SetValue(channel, unit_code::kMoveToTarget);
    }
    const double shown = k->targetPosition;
    if (!std::isfinite(shown)) return Refuse(kPositionOutOfRange);
    Passed();
    // The operator means the position the readout shows; the unit reads its
    // input, which compression on a shared input shows with the sign turned.
    const bool oneInput = config_ == nullptr || config_->iKL1 == config_->iKL2;
    const int zone = testZone_ != nullptr ? *testZone_ : 0;
    k->targetPosition = DisplacementToUnit(zone, oneInput, shown);
    unit_->SetValue(channel, unit_code::kMoveToTarget);
    k->targetPosition = shown;
}

void UnitGate::SetValue(int channel, int code) {
    switch (code) {
        case unit_code::kMoveToTarget:
            return StartPositioning(channel);
        case unit_code::kSendCycleProgram:
            // A unit without the block has nothing to send.
            if (cycle_ == nullptr) return;
            if (!blockAllowed_) return Refuse(kHoldOutOfRange);
            break;
        default:
            break;
    }
    Passed();
    unit_->SetValue(channel, code);
}

void UnitGate::SetCycleProgramBlock(float speed, float upper, float lower, float hold,
                                    std::int32_t repetitions, std::uint8_t kind,
                                    std::uint8_t flag) {
    // The force channel of the zone the unit works in sets the speed's limit.
    const C_Kanal* k = Channel(testZone_ != nullptr && *testZone_ == 3 ? 4 : 1);
    const bool speedOk = std::isfinite(speed) && speed >= 0.0f &&
                         (k == nullptr || k->speedLimit <= 0.0 || double(speed) <= k->speedLimit);
    blockAllowed_ = speedOk && std::isfinite(upper) && std::isfinite(lower) && std::isfinite(hold);
    // A block outside the rules never reaches the unit's image.
    if (!blockAllowed_ || cycle_ == nullptr) return;
    cycle_->SetCycleProgramBlock(speed, upper, lower, hold, repetitions, kind, flag);
}

void UnitGate::SetCycleRepetitions(std::int32_t repetitions) {
    if (cycle_ != nullptr) cycle_->SetCycleRepetitions(repetitions);
}

}  // namespace station
