// The protocol preview: the tool bar over the sheet viewer.

#include "console/preview_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/look.h"
#include "controls/cotchet.h"
#include "controls/megabutton.h"
#include "controls/printpanel.h"

namespace console {

PreviewScreen::PreviewScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet12");
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each entry ties a member button pointer to its object name, caption and tooltip, so one loop
    // creates and wires all eight buttons.
    struct Tool {
        TMegaButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Tool tools[] = {
        {&PRINT, "PRINT", "ПЕЧАТЬ", "Настройка принтера и печать"},
        {&LastPAGE, "LastPAGE", "<", "Предыдущий лист"},
        {&NextPage, "NextPage", ">", "Следующий лист"},
        {&ZOOMUP, "ZOOMUP", "+", "Увеличить"},
        {&ZOOMDOWN, "ZOOMDOWN", "-", "Уменьшить"},
        {&ZOOMALL, "ZOOMALL", "[ ]", "Полный лист"},
        {&MegaButton3, "MegaButton3", "ПАРАМ.", "Выбор параметров отображаемых в отчете"},
        {&BACK_BUT, "BACK_BUT", "ЗАКРЫТЬ", "Закрыть отчеты"},
    };
    // Buttons join the bar in array order, left to right; the page label follows them and the
    // stretch keeps the whole row on the left.
    for (const Tool& t : tools) {
        *t.button = MakeButton(this, t.name, t.caption, ButtonKind::Push, 90, 48);
        (*t.button)->setToolTip(QString::fromUtf8(t.hint));
        bar->addWidget(*t.button);
    }
    PageNomber = MakeLabel(this, "PageNomber", "", 18);
    bar->addWidget(PageNomber);
    bar->addStretch(1);
    column->addLayout(bar);
    C_Otchet1 = new C_Otchet(this);
    C_Otchet1->setObjectName("C_Otchet1");
    C_Otchet1->CreateViewer();
    column->addWidget(C_Otchet1, 1);

    // A protocol's file name is typed on the on-screen keyboard.
    C_Otchet1->OnPrintPanel = [this](TPrintPanel& panel) {
        // The file field of the viewer's print panel gets a tap hook, and a tap there only emits
        // keyboardRequested.
        new TapIntoField(panel.FileField(), [this] { emit keyboardRequested(); });
    };
    C_Otchet1->OnPrinted = [this](bool ok, const QString& printer, const QString& pdfFile) {
        emit printed(ok, printer, pdfFile);
    };
    // The screen does not print here: it only emits printRequested, and printing itself goes
    // through Print, which needs the PDF folder.
    PRINT->OnClick = [this](TMegaButton*) { emit printRequested(); };
    LastPAGE->OnClick = [this](TMegaButton*) { PreviousSheet(); };
    // Each page step refreshes the label afterwards, so it shows the sheet just reached.
    NextPage->OnClick = [this](TMegaButton*) {
        C_Otchet1->NextPage();
        ShowPageNumber();
    };
    ZOOMUP->OnClick = [this](TMegaButton*) { C_Otchet1->ZoomUp(); };
    ZOOMDOWN->OnClick = [this](TMegaButton*) { C_Otchet1->ZoomDown(); };
    ZOOMALL->OnClick = [this](TMegaButton*) { C_Otchet1->ZoomPage(); };
    MegaButton3->OnClick = [this](TMegaButton*) { emit rowChoiceRequested(); };
    BACK_BUT->OnClick = [this](TMegaButton*) { emit backRequested(); };
}

void PreviewScreen::ReadyViewer() {
    // The canvas's layout would only show a new viewer after this call: a
    // sheet fitted to it before then is fitted to a 100 x 30 stub.
    if (auto* viewer = C_Otchet1->findChild<QWidget*>("Viewer", Qt::FindDirectChildrenOnly))
        viewer->show();
    // activate makes the layout place the shown viewer now rather than on a later event-loop pass,
    // so a fit that follows sees its real size.
    if (C_Otchet1->layout() != nullptr) C_Otchet1->layout()->activate();
}

void PreviewScreen::ToLastSheet() {
    C_Otchet1->ToLastPage();
    ShowPageNumber();
}

// The "<" button lands here: LastPage steps back one sheet, while the jump to the end is
// ToLastPage in ToLastSheet.
void PreviewScreen::PreviousSheet() {
    C_Otchet1->LastPage();
    ShowPageNumber();
}

// PdfFolder is set before Print so a PDF written by this print goes to the given folder; the
// outcome comes back through OnPrinted as printed.
void PreviewScreen::Print(const std::string& pdfFolder) {
    C_Otchet1->PdfFolder = QString::fromStdString(pdfFolder);
    C_Otchet1->Print();
}

void PreviewScreen::ShowPageNumber() {
    // GetCurrentPage counts from zero: on the first of 3 sheets it returns 0 and the label reads
    // "1/3".
    PageNomber->setText(QString::number(C_Otchet1->GetCurrentPage() + 1) + "/" +
                        QString::number(C_Otchet1->PageCount()));
}

}  // namespace console
