// Choosing the method, and what the choice implies: the ambient
// temperature, the method's speed and channel, the zone, the results shown;
// the operator's other choices on the set-up and result screen.

#include <string>

#include "engine/cwork.h"
#include "link/dev_quelm.h"
#include "platform/formatfloat.h"
#include "station/entry_rules.h"
#include "station/station_controller.h"
#include "station/station_manual.h"
#include "station/station_verification.h"
#include "station/unit_gate.h"

namespace station {

namespace {

bool Has(const C_Parametr* m, const char* key) {
    return m != nullptr && m->IndexOf(key) >= 0;
}

// The method's speed on the active channel; why it did not go as given, or "".
std::string SetMethodSpeed(C_Work& work, const C_Parametr& m, const char* key) {
    const auto asked = static_cast<float>(m.GetFloat(key));
    work.SetSpeed(asked);
    // Without a unit the engine keeps no speed: nothing was changed.
    if (!work.Connected()) return {};
    const C_Kanal& k = work.Channel(work.ActiveChannel());
    return entry::MethodSpeedNote(asked, k.GetSpeed(), k.speedLimit, k.speedUnit);
}

}  // namespace

bool StationController::ChooseMethod(int row, int sampleType, bool extensometer) {
    if (!work_) return false;
    C_Parametr* m = work_->Methods().Current();
    const C_Parametr* before = m;
    if (Has(m, "sTE")) {
        auto* unit = UnitAs<DEVICE_QUELM>(work_->Unit());
        const float t = unit != nullptr ? unit->GetAmbientTemperature() : 0.0f;
        m->SetFromText(m->IndexOf("sTE"), platform::FormatFloat("0.0", t));
    }
    if (Has(m, "sTI")) m->SetFromText(m->IndexOf("sTI"), "00:00:00");
    const bool selected = work_->SelectMethod(row, sampleType, extensometer ? 1 : 0);
    m = work_->Methods().Current();
    emit methodSelected(Has(m, "fPos") ? static_cast<int>(m->GetFloat("fPos")) : 0);
    std::string speedNote;
    if (Has(m, "fSpd")) {
        Command(4);
        speedNote = SetMethodSpeed(*work_, *m, "fSpd");
    }
    if (Has(m, "fSpdL")) {
        Command(5);
        if (std::string note = SetMethodSpeed(*work_, *m, "fSpdL"); !note.empty()) speedNote = note;
    }
    if (Has(m, "iCH")) {
        if (m->GetInt("iCH") == 2) Command(5);
        if (m->GetInt("iCH") == 1) Command(4);
    }
    work_->verification = CurrentMethodName() == kVerificationMethod;
    verification_->MethodChosen(m == before);
    SyncZone();
    // The lists and the plot markers are the chosen method's, of the curve held.
    ShowResults();
    // Never over a message or a question the operator has not answered yet.
    if (!speedNote.empty() && !MessageShown()) ShowMes(speedNote, 1, 0);
    return selected;
}

std::string StationController::CurrentMethodName() const {
    const int row = work_ ? work_->Methods().CurrentIndex() : -1;
    if (row < 0 || row >= static_cast<int>(lists_.methods.size())) return "";
    return lists_.methods[static_cast<size_t>(row)];
}

void StationController::ChooseMethodRow(int row, int sampleType, bool extensometer) {
    if (!work_ || verification_->AskBeforeLeaving(row)) return;
    ChooseMethod(row, sampleType, extensometer);
}

bool StationController::ChooseSampleType(int row, int sampleType, bool extensometer) {
    if (!work_ || verification_->AskBeforeSwitching(sampleType)) return false;
    work_->SelectMethod(row, sampleType, extensometer ? 1 : 0);
    emit methodReselected(sampleType);
    C_Parametr* m = work_->Methods().Current();
    if (Has(m, "fPos")) m->SetFloat("fPos", static_cast<float>(sampleType));
    const std::string speedNote = Has(m, "fSpd") ? SetMethodSpeed(*work_, *m, "fSpd") : "";
    verification_->SampleChosen();
    if (!speedNote.empty() && !MessageShown()) ShowMes(speedNote, 1, 0);
    return true;
}

bool StationController::SetExtensometer(int row, int sampleType, bool extensometer) {
    if (!work_) return false;
    work_->SelectMethod(row, sampleType, extensometer ? 1 : 0);
    emit methodReselected(sampleType);
    return true;
}

void StationController::CommitListEdit(int group, int row, const std::string& text) {
    if (!work_) return;
    const TextResult typed = work_->Methods().SetInGroup(row, group, text);
    // The list shows the value as stored (clamped), or as it was when refused.
    work_->Methods().RefreshList(group);
    emit listsChanged();
    if (group == 1) verification_->FillPoverkaTable(0);
    if (!typed) ShowListRefusal(group, row, text);
}

// A number the list cannot take, refused in the operator's words with the
// range the value takes.
void StationController::ShowListRefusal(int group, int row, const std::string& text) {
    const C_Parametr* m = work_ ? work_->Methods().Current() : nullptr;
    const S_Val* r = m ? m->Record(m->IndexOf(m->NameInGroup(group, row))) : nullptr;
    std::string range;
    if (r != nullptr && r->type == C_Parametr::kInt)
        range = "ЦЕЛОЕ ЧИСЛО ОТ " + std::to_string(r->intMin) + " ДО " + std::to_string(r->intMax);
    else if (r != nullptr)
        range = "ЧИСЛО ОТ " + platform::FloatToStr(r->floatMin) + " ДО " +
                platform::FloatToStr(r->floatMax);
    else
        range = "ЧИСЛО";
    ShowMes("'" + text + "' НЕ ПРИНЯТО: ВВЕДИТЕ " + range, 1, 0);
}

void StationController::RefreshInputLists() {
    if (work_) {
        for (int group : {1, 0, 2})
            work_->Methods().RefreshList(group);
    }
    emit listsChanged();
}

bool StationController::SetManualPoint(int row, int position) {
    if (!work_ || work_->Methods().Current() == nullptr) return false;
    work_->Methods().Current()->SetManualPoint(row, 3, static_cast<float>(position));
    work_->Methods().RefreshList(3);
    return true;
}

// What a test left in the method goes before the next: the points set by
// hand and what its curve computed into the lists (a final length); what
// the operator entered stays. The sample type's layout is applied again as
// a selection applies it.
void StationController::ClearMethodState() {
    C_Parametr* m = work_ ? work_->Methods().Current() : nullptr;
    if (m == nullptr) return;
    m->ResetManualPoints();
    m->SetElasticBoundPercent(0);
    m->SetSampleType(work_->Methods().SampleType());
    RefreshInputLists();
}

bool StationController::Recalculate() {
    if (!work_ || work_->Methods().Current() == nullptr) return false;
    work_->Methods().Current()->SetElasticBoundPercent(0);
    Command(48);
    work_->Methods().RefreshList(2);
    return true;
}

bool StationController::SetResultAxis(bool x, int channel) {
    const char* key = x ? "fOX" : "fOY";
    if (work_ && Has(work_->Methods().Current(), key))
        work_->Methods().Current()->SetInt(key, channel);
    return Recalculate();
}

std::pair<int, int> StationController::ResultAxes() const {
    const C_Parametr* m = work_ ? work_->Methods().Current() : nullptr;
    return {Has(m, "fOX") ? m->GetInt("fOX") : -1, Has(m, "fOY") ? m->GetInt("fOY") : -1};
}

void StationController::SyncZone() {
    const int vector = work_ ? work_->GetVector() : -1;
    switch (vector) {
        case -1:
            emit zoneChoiceShown(true, true);
            break;
        case 0:
            Command(68);
            emit zoneChoiceShown(false, false);
            break;
        case 1:
            Command(67);
            emit zoneChoiceShown(false, false);
            break;
        case 2:
            emit zoneChoiceShown(true, true);
            Command(68);
            break;
        default:
            break;
    }
    manual_->HidePanels();
}

// The results and markers of the curve held, on the lists and both plots at
// once; the test's time is left as it is.
void StationController::ShowResults() {
    if (!work_) return;
    work_->Methods().Calculate();
    work_->Methods().RefreshList(3);
    emit resultsShown();
    ShowCalculationRefusal();
}

// Dimensions that give no cross-section compute nothing, and say so.
void StationController::ShowCalculationRefusal() {
    const std::string refusal = work_ ? work_->Methods().CalculationRefusal() : std::string();
    if (!refusal.empty()) ShowMes(refusal, 1, 0);
}

}  // namespace station
