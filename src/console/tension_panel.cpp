// The tension zone's manual control panel "РУЧНОЕ УПРАВЛЕНИЕ".

#include "console/tension_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/look.h"
#include "console/manual_look.h"
#include "controls/megabutton.h"
#include "platform/formatfloat.h"

namespace console {

// Builds the panel: a grid of three captioned rows (upper grip, lower grip, crosshead), each with
// three buttons, and a pump row holding the pump toggle and the rate readout. Then it binds every
// button to a signal. The panel only emits signals; what it shows is set from outside through its
// Show methods.
TensionManualPanel::TensionManualPanel(QWidget* parent) : QFrame(parent) {
    StyleBarePanel(this, "PUDIK", 540, 312);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 8);
    column->addWidget(TitleBar(this, "Move1", "РУЧНОЕ УПРАВЛЕНИЕ", DecoExit, "DecoExit"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Every grid button is made here, 112 by 52 with an 11-point font and its hint as tooltip, so
    // added buttons should go through this lambda to match.
    auto button = [this](const char* name, const char* caption, const char* hint, ButtonKind kind) {
        TMegaButton* b = MakeButton(this, name, caption, kind, 112, 52);
        b->Font.SetSize(11);
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    CONT_UPOFF = button("CONT_UPOFF", "ЗАКРЫТЬ", "Закрыть верхний захват", ButtonKind::Push);
    CONT_UPON = button("CONT_UPON", "ОТКРЫТЬ", "Открыть верхний захват", ButtonKind::Push);
    GRIP_UP = button("GRIP_UP", "ВЗ", "Верхний захват", ButtonKind::Toggle);
    CONT_DOWNOFF = button("CONT_DOWNOFF", "ЗАКРЫТЬ", "Закрыть нижний захват", ButtonKind::Push);
    CONT_DOWNON = button("CONT_DOWNON", "ОТКРЫТЬ", "Открыть нижний захват", ButtonKind::Push);
    GRIP_DOWN = button("GRIP_DOWN", "НЗ", "Нижний захват", ButtonKind::Toggle);
    CONT_UP = button("CONT_UP", "ВВЕРХ", "Траверса вверх", ButtonKind::Push);
    CONT_STOP = button("CONT_STOP", "СТОП", "Остановить траверсу", ButtonKind::Push);
    CONT_DOWN = button("CONT_DOWN", "ВНИЗ", "Траверса вниз", ButtonKind::Push);
    CONT_ON = button("CONT_ON", "ON ", "Насос", ButtonKind::Toggle);
    // OUTPUD keeps the output-lock state in its Down flag while hidden. It is never placed in the
    // grid, and OutputLocked reads it.
    OUTPUD = button("OUTPUD", "", "", ButtonKind::Toggle);
    OUTPUD->hide();
    SPEED_PUD = MakeLabel(this, "SPEED_PUD", "0,00 мм/мин", 20);
    SPEED_PUD->setStyleSheet("background: black; color: yellow; padding: 4px;");
    SPEED_PUD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const struct {
        const char* caption;
        TMegaButton* buttons[3];
    } rows[] = {{"Верхний захват", {CONT_UPOFF, CONT_UPON, GRIP_UP}},
                {"Нижний захват", {CONT_DOWNOFF, CONT_DOWNON, GRIP_DOWN}},
                {"Траверса", {CONT_UP, CONT_STOP, CONT_DOWN}}};
    // Each row's caption goes in column 0 and its buttons in columns 1 to 3. After the loop r is
    // 3, so the pump row lands below the crosshead row.
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(MakeLabel(this, "", row.caption, 15), r, 0);
        for (int c = 0; c < 3; ++c)
            grid->addWidget(row.buttons[c], r, c + 1);
        ++r;
    }
    grid->addWidget(MakeLabel(this, "", "Насос", 15), r, 0);
    grid->addWidget(CONT_ON, r, 1);
    // The rate readout spans columns 2 and 3 of the pump row.
    grid->addWidget(SPEED_PUD, r, 2, 1, 2);
    column->addLayout(grid);
    column->addStretch(1);

    // Push buttons send one fixed code each. The pump toggle sends 17 or 18, chosen by Toggles
    // from its state.
    auto send = [this](int code) { emit command(code); };
    Sends(CONT_UPOFF, send, 12);
    Sends(CONT_UPON, send, 13);
    Sends(CONT_DOWNOFF, send, 15);
    // The lower grip's open button opens it, as its hint says.
    Sends(CONT_DOWNON, send, 16);
    Sends(CONT_UP, send, 19);
    Sends(CONT_DOWN, send, 20);
    Sends(CONT_STOP, send, 21);
    Toggles(CONT_ON, send, 17, 18);
    // The grip toggles and the hidden output button send no codes; they pass their Down state to
    // the listeners.
    GRIP_UP->OnClick = [this](TMegaButton* b) { emit upperGripToggled(b->Down); };
    GRIP_DOWN->OnClick = [this](TMegaButton* b) { emit lowerGripToggled(b->Down); };
    OUTPUD->OnClick = [this](TMegaButton* b) { emit outputToggled(b->Down); };
    DecoExit->OnClick = [this](TMegaButton*) { emit closeRequested(); };
}

// ShowGrip(false, true) lights the lower ЗАКРЫТЬ and НЗ and clears the lower ОТКРЫТЬ; the upper
// buttons are left as they are.
void TensionManualPanel::ShowGrip(bool upper, bool closed) {
    // One state per grip: ЗАКРЫТЬ lit while closed, ОТКРЫТЬ while open.
    SetButtonDown(upper ? CONT_UPOFF : CONT_DOWNOFF, closed);
    SetButtonDown(upper ? CONT_UPON : CONT_DOWNON, !closed);
    SetButtonDown(upper ? GRIP_UP : GRIP_DOWN, closed);
}

void TensionManualPanel::ReleaseGripToggles() {
    SetButtonDown(GRIP_UP, false);
    SetButtonDown(GRIP_DOWN, false);
}

void TensionManualPanel::ShowPump(bool running) {
    // The caption and the Down state follow the pump together; the caption is padded to three
    // characters, like "OFF".
    CONT_ON->Captions = running ? "ON " : "OFF";
    CONT_ON->SetDown(running);
}

void TensionManualPanel::ShowCrosshead(int code) {
    // Any code other than 19 or 20 lights СТОП, so exactly one of the three crosshead buttons is
    // down.
    TMegaButton* down = code == 19 ? CONT_UP : code == 20 ? CONT_DOWN : CONT_STOP;
    for (TMegaButton* b : {CONT_UP, CONT_DOWN, CONT_STOP})
        SetButtonDown(b, b == down);
}

void TensionManualPanel::EnableJog(bool enabled) {
    SetButtonEnabled(CONT_UP, enabled);
    SetButtonEnabled(CONT_DOWN, enabled);
}

void TensionManualPanel::ShowJogLock(bool locked) {
    // Even when the jog lock lifts, the jog buttons stay disabled while OUTPUD is down.
    EnableJog(!locked && !OutputLocked());
}

void TensionManualPanel::EnableControls(bool enabled) {
    for (TMegaButton* b : {GRIP_UP, GRIP_DOWN, CONT_UP, CONT_STOP, CONT_DOWN, CONT_ON})
        SetButtonEnabled(b, enabled);
}

bool TensionManualPanel::OutputLocked() const {
    return OUTPUD->Down;
}

void TensionManualPanel::SetOutputLocked(bool down) {
    SetButtonDown(OUTPUD, down);
}

// Locking releases both grip toggles before disabling. Unlocking enables the jog buttons too,
// whatever ShowJogLock set last. The ЗАКРЫТЬ/ОТКРЫТЬ buttons are not in EnableControls' list and
// are left as they are.
void TensionManualPanel::ShowOutputLock(bool locked) {
    SetOutputLocked(locked);
    if (locked) ReleaseGripToggles();
    EnableControls(!locked);
}

void TensionManualPanel::ShowRate(double rate) {
    const QString text = QString::fromStdString(platform::FormatFloat("0.00", rate) + " мм/мин");
    // A rate of 1.5 is formatted to two decimals by the pattern and followed by the unit. The
    // label is rewritten only when the text changes.
    if (SPEED_PUD->text() != text) SPEED_PUD->setText(text);
}

}  // namespace console
