/*
 * Builds and runs a print dialog inside the window: a translucent shade over the whole window
 * holding a centred panel. The panel has one radio button per printer plus one for a PDF file, a
 * file-name field, steppers for copies and the page range, and print and cancel buttons. The
 * constructor builds everything hidden. Run shows the panel and handles events until a button sets
 * answer_, the panel is hidden or it is destroyed, then returns the choice. ApplyPrintChoice turns
 * that choice into QPrinter settings, where an empty printer name stands for the PDF file, and Fit
 * re-lays the shade on each resize of the window.
 */
#include "printpanel.h"

#include "megabutton.h"
#include "tfkeyboard.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kPanel(46, 62, 84);
const QColor kText(255, 255, 255);
const QColor kWarning(255, 220, 120);

// The panel grows with the window from the station's smallest one.
double Scale(const QWidget* window) {
    // Example: a 1548 by 1132 window gives min(1.5, 1.4993), about 1.5. A window smaller than 1032
    // by 755 stays at 1.0, and one more than twice that size stops at 2.0.
    const double s = std::min(window->width() / 1032.0, window->height() / 755.0);
    return std::clamp(s, 1.0, 2.0);
}

// Rounds half up for the non-negative sizes used here: 14 pixels give 21 at scale 1.5, and 18 at
// scale 1.25 (17.5 + 0.5).
int Px(double pixels, double scale) {
    return static_cast<int>(pixels * scale + 0.5);
}

// Each panel button gets a name for lookup, a bold font scaled from 14 points, the station look
// and a scaled minimum size. Its height is fixed, while a layout may widen it.
TMegaButton* Button(QWidget* parent, const char* name, const QString& caption, double scale, int w,
                    int h) {
    auto* b = new TMegaButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->Caption = caption.toStdString();
    b->Font = draw::Font::FromPoints("DejaVu Sans", Px(14, scale));
    b->Font.bold = true;
    ApplyStationLook(*b);
    b->setMinimumSize(Px(w, scale), Px(h, scale));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

// The colour goes into WindowText, the palette role a QLabel paints its text with.
QLabel* Label(QWidget* parent, const char* name, const QString& text, double scale, int pixels,
              const QColor& colour = kText) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPixelSize(Px(pixels, scale));
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

}  // namespace

// An empty printer name selects PDF output to choice.pdfFile. Copies are held to 1 through
// kMaxCopies, and pages to 1 through pageCount with `to` never below `from`. With 5 pages, from 0
// and to 9 become 1 and 5 and are set as all pages; from 4 and to 2 become 4 and 4. With pageCount
// zero the range still comes out as page 1 to 1, set as a page range.
void ApplyPrintChoice(const PrintChoice& choice, int pageCount, QPrinter& printer) {
    if (choice.printer.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(choice.printer);
    }
    // After the printer: choosing one resets its copies.
    printer.setCopyCount(std::clamp(choice.copies, 1, TPrintPanel::kMaxCopies));
    printer.setCollateCopies(true);
    const int from = std::clamp(choice.from, 1, std::max(pageCount, 1));
    const int to = std::clamp(choice.to, from, std::max(pageCount, 1));
    if (from == 1 && to == pageCount) {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(1, pageCount);
    } else {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
}

// Returns the plain name when no such file exists in the folder, else the first of the numbered
// names (2), (3) and so on that QFileInfo::exists does not find.
QString FreePdfName(const QString& folder) {
    const QDir dir(folder);
    QString name = dir.filePath(QStringLiteral("Протокол.pdf"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("Протокол (%1).pdf").arg(n));
    return name;
}

TPrintPanel::TPrintPanel(QWidget* window, const QStringList& printers, const QString& preferred,
                         int pageCount, const QString& pdfFile)
    : QWidget(window), printers_(printers), pageCount_(std::max(pageCount, 1)) {
    // The widget itself is the shade. The object-name selector keeps the rule off the children,
    // and WA_StyledBackground lets a plain QWidget paint its style-sheet background.
    setObjectName(QStringLiteral("PrintShade"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PrintShade { background: rgba(0, 0, 0, 110); }"));
    from_ = 1;
    to_ = pageCount_;
    const double s = Scale(window);

    auto* frame = new QFrame(this);
    // The on-screen keyboard leaves its buttons clear.
    TFKeyBoard::ServePanel(frame);
    panel_ = frame;
    frame->setObjectName(QStringLiteral("PrintPanel"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(3);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kPanel);
    frame->setPalette(pal);

    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(Px(20, s), Px(14, s), Px(20, s), Px(14, s));
    column->setSpacing(Px(10, s));
    column->addWidget(Label(frame, "PrintTitle", QStringLiteral("Печать"), s, 30));

    column->addWidget(Label(frame, "PrintPrinterCaption", QStringLiteral("Принтер"), s, 22));
    if (printers_.isEmpty()) {
        QLabel* none = Label(frame, "PrintNoPrinter",
                             QStringLiteral("Принтер не установлен: протокол можно записать "
                                            "в файл PDF."),
                             s, 20, kWarning);
        none->setWordWrap(true);
        column->addWidget(none);
    }
    // The printers and the file, two to a row; a long list scrolls.
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("PrintChoices"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(true);
    inner->setPalette(pal);
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(Px(8, s));
    // Index count, one past the last printer, is the PDF choice; Choose, Choice and the print
    // button all read chosen_ == printers_.size() as the file.
    const int count = static_cast<int>(printers_.size());
    for (int i = 0; i <= count; ++i) {
        const QString caption = i < count ? printers_[i] : QStringLiteral("В файл PDF");
        const QByteArray name = i < count ? QByteArray("PrintPrinter") + QByteArray::number(i)
                                          : QByteArray("PrintToPdf");
        TMegaButton* b = Button(inner, name.constData(), caption, s, 200, 56);
        b->Radio = true;
        b->setToolTip(caption);
        // Each button captures its own index, so a click selects that choice through Choose.
        b->OnClick = [this, i](TMegaButton*) { Choose(i); };
        // Two columns: index i goes to row i / 2, column i % 2.
        grid->addWidget(b, i / 2, i % 2);
        choices_.push_back(b);
    }
    scroll->setWidget(inner);
    // At most three rows are shown. With 3 printers there are 4 buttons and (3 + 2) / 2 = 2 rows;
    // from 5 printers on the height stays at 3 rows and the rest scrolls.
    const int rows = std::min((count + 2) / 2, 3);
    scroll->setFixedHeight(rows * Px(56, s) + (rows - 1) * Px(8, s) + 2);
    column->addWidget(scroll);

    file_ = new QLineEdit(pdfFile, frame);
    file_->setObjectName(QStringLiteral("PrintFile"));
    QFont f = file_->font();
    f.setPixelSize(Px(20, s));
    file_->setFont(f);
    file_->setMinimumHeight(Px(52, s));
    column->addWidget(file_);

    // Builds one row of minus, number and plus. value and high point at members or a static and
    // are read at every click, so a bound that changes later, as to_ does for the first page, is
    // honoured. The lambda captures the constructor's locals by reference and is called only
    // within the constructor.
    auto stepper = [&](const char* caption, const char* shown, int* value, int low,
                       const int* high) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Px(8, s));
        QLabel* title = Label(frame, "", QString::fromUtf8(caption), s, 22);
        title->setMinimumWidth(Px(150, s));
        row->addWidget(title);
        const QByteArray base(shown);
        TMegaButton* minus =
            Button(frame, (base + "Minus").constData(), QStringLiteral("−"), s, 80, 56);
        QLabel* number = Label(frame, shown, {}, s, 26);
        number->setAlignment(Qt::AlignCenter);
        number->setMinimumWidth(Px(80, s));
        TMegaButton* plus =
            Button(frame, (base + "Plus").constData(), QStringLiteral("+"), s, 80, 56);
        minus->OnClick = [this, value, low, high](TMegaButton*) { Step(*value, -1, low, *high); };
        plus->OnClick = [this, value, low, high](TMegaButton*) { Step(*value, +1, low, *high); };
        row->addWidget(minus);
        row->addWidget(number);
        row->addWidget(plus);
        row->addStretch(1);
        column->addLayout(row);
        return number;
    };
    // Static, so the pointer kept by the copies buttons stays valid after the constructor returns.
    static constexpr int kCopiesHigh = kMaxCopies;
    copiesShown_ = stepper("Копии", "PrintCopies", &copies_, 1, &kCopiesHigh);
    // With a single page no page-range rows are built; ShowNumbers writes fromShown_ and toShown_
    // only when they are not null.
    if (pageCount_ > 1) {
        // The first page is capped by to_ as it stands at each click, the last page by pageCount_.
        fromShown_ = stepper("Страницы с", "PrintFrom", &from_, 1, &to_);
        toShown_ = stepper("по", "PrintTo", &to_, 1, &pageCount_);
    }

    auto* answers = new QHBoxLayout;
    answers->addStretch(1);
    TMegaButton* ok = Button(frame, "PrintOk", QStringLiteral("ПЕЧАТЬ"), s, 200, 64);
    TMegaButton* cancel = Button(frame, "PrintCancel", QStringLiteral("ОТМЕНА"), s, 200, 64);
    ok->OnClick = [this](TMegaButton*) {
        // A file needs a name: the panel stays, the field turns pink.
        const bool noName =
            chosen_ == static_cast<int>(printers_.size()) && file_->text().trimmed().isEmpty();
        // Checked on each press. The field turns pink while the file is chosen and its name is
        // blank, and white otherwise. answer_ is set only in the second case, so Run keeps waiting
        // in the first.
        QPalette p = file_->palette();
        p.setColor(QPalette::Base, noName ? QColor(255, 192, 203) : QColor(Qt::white));
        file_->setPalette(p);
        if (!noName) answer_ = 1;
    };
    cancel->OnClick = [this](TMegaButton*) { answer_ = 0; };
    // ENTER in the file name prints, as ПЕЧАТЬ does.
    connect(file_, &QLineEdit::returnPressed, ok, [ok] { ok->OnClick(ok); });
    answers->addWidget(ok);
    answers->addSpacing(Px(30, s));
    answers->addWidget(cancel);
    answers->addStretch(1);
    column->addLayout(answers);

    // A preferred printer that is not in the list gives -1 and falls back to index 0, which is the
    // PDF choice when there are no printers. Choose needs file_ and choices_ already built.
    const int first = static_cast<int>(printers_.indexOf(preferred));
    Choose(first >= 0 ? first : 0);
    ShowNumbers();
    // Resizes of the window reach eventFilter, which refits the shade and panel.
    window->installEventFilter(this);
    // Hidden until Run shows it.
    hide();
}

void TPrintPanel::Choose(int index) {
    // Clamped to 0 through printers_.size(), so an index out of range lands on the first printer
    // or on the PDF choice. Only the chosen button is shown down, and the file field is enabled
    // only for the PDF choice.
    chosen_ = std::clamp(index, 0, static_cast<int>(printers_.size()));
    for (size_t i = 0; i < choices_.size(); ++i)
        choices_[i]->SetDown(static_cast<int>(i) == chosen_);
    file_->setEnabled(chosen_ == static_cast<int>(printers_.size()));
}

void TPrintPanel::Step(int& value, int delta, int low, int high) {
    // max(low, high) keeps the range non-empty if high is below low. Stepping the last page down
    // can leave it below the first; the next line pulls the first page down with it, so "from 3 to
    // 3" stepped down at "по" gives 2 and 2.
    value = std::clamp(value + delta, low, std::max(low, high));
    // "с" never passes "по".
    from_ = std::min(from_, to_);
    ShowNumbers();
}

void TPrintPanel::ShowNumbers() {
    copiesShown_->setText(QString::number(copies_));
    if (fromShown_ != nullptr) fromShown_->setText(QString::number(from_));
    if (toShown_ != nullptr) toShown_->setText(QString::number(to_));
}

// An empty printer name marks the PDF choice for ApplyPrintChoice. The trimmed file name is copied
// whichever was chosen.
PrintChoice TPrintPanel::Choice() const {
    PrintChoice c;
    if (chosen_ < static_cast<int>(printers_.size())) c.printer = printers_[chosen_];
    c.pdfFile = file_->text().trimmed();
    c.copies = copies_;
    c.from = from_;
    c.to = to_;
    return c;
}

void TPrintPanel::Fit() {
    QWidget* window = parentWidget();
    // The shade covers the whole window. The panel is centred, at most 900 scaled pixels wide and
    // its preferred height, and never closer than 10 pixels to the window's edges.
    setGeometry(window->rect());
    const double s = Scale(window);
    const int w = std::min(Px(900, s), window->width() - 20);
    const int h = std::min(panel_->sizeHint().height(), window->height() - 20);
    panel_->setGeometry((window->width() - w) / 2, (window->height() - h) / 2, w, h);
}

bool TPrintPanel::eventFilter(QObject* watched, QEvent* event) {
    // Returns the base result, so the resize still reaches the window itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) Fit();
    return QWidget::eventFilter(watched, event);
}

std::optional<PrintChoice> TPrintPanel::Run() {
    // answer_ goes back to -1, meaning no answer, for each run; the print button sets 1 and cancel
    // sets 0.
    answer_ = -1;
    Fit();
    show();
    raise();
    // A local loop, not a modal one: the keyboard window must stay usable.
    QPointer<TPrintPanel> alive(this);
    // Waits for events and handles them until an answer comes or the panel is hidden. alive is
    // tested first, so no member is read once the panel has been destroyed.
    QEventLoop loop;
    while (alive != nullptr && answer_ < 0 && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // Destroyed while waiting: nothing of this object is touched again.
    if (alive == nullptr) return std::nullopt;
    hide();
    // A panel hidden by other means leaves answer_ at -1, which counts as cancel.
    if (answer_ != 1) return std::nullopt;
    return Choice();
}
