/*
 * An on-screen keyboard in a tool window that takes neither focus nor activation. Each key is a
 * TMegaButton whose object name names its key, "K_" and a key code for character keys or "C_" and
 * a letter for the rest. KEYBORD_KEY reads that name back, builds the stroke through the keys
 * helpers and sends press and release events to the control Receiver picks. Shift, Ctrl, Alt and
 * Caps Lock are toggles, and after any character key Shift, Ctrl and Alt are let go. Spot keeps
 * the window clear of the edited control and a served panel's buttons, moving a floating panel
 * when needed; KeepClear repeats this on focus changes and, through Watch, on list row changes.
 */
#include "tfkeyboard.h"

#include "megabutton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStackedWidget>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackground(46, 62, 84);
const QColor kInk(10, 20, 40);

// Main block: 15 units of 49 pixels a row; the cursor block of three
// 52-pixel columns beside it; the close and drag column right of 910.
constexpr int kUnit = 49;
// Every main row is 15 units and ends at 5 + 15 × 49 − 4 = 736, short of the cursor block at 750.
constexpr int kMainLeft = 5;
constexpr int kCursorLeft = 750;
// Three columns end at 750 + 3 × 52 = 906, before the close and drag column at 914.
constexpr int kCursorPitch = 52;
constexpr int kKeyHeight = 45;

int RowTop(int row) {
    // Multiplied before the integer division so the fraction is kept: rows start at 3, 50, 98, 146
    // and 194, and each key is 45 high.
    return 3 + row * 239 / 5;
}

QRect MainKey(int row, double u, double w) {
    // u and w are in units. Each edge is rounded on its own and the right one is moved in by 4
    // pixels, which makes the gap between neighbours. Backspace at u 13, w 2 runs from 5 + 637 =
    // 642 to 5 + 735 − 4 = 736, 94 pixels wide.
    const int x = kMainLeft + static_cast<int>(std::lround(u * kUnit));
    const int right = kMainLeft + static_cast<int>(std::lround((u + w) * kUnit)) - 4;
    return {x, RowTop(row), right - x, kKeyHeight};
}

QRect CursorKey(int row, int column) {
    // Column c starts at 750 + 52c and is 48 wide, leaving the same 4-pixel gap.
    return {kCursorLeft + column * kCursorPitch, RowTop(row), kCursorPitch - 4, kKeyHeight};
}

// KEYBORD_KEY reads the digits back with toInt, so the padded "K_065" still yields 65.
QString CharacterKeyName(int vk) {
    // Letters carry three digits ("K_065"), the other keys their plain code.
    if (vk >= 65 && vk <= 90) return QStringLiteral("K_%1").arg(vk, 3, 10, QChar(u'0'));
    return QStringLiteral("K_%1").arg(vk);
}

// Pictures are drawn without smoothing: the button treats white as
// transparent, and grey edge pixels would show as a halo.
QImage Blank(int w, int h) {
    // RGB32 has no alpha, so white is the only way to mark transparent pixels.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

// An arrow pointing right, turned by `degrees` about its centre.
QImage Arrow(int degrees, int length) {
    // 0 degrees points right; as y grows downward, 90 points down, 180 left and -90 up. The shaft
    // is 6 pixels thick along the middle, and the head fills the right half.
    const int size = length;
    QImage picture = Blank(size, size);
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const double c = size / 2.0;
    // Composed so the turn happens about the picture's centre rather than its corner.
    QTransform turn;
    turn.translate(c, c).rotate(degrees).translate(-c, -c);
    const int head = size / 2;
    const QPolygon shape({{2, size / 2 - 3},
                          {size - head, size / 2 - 3},
                          {size - head, 3},
                          {size - 2, size / 2},
                          {size - head, size - 3},
                          {size - head, size / 2 + 3},
                          {2, size / 2 + 3}});
    p.drawPolygon(turn.map(shape));
    return picture;
}

QImage Backspace() {
    QImage picture = Blank(44, 24);
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygon({{1, 12}, {13, 1}, {13, 9}, {42, 9}, {42, 15}, {13, 15}, {13, 23}}));
    return picture;
}

QImage Cross() {
    QImage picture = Blank(40, 40);
    QPainter p(&picture);
    p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(6, 6, 33, 33);
    p.drawLine(6, 33, 33, 6);
    return picture;
}

// Four arrows from the centre: the drag handle.
QImage FourWays() {
    QImage picture = Blank(44, 44);
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(19, 8, 6, 28);
    p.drawRect(8, 19, 28, 6);
    p.drawPolygon(QPolygon({{22, 0}, {31, 10}, {13, 10}}));
    p.drawPolygon(QPolygon({{22, 43}, {31, 33}, {13, 33}}));
    p.drawPolygon(QPolygon({{0, 22}, {10, 13}, {10, 31}}));
    p.drawPolygon(QPolygon({{43, 22}, {33, 13}, {33, 31}}));
    return picture;
}

// Centres the picture in the button's current size, so the geometry must already be set, as
// AddButton does.
void SetPicture(TMegaButton* b, const QImage& picture) {
    b->Image.Add(picture);
    b->ImageIndex = 0;
    b->bLeft = (b->width() - picture.width()) / 2;
    b->bTop = (b->height() - picture.height()) / 2;
}

}  // namespace

TFKeyBoard::TFKeyBoard(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("TFKeyBoard"));
    // Together with the window flags, this keeps a click on a key from taking activation or focus
    // from the edited control.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    resize(kWidth, kHeight);
    BuildKeys();
    // Sets layout_ from the layout button and writes every caption; it needs all keys built.
    ENGRUSClick(engRus_);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Where the activation goes back to should a key press take it.
        if (now != nullptr && now->window() != this) previous_ = now->window();
        // While hidden nothing is watched or moved; ShowKeyboard places the window and watches the
        // focused list when it shows.
        if (!isVisible()) return;
        Watch(now);
        KeepClear();
    });
}

TMegaButton* TFKeyBoard::AddButton(const QString& name, const QString& caption, const QRect& box,
                                   bool toggle) {
    auto* b = new TMegaButton(this);
    b->setObjectName(name);
    // No key takes focus, so a click leaves focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(box);
    b->Caption = caption.toStdString();
    b->Font = draw::Font::FromPoints("DejaVu Sans", 10);
    b->Font.bold = true;
    ApplyStationLook(*b);
    // Smaller keys, smaller corners and ring.
    b->RoundX = 12;
    b->RoundY = 12;
    b->BorderWidth = 2;
    b->DownOk = toggle;
    return b;
}

void TFKeyBoard::BuildKeys() {
    auto character = [this](int vk, const QRect& box) {
        // Caption left empty: UpdateCaptions fills it from the code, layout, Shift and Caps Lock,
        // using the pair kept here.
        TMegaButton* b = AddButton(CharacterKeyName(vk), {}, box, false);
        b->Font.SetSize(14);
        b->OnClick = [this](TMegaButton* sender) { KEYBORD_KEY(sender); };
        characterKeys_.emplace_back(vk, b);
    };
    // Places consecutive keys one unit wide, starting at unit u.
    auto row = [&](int r, double u, std::initializer_list<int> codes) {
        for (int vk : codes) {
            character(vk, MainKey(r, u, 1));
            u += 1;
        }
    };
    auto control = [this](char letter, const QRect& box) {
        // The letter must be one FindControlKey knows; its caption labels the key, and only L, S,
        // C and A become toggles.
        const keys::ControlKey k = *keys::FindControlKey(letter);
        const bool toggle = letter == 'L' || letter == 'S' || letter == 'C' || letter == 'A';
        TMegaButton* b =
            AddButton(QStringLiteral("C_") + QChar::fromLatin1(letter),
                      QString::fromLatin1(k.caption.data(), k.caption.size()), box, toggle);
        b->OnClick = [this](TMegaButton* sender) { KEYBORD_KEY(sender); };
        return b;
    };

    // Each row adds up to 15 units: row 1 is 1.5 + 12 + 1.5, row 2 is 1.75 + 11 + 2.25, row 3 is
    // 2.25 + 10 + 2.75.
    row(0, 0, {192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187});
    SetPicture(control('B', MainKey(0, 13, 2)), Backspace());
    control('T', MainKey(1, 0, 1.5));
    row(1, 1.5, {81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221});
    character(220, MainKey(1, 13.5, 1.5));
    caps_ = control('L', MainKey(2, 0, 1.75));
    row(2, 1.75, {65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222});
    control('E', MainKey(2, 12.75, 2.25));
    shift_ = control('S', MainKey(3, 0, 2.25));
    row(3, 2.25, {90, 88, 67, 86, 66, 78, 77, 188, 190, 191});
    // Named without "C_", so KEYBORD_KEY ignores it; its own handler switches layouts.
    engRus_ = AddButton(QStringLiteral("ENGRUS"), {}, MainKey(3, 12.25, 2.75), true);
    engRus_->Font.SetSize(14);
    engRus_->OnClick = [this](TMegaButton* sender) { ENGRUSClick(sender); };
    ctrl_ = control('C', MainKey(4, 0, 2));
    alt_ = control('A', MainKey(4, 2, 2));
    character(32, MainKey(4, 4, 11));

    // Six text keys fill cursor rows 0 and 1. Row 2 stays empty, and the arrows sit in rows 3 and
    // 4 with the up arrow over the middle one.
    const char cursorBlock[2][3] = {{'I', 'H', 'P'}, {'D', 'N', 'G'}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            control(cursorBlock[r][c], CursorKey(r, c))->Font.SetSize(9);
    }
    SetPicture(control('U', CursorKey(3, 1)), Arrow(-90, 30));
    SetPicture(control('F', CursorKey(4, 0)), Arrow(180, 30));
    SetPicture(control('W', CursorKey(4, 1)), Arrow(90, 30));
    SetPicture(control('R', CursorKey(4, 2)), Arrow(0, 30));

    // Close and drag keys share the right column, each 116 high with 4 between; ShowKeyboard hides
    // both in modes 2 and 3.
    close_ = AddButton(QStringLiteral("MegaButton6"), {}, {914, 3, 74, 116}, false);
    close_->setToolTip(QStringLiteral("Закрыть клавиатуру"));
    SetPicture(close_, Cross());
    close_->OnClick = [this](TMegaButton*) { hide(); };
    move_ = AddButton(QStringLiteral("Move2"), {}, {914, 123, 74, 116}, false);
    move_->setToolTip(QStringLiteral("Переместить клавиатуру"));
    SetPicture(move_, FourWays());
    // Its mouse events also pass through eventFilter, which drags the window.
    move_->installEventFilter(this);
}

void TFKeyBoard::SetTarget(QWidget* window) {
    target_ = window;
    if (window == nullptr) return;
    // Centres the keyboard on the frame of the target's top-level window.
    const QRect frame = window->window()->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void TFKeyBoard::ShowKeyboard(int mode) {
    // Mode 0 hides. Any other mode shows the keyboard, but one already shown is left as it is,
    // size included. Modes 2 and 3 drop the close and drag keys, and mode 3 uses the narrow width.
    if (mode == 0) {
        hide();
        return;
    }
    if (isVisible()) return;
    const bool bare = mode == 2 || mode == 3;
    resize(mode == 3 ? kNarrowWidth : kWidth, kHeight);
    close_->setVisible(!bare);
    move_->setVisible(!bare);
    // Recorded before showing, so changeEvent can hand activation back to it.
    if (QWidget* active = QApplication::activeWindow(); active != this) previous_ = active;
    if (target_ != nullptr) {
        // No current position: the spot is chosen afresh, then the focused control is watched if
        // it is a list.
        move(Spot(std::nullopt));
        Watch(target_->window()->focusWidget());
    }
    show();
}

QPoint TFKeyBoard::Place(const QRect& window, const QSize& keyboard, const QRect& edited,
                         const std::optional<QPoint>& current) {
    // Only the edited rectangle is kept clear here, with no panel and no buttons.
    return keys::KeyboardSpot(window, keyboard, {edited, {}, {}}, current);
}

namespace {

// Dynamic property that ServePanel sets and Served reads.
constexpr char kServedPanel[] = "keyboardServes";

bool Served(const QWidget* w) {
    return w != nullptr && w->property(kServedPanel).toBool();
}

QRect OnScreen(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// A panel over a screen, placed by no layout (not a page, not a window).
bool Floating(const QWidget* panel) {
    const QWidget* parent = panel->parentWidget();
    // Windows, parentless widgets and stacked pages are not floating; a child counts as floating
    // only while its parent's layout does not hold it.
    if (panel->isWindow() || parent == nullptr || qobject_cast<const QStackedWidget*>(parent))
        return false;
    return parent->layout() == nullptr || parent->layout()->indexOf(panel) < 0;
}

}  // namespace

void TFKeyBoard::ServePanel(QWidget* panel) {
    panel->setProperty(kServedPanel, true);
}

QWidget* TFKeyBoard::Focused() const {
    // Without a target no control counts. A focused control in a served top-level window comes
    // first; otherwise the target window's own focus widget, which it keeps while another window
    // is active.
    if (target_ == nullptr) return nullptr;
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && focused->window() != this && Served(focused->window()))
        return focused;
    return target_->window()->focusWidget();
}

QWidget* TFKeyBoard::ServedPanel() const {
    QWidget* panel = Focused();
    // Climbs to the nearest served ancestor, stopping at the top-level window; a hidden one counts
    // as none.
    while (panel != nullptr && !Served(panel))
        panel = panel->isWindow() ? nullptr : panel->parentWidget();
    return panel != nullptr && panel->isVisible() ? panel : nullptr;
}

keys::Clearance TFKeyBoard::Clearance() const {
    keys::Clearance clear{EditedRect(), {}, {}};
    const QWidget* panel = ServedPanel();
    if (panel == nullptr) return clear;
    clear.panel = OnScreen(panel);
    // Collects every visible button of either class within the panel's own top-level window, in
    // global coordinates.
    for (const QWidget* b : panel->findChildren<QWidget*>()) {
        if ((qobject_cast<const TMegaButton*>(b) != nullptr ||
             qobject_cast<const QAbstractButton*>(b) != nullptr) &&
            b->isVisible() && b->window() == panel->window())
            clear.buttons.push_back(OnScreen(b));
    }
    return clear;
}

QRect TFKeyBoard::WindowRect() const {
    if (target_ == nullptr) return {};
    const QWidget* window = target_->window();
    return {window->mapToGlobal(QPoint(0, 0)), window->size()};
}

QRect TFKeyBoard::EditedRect() const {
    const QWidget* focused = Focused();
    if (focused == nullptr || !focused->isVisible()) return {};
    QRect r(focused->mapToGlobal(QPoint(0, 0)), focused->size());
    // For a list or table only the current row is kept clear, across the visible width and clipped
    // to the viewport. A cell at y 40, 20 high, in a 300 by 200 viewport gives the band 0, 40,
    // 300, 20. With no current index, or the row out of sight, the band is empty and the whole
    // view stays.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(focused)) {
        const QModelIndex at = view->currentIndex();
        const QWidget* port = view->viewport();
        const QRect cell = at.isValid() ? view->visualRect(at) : QRect();
        // The whole row across the visible part of the list.
        const QRect row =
            QRect(0, cell.y(), port->width(), cell.height()).intersected(port->rect());
        if (!row.isEmpty()) r = QRect(port->mapToGlobal(row.topLeft()), row.size());
    }
    return r;
}

QPoint TFKeyBoard::Spot(const std::optional<QPoint>& current) {
    const QRect area = WindowRect();
    keys::Clearance clear = Clearance();
    QPoint at = keys::KeyboardSpot(area, size(), clear, current);
    const QRect k(at, size());
    bool covers = k.intersects(clear.edited);
    for (const QRect& b : clear.buttons)
        covers = covers || k.intersects(b);
    // No room beside a floating panel: the panel makes it.
    QWidget* panel = ServedPanel();
    // If the spot overlaps the edited control or a button and the served panel floats, the panel
    // moves vertically by the difference between the top PanelTopBesideKeyboard gives and its
    // present top; x stays. The spot is then chosen again with a fresh Clearance, because the
    // panel's buttons have moved.
    if (!covers || panel == nullptr || !Floating(panel)) return at;
    const std::optional<int> top = keys::PanelTopBesideKeyboard(area, height(), clear.panel);
    if (!top) return at;
    panel->move(panel->x(), panel->y() + *top - clear.panel.y());
    return keys::KeyboardSpot(area, size(), Clearance(), current);
}

void TFKeyBoard::KeepClear() {
    if (!isVisible() || target_ == nullptr) return;
    // The present position goes in as current for KeyboardSpot; the window moves only when the
    // result differs.
    const QPoint at = Spot(pos());
    if (at != pos()) move(at);
}

void TFKeyBoard::Watch(QWidget* focused) {
    // Only one list is watched at a time: the last connection is dropped on every call, even when
    // the new widget is no list.
    disconnect(rowWatch_);
    const auto* view = qobject_cast<const QAbstractItemView*>(focused);
    if (view == nullptr || view->selectionModel() == nullptr) return;
    rowWatch_ = connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                        [this] { KeepClear(); });
}

Qt::KeyboardModifiers TFKeyBoard::Modifiers() const {
    Qt::KeyboardModifiers m;
    // Read from the toggle buttons' down states, not from the physical keyboard.
    if (shift_->Down) m |= Qt::ShiftModifier;
    if (ctrl_->Down) m |= Qt::ControlModifier;
    if (alt_->Down) m |= Qt::AltModifier;
    return m;
}

QWidget* TFKeyBoard::Receiver() {
    QWidget* focused = QApplication::focusWidget();
    if (target_ == nullptr) {
        // Without a target, keys go to whatever has focus outside the keyboard, or nowhere.
        return focused != nullptr && focused->window() != this ? focused : nullptr;
    }
    // As a real key would, the keys go to the target window's focused
    // control, whichever window was active.
    // A served window of its own (the extensometer's) keeps its keys.
    if (focused != nullptr && focused->window() != this && Served(focused->window()))
        return focused;
    QWidget* window = target_->window();
    // Activating the target window may move focus. A control focused in that window is used, else
    // the control the window remembers, else the window itself.
    if (!window->isActiveWindow()) window->activateWindow();
    if (focused != nullptr && focused->window() == window) return focused;
    QWidget* remembered = window->focusWidget();
    return remembered != nullptr ? remembered : window;
}

void TFKeyBoard::SendOne(QWidget* to, bool press, int key, Qt::KeyboardModifiers modifiers,
                         const QString& text) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &event);
}

void TFKeyBoard::Send(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // The press may close the panel that owns the control.
    QPointer<QWidget> alive(to);
    SendOne(to, true, key, modifiers, text);
    // The release is skipped when the press destroyed the receiver.
    if (alive != nullptr) SendOne(to, false, key, modifiers, text);
}

void TFKeyBoard::ReleaseModifiers(QWidget* to) {
    QPointer<QWidget> alive(to);
    for (auto [button, key] :
         {std::pair{ctrl_, int(Qt::Key_Control)}, std::pair{alt_, int(Qt::Key_Alt)},
          std::pair{shift_, int(Qt::Key_Shift)}}) {
        // Order Ctrl, Alt, Shift. Each release carries the modifiers still down after it, so the
        // last one carries none.
        if (!button->Down) continue;
        button->SetDown(false);
        if (alive != nullptr) SendOne(alive, false, key, Modifiers());
    }
}

void TFKeyBoard::ToggleModifier(QWidget* to, TMegaButton* button, int key) {
    // Sends a press while the button shows down and a release otherwise, with the modifiers as
    // they now stand.
    if (to != nullptr) SendOne(to, button->Down, key, Modifiers());
}

void TFKeyBoard::KEYBORD_KEY(TMegaButton* sender) {
    if (sender == nullptr) return;
    const QString name = sender->objectName();
    // Picked once, before anything is sent; Receiver may activate the target window, and the
    // QPointer turns null if the control goes away.
    QPointer<QWidget> to = Receiver();

    if (name.startsWith(QLatin1String("K_"))) {
        bool ok = false;
        const int vk = name.mid(2).toInt(&ok);
        // With no stroke for this code and layout, or no receiver, nothing is sent, but the
        // modifiers below are still let go.
        const auto stroke = keys::CharacterStroke(vk, layout_, shift_->Down, caps_->Down);
        if (ok && stroke && to != nullptr) {
            // With Ctrl or Alt a letter or digit is a shortcut of its Latin
            // key in either layout (Ctrl+C copies under "РУС" too), and with
            // Ctrl it types nothing.
            const bool latin = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
            // Example: Ctrl with the C key under the Russian layout sends the key code 'C' with
            // Control and no text.
            const int key = (ctrl_->Down || alt_->Down) && latin ? vk : stroke->key;
            Send(to, key, Modifiers(), ctrl_->Down ? QString() : stroke->text);
        }
        // Shift, Ctrl and Alt act once: they are let go after every character key, and the
        // captions follow the released Shift.
        ReleaseModifiers(to);
        UpdateCaptions();
        return;
    }
    // Any other name must be exactly "C_" and one letter.
    if (!name.startsWith(QLatin1String("C_")) || name.size() != 3) return;

    switch (const char letter = name.at(2).toLatin1()) {
        case 'A':
            ToggleModifier(to, alt_, Qt::Key_Alt);
            break;
        case 'C':
            ToggleModifier(to, ctrl_, Qt::Key_Control);
            break;
        case 'S':
            ToggleModifier(to, shift_, Qt::Key_Shift);
            UpdateCaptions();
            break;
        case 'L':
            // Caps Lock is also sent as a key, while the captions follow the caps_ button's own
            // down state.
            if (to != nullptr) Send(to, Qt::Key_CapsLock, Modifiers(), {});
            UpdateCaptions();
            break;
        default: {
            const auto k = keys::FindControlKey(letter);
            if (!k || to == nullptr) break;
            // Qt reports Shift+Tab as its own key.
            const int key = k->key == Qt::Key_Tab && shift_->Down ? int(Qt::Key_Backtab) : k->key;
            Send(to, key, Modifiers(), QString::fromLatin1(k->text.data(), k->text.size()));
            break;
        }
    }
}

void TFKeyBoard::ENGRUSClick(TMegaButton* /*sender*/) {
    // Shift is let go and its release sent before switching, so the new layout starts unshifted.
    if (shift_->Down) {
        shift_->SetDown(false);
        if (QWidget* to = Receiver()) SendOne(to, false, Qt::Key_Shift, Modifiers());
    }
    // The layout follows the layout button's down state; from the constructor that is its initial
    // state.
    layout_ = engRus_->Down ? keys::Layout::Russian : keys::Layout::English;
    UpdateCaptions();
}

void TFKeyBoard::UpdateCaptions() {
    for (auto [vk, b] : characterKeys_) {
        // Every character key is relabelled and repainted.
        b->Caption = keys::CharacterCaption(vk, layout_, shift_->Down, caps_->Down).toStdString();
        b->Draw();
    }
    engRus_->Caption = layout_ == keys::Layout::Russian ? "РУС" : "ENG";
    engRus_->Draw();
}

// The window asks not to be activated; a platform or window manager that
// activates it anyway gets the activation handed back at once, so the
// edited control keeps its focus.
void TFKeyBoard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || QApplication::activeWindow() != this) return;
    // Activation goes to the target window, or else to the last other window; a visible served
    // window recorded last takes precedence. Nothing is done for a hidden window or the keyboard
    // itself.
    QWidget* back = target_ != nullptr ? target_->window() : previous_.data();
    if (Served(previous_) && previous_->isVisible()) back = previous_;
    if (back != nullptr && back != this && back->isVisible()) back->activateWindow();
}

bool TFKeyBoard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == move_) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(event);
            const QPoint cursor = m->globalPosition().toPoint();
            // A left press stores the cursor and the window position, each move places the window
            // by the cursor's offset from that press, and the left release ends the drag; the base
            // result lets the button still see the events.
            if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
                dragging_ = true;
                dragCursor_ = cursor;
                dragOrigin_ = pos();
            } else if (type == QEvent::MouseMove && dragging_) {
                move(dragOrigin_ + cursor - dragCursor_);
            } else if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
                dragging_ = false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
