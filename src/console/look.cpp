/*
 * Factories that create and dress buttons, panels, labels and readouts in the station's colours
 * and touch sizes. FitControls rescales everything under a root window from the sizes each widget
 * was built with. Those base values are stored as widget properties on the first refit, so later
 * refits never compound. Picture loads images from resources compiled into the library,
 * registering them on first use. TapIntoField watches a field's focus events to run an action on a
 * finger tap.
 */
#include "console/look.h"

#include <QFocusEvent>
#include <QFrame>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "controls/cgrafic.h"
#include "controls/megabutton.h"
#include "controls/megadatchik.h"

// The pictures are compiled into this static library: registered on first use.
static void InitAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace console {
namespace {

const QColor kPanelColour(46, 62, 84);

}  // namespace

TMegaButton* MakeButton(QWidget* parent, const char* name, const char* caption, ButtonKind kind,
                        int w, int h) {
    // The kind sets only the button flags: Toggle sets DownOk, Radio sets Radio, and Push leaves
    // both false. The tooltip repeats the caption.
    auto* b = new TMegaButton(parent);
    b->setObjectName(name);
    b->Caption = caption;
    b->Font = draw::Font::FromPoints("DejaVu Sans", 12);
    b->Font.bold = true;
    ApplyStationLook(*b);
    b->DownOk = kind == ButtonKind::Toggle;
    b->Radio = kind == ButtonKind::Radio;
    b->setMinimumSize(w, h);
    b->setToolTip(QString::fromUtf8(caption));
    return b;
}

TMegaButton* MakeSmallButton(QWidget* parent, const char* name, const char* caption,
                             ButtonKind kind) {
    // The font, corners and border set by MakeButton are overridden afterwards. The maximum height
    // of 40 leaves only 2 pixels above the 38 minimum.
    TMegaButton* b = MakeButton(parent, name, caption, kind, 46, 38);
    b->Font = draw::Font::FromPoints("DejaVu Sans", 10);
    b->Font.bold = true;
    b->RoundX = 10;
    b->RoundY = 10;
    b->BorderWidth = 2;
    b->setMaximumHeight(40);
    return b;
}

void StylePanel(QFrame* p, const char* name) {
    p->setObjectName(name);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, kPanelColour);
    pal.setColor(QPalette::WindowText, Qt::white);
    p->setPalette(pal);
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* p = new QFrame(parent);
    StylePanel(p, name);
    return p;
}

// Unlike the bare panel, this one gets a vertical layout holding the title label, and the caller
// adds content below it.
void StyleFloatingPanel(QFrame* p, const char* name, const char* title, int w, int h) {
    StylePanel(p, name);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(3);
    p->resize(w, h);
    auto* layout = new QVBoxLayout(p);
    layout->addWidget(MakeLabel(p, "", title, 20));
    p->hide();
}

QFrame* MakeFloatingPanel(QWidget* parent, const char* name, const char* title, int w, int h) {
    auto* p = new QFrame(parent);
    StyleFloatingPanel(p, name, title, w, h);
    return p;
}

TMegaDatchik* MakeReadout(QWidget* parent, const char* name, int rows) {
    auto* d = new TMegaDatchik(parent);
    d->setObjectName(name);
    d->AddTablo(rows);
    // Height grows 41 pixels per row after the first: 1 row needs 52, 3 rows need 134.
    d->setMinimumHeight(41 * (rows - 1) + 52);
    return d;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& text, int pixelSize) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    // An empty name leaves the label without an object name.
    if (*name != '\0') l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

void SetButtonDown(TMegaButton* button, bool down) {
    if (button != nullptr) button->SetDown(down);
}

void SetButtonEnabled(TMegaButton* button, bool enabled) {
    if (button != nullptr) button->SetEnable(enabled);
}

QImage Picture(const char* name) {
    // The static local runs InitAssets exactly once, on the first Picture call, and C++ makes that
    // initialisation thread-safe.
    static const bool registered = (InitAssets(), true);
    (void)registered;
    // Decoded by Qt's JPEG reader (libjpeg).
    return QImage(QStringLiteral(":/assets/") + QString::fromLatin1(name));
}

// Has no layout, so the caller must install one.
void StyleBarePanel(QFrame* p, const char* name, int w, int h) {
    StylePanel(p, name);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(3);
    p->resize(w, h);
    p->hide();
}

QFrame* MakeBarePanel(QWidget* parent, const char* name, int w, int h) {
    auto* p = new QFrame(parent);
    StyleBarePanel(p, name, w, h);
    return p;
}

void TouchFont(QWidget* w, int pixels) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    w->setFont(f);
}

QString Qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

namespace {

int Scaled(int base, double scale) {
    // Rounds half away from zero, so 30 at scale 1.25 gives 38.
    return static_cast<int>(std::lround(base * scale));
}

// A size bound grown by scale; 0 and "no bound" stay as they are.
int ScaledBound(int base, double scale) {
    // Scales only real bounds. 0 and QWIDGETSIZE_MAX stay as they are, and a scaled bound is
    // capped at QWIDGETSIZE_MAX.
    return base <= 0 || base >= QWIDGETSIZE_MAX ? base
                                                : std::min(QWIDGETSIZE_MAX, Scaled(base, scale));
}

// The value a widget was built with, kept on its first refit.
template <class T>
T Base(QWidget* w, const char* key, const T& now) {
    // The first call stores the current value under `key`, and later calls return that stored
    // value. A minimum width of 100 therefore becomes 150 at scale 1.5, then 120 at 1.2, not 180.
    const QVariant kept = w->property(key);
    if (kept.isValid()) return kept.value<T>();
    w->setProperty(key, QVariant::fromValue(now));
    return now;
}

// Scroll bars of one thickness; one style per thickness, kept by the window.
class FingerBars final : public QProxyStyle {
public:
    explicit FingerBars(int extent) : extent_(extent) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        return metric == PM_ScrollBarExtent ? extent_
                                            : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int extent_;
};

QStyle* FingerBarStyle(QWidget* root, int extent) {
    // There is one style per thickness, kept as a direct child of root and found again by name.
    // Each distinct thickness ever asked for stays alive with the root.
    const QString name = QStringLiteral("look.bars%1").arg(extent);
    if (auto* kept = root->findChild<QStyle*>(name, Qt::FindDirectChildrenOnly)) return kept;
    auto* style = new FingerBars(extent);
    style->setObjectName(name);
    style->setParent(root);
    return style;
}

bool InsideReadout(const QWidget* w) {
    for (const QWidget* at = w->parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (qobject_cast<const TMegaDatchik*>(at) != nullptr) return true;
    }
    return false;
}

}  // namespace

int FingerBar(double scale) {
    return Scaled(30, scale);
}

void FitControls(QWidget* root, double scale) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QStyle* bars = FingerBarStyle(root, FingerBar(scale));
    for (QWidget* w : widgets) {
        // Scroll bars only get the thickness style; the rest of the refit is skipped for them.
        if (auto* bar = qobject_cast<QScrollBar*>(w); bar != nullptr && bar->style() != bars) {
            bar->setStyle(bars);
            continue;
        }
        // Other windows (the keyboard) size themselves; a readout lays out its rows.
        if (w != root && (w->isWindow() || InsideReadout(w))) continue;
        if (w != root) {
            const QSize min = Base(w, "look.min", w->minimumSize());
            const QSize max = Base(w, "look.max", w->maximumSize());
            w->setMinimumSize(ScaledBound(min.width(), scale), ScaledBound(min.height(), scale));
            w->setMaximumSize(ScaledBound(max.width(), scale), ScaledBound(max.height(), scale));
            // A floating panel is a frame with its own layout whose parent has a layout that does
            // not contain it. Such panels are resized from their base size, and their position is
            // left alone.
            const bool floating = w->parentWidget() != nullptr &&
                                  w->parentWidget()->layout() != nullptr &&
                                  w->parentWidget()->layout()->indexOf(w) < 0 &&
                                  qobject_cast<QFrame*>(w) != nullptr && w->layout() != nullptr;
            if (floating) {
                const QSize size = Base(w, "look.size", w->size());
                w->resize(Scaled(size.width(), scale), Scaled(size.height(), scale));
            }
        }
        // Fonts are scaled only on the root and on widgets with an explicitly set font, since the
        // rest inherit. A pixel-sized font stays in pixels; otherwise the point size is scaled.
        if (w == root || w->testAttribute(Qt::WA_SetFont)) {
            QFont f = w->font();
            if (f.pixelSize() > 0)
                f.setPixelSize(Scaled(Base(w, "look.px", f.pixelSize()), scale));
            else
                f.setPointSizeF(Base(w, "look.pt", f.pointSizeF()) * scale);
            w->setFont(f);
        }
        if (auto* b = qobject_cast<TMegaButton*>(w)) {
            // The drawn font height is scaled from its base. The minimum width, already rescaled
            // above, is then only ever raised to fit the caption.
            b->Font.height = Scaled(Base(w, "look.font", b->Font.height), scale);
            const int need = b->CaptionWidthNeeded();
            if (b->minimumWidth() < need) b->setMinimumWidth(need);
            b->Draw();
        }
        // Readouts and plots rescale their own contents.
        if (auto* d = qobject_cast<TMegaDatchik*>(w)) d->SetScale(scale);
        if (auto* g = qobject_cast<CGrafic*>(w)) g->SetScale(scale);
    }
}

TapIntoField::TapIntoField(QWidget* field, std::function<void()> action)
    : QObject(field), action_(std::move(action)) {
    field->installEventFilter(this);
}

bool TapIntoField::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        action_();
    // Returning false lets the field still receive the focus event. Focus gained for any reason
    // other than the mouse is ignored.
    return false;
}

}  // namespace console
