// The message the operator is shown, what answering it runs, and the
// messages that wait their turn behind it.

#include <algorithm>

#include "station/station_controller.h"

namespace station {

namespace {

bool Asks(int kind) {
    return kind == 0;
}
bool HasButton(int kind) {
    return kind == 0 || kind == 1;
}

}  // namespace

void StationController::ShowMes(const std::string& text, int kind, int code) {
    PutMessage({text, kind, code, false});
}

void StationController::PutMessage(Message m) {
    const auto same = [&m](const Message& o) {
        return o.text == m.text && o.kind == m.kind && o.code == m.code;
    };
    if ((shown_ && same(*shown_)) || std::any_of(waiting_.begin(), waiting_.end(), same)) return;
    if (shown_) {
        // A question keeps the panel until it is answered.
        if (Asks(shown_->kind) && HasButton(m.kind)) {
            waiting_.push_back(std::move(m));
            return;
        }
        // What waits for a tap comes back right after the message covering it.
        if (HasButton(shown_->kind)) waiting_.push_front(std::move(*shown_));
    }
    shown_ = std::move(m);
    emit messageRequested(QString::fromStdString(shown_->text), shown_->kind);
}

void StationController::ShowNextMessage() {
    if (shown_ || waiting_.empty()) return;
    shown_ = std::move(waiting_.front());
    waiting_.pop_front();
    emit messageRequested(QString::fromStdString(shown_->text), shown_->kind);
}

void StationController::CloseMes() {
    if (!shown_) return;
    shown_.reset();
    emit messageClosed();
    ShowNextMessage();
}

void StationController::CloseNotice() {
    if (shown_ && !HasButton(shown_->kind)) CloseMes();
}

void StationController::WithdrawMes(const std::string& text) {
    std::erase_if(waiting_, [&text](const Message& m) { return m.text == text; });
    if (shown_ && shown_->text == text) CloseMes();
}

std::vector<std::string> StationController::WaitingMessages() const {
    std::vector<std::string> texts;
    for (const Message& m : waiting_)
        texts.push_back(m.text);
    return texts;
}

void StationController::ShowFileMessage(const std::string& text) {
    ShowMes(text, 1, 0);
}

void StationController::AnswerMessage(int answer) {
    if (!shown_) return;
    const Message answered = std::move(*shown_);
    shown_.reset();
    emit messageClosed();
    answer_ = answer;
    if (answered.endsProgram) {
        EndProgram();
        return;
    }
    // 0 continues nothing. What the answer runs may show a message of its
    // own, ahead of those waiting.
    if (answered.code != 0) Command(answered.code);
    ShowNextMessage();
}

void StationController::ShowBusy(const std::string& text) {
    ShowMes(text, 2, 0);
    busyText_ = text;
    emit busyChanged(true);
}

void StationController::EndBusy() {
    emit busyChanged(false);
    if (!busyText_.empty()) WithdrawMes(busyText_);
    busyText_.clear();
}

}  // namespace station
