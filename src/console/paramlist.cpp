#include "console/paramlist.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

#include "console/geometry.h"
#include "controls/symbolfont.h"

namespace console {

ParamList::ParamList(std::vector<std::string>& lines, QWidget* parent)
    : QTableWidget(0, 2, parent), lines_(lines) {
    setHorizontalHeaderLabels({QString::fromUtf8("Параметр"), QString::fromUtf8("Значение")});
    // The columns are shared out by FitColumns, across the whole width.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(40);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->setVisible(false);
    // Long captions wrap in a narrow column; a row keeps a finger's height.
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->setMinimumSectionSize(30);
    verticalHeader()->setDefaultSectionSize(30);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    connect(this, &QTableWidget::itemChanged, this, &ParamList::ItemChanged);
}

void ParamList::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    // A grown font widens the values and heightens the wrapped captions now.
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setMinimumSectionSize(std::max(30, fontMetrics().height() + 10));
        FitColumns();
        resizeRowsToContents();
    }
}

namespace {

// Qt's cell margins and the grid line.
constexpr int kCellMargin = 8;

// The least width that shows the text in at most two lines.
int TwoLineWidth(const QFontMetrics& fm, const QString& text) {
    const int whole = fm.horizontalAdvance(text);
    auto fits = [&](int w) {
        const QRect need = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, text);
        return need.width() <= w && need.height() <= 2 * fm.lineSpacing();
    };
    int lo = 1;
    int hi = std::max(1, whole);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (fits(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return hi;
}

}  // namespace

void ParamList::FitColumns() {
    if (fitting_) {
        refit_ = true;
        return;
    }
    fitting_ = true;
    // New widths may show or hide the vertical scroll bar, which changes the
    // room: fitted again, a few times at most.
    for (int pass = 0; pass < 3; ++pass) {
        refit_ = false;
        FitColumnsOnce();
        if (!refit_) break;
    }
    fitting_ = false;
}

void ParamList::FitColumnsOnce() {
    const int room = viewport()->width();
    if (room <= 0) return;
    const QFontMetrics fm(font());
    const QFontMetrics head(horizontalHeader()->font());
    auto title = [&](int c) {
        const QTableWidgetItem* h = horizontalHeaderItem(c);
        return h != nullptr ? head.horizontalAdvance(h->text()) + 2 * kCellMargin : 0;
    };
    int captions = title(0);
    int values = title(1);
    int valuesWrapped = title(1);  // each value's longest word
    for (int r = 0; r < rowCount(); ++r) {
        if (const QTableWidgetItem* c = item(r, 0))
            captions = std::max(captions, TwoLineWidth(fm, c->text()) + kCellMargin);
        if (const QTableWidgetItem* v = item(r, 1)) {
            values = std::max(values, fm.horizontalAdvance(v->text()) + kCellMargin);
            const QRect word = fm.boundingRect(QRect(0, 0, 1, 100000), Qt::TextWordWrap, v->text());
            valuesWrapped = std::max(valuesWrapped, word.width() + kCellMargin);
        }
    }
    // No column narrower than the header allows.
    const int least = horizontalHeader()->minimumSectionSize();
    values = std::max(values, least);
    valuesWrapped = std::max(valuesWrapped, least);
    // Where both fit the captions take what the values leave; short of room
    // the captions keep their two lines and the values wrap, as far as the
    // values' longest words allow.
    const int caption =
        std::max(least, captions + values <= room
                            ? room - values
                            : std::max(std::min(captions, room - valuesWrapped), room / 3));
    if (columnWidth(0) != caption) setColumnWidth(0, caption);
    if (columnWidth(1) != room - caption) setColumnWidth(1, room - caption);
    // Both columns in sight: nothing is left scrolled aside.
    horizontalScrollBar()->setValue(0);
}

void ParamList::updateGeometries() {
    QTableWidget::updateGeometries();
    FitColumns();
}

QSize ParamList::sizeHint() const {
    QSize size = QTableWidget::sizeHint();
    if (sizeAdjustPolicy() != AdjustToContents) return size;
    // The base counts a scroll bar that is not shown (its container is
    // hidden, not the bar).
    const QScrollBar* bar = horizontalScrollBar();
    const int hbar = bar->isVisible() ? bar->height() : 0;
    size.setHeight(2 * frameWidth() + horizontalHeader()->height() + verticalHeader()->length() +
                   hbar);
    return size;
}

QSize ParamList::minimumSizeHint() const {
    QSize least = QTableWidget::minimumSizeHint();
    if (sizeAdjustPolicy() == AdjustToContents)
        least.setHeight(std::min(least.height(), sizeHint().height()));
    return least;
}

void ParamList::Reload() {
    reloading_ = true;
    setRowCount(static_cast<int>(lines_.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const ListLine line = SplitListLine(lines_[static_cast<size_t>(r)]);
        // Items are updated in place: a reload may run inside an edit's signal.
        if (item(r, 0) == nullptr) {
            auto* caption = new QTableWidgetItem;
            caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(r, 0, caption);
            setItem(r, 1, new QTableWidgetItem);
        }
        // Captions are kept byte for byte; the symbol-font letters show as Greek.
        item(r, 0)->setText(draw::SymbolText(line.caption));
        item(r, 1)->setText(QString::fromStdString(line.value));
    }
    SetEditingColour(editing_);
    reloading_ = false;
    FitColumns();
}

void ParamList::SetEditingColour(bool editing) {
    editing_ = editing;
    const QColor colour = editing ? QColor(224, 254, 214) : QColor(Qt::white);
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
}

std::string ParamList::ValueAt(int row) const {
    const QTableWidgetItem* it = item(row, 1);
    return it != nullptr ? it->text().toStdString() : std::string();
}

void ParamList::ItemChanged(QTableWidgetItem* item) {
    if (reloading_ || item->column() != 1) return;
    editText_ = item->text().toStdString();
    editRow_ = item->row();
    // The handler may reload the list, which deletes this item.
    if (OnEdit) OnEdit(editRow_, editText_);
}

}  // namespace console
