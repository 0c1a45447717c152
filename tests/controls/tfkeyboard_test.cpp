/*
 * Checks the on-screen keyboard through its public calls and its buttons. keys::CharacterStroke
 * and keys::CharacterCaption turn a key code, layout, Shift and Caps into text and a Qt key. Most
 * tests build a Station: an active window with a line edit and a table, with the keyboard shown
 * over it. They click buttons found by object name and then check the focused widget's text, focus
 * and activation, captions, show modes and sizes, and drag handling. TFKeyBoard::Place and
 * keys::KeyboardSpot are tested as pure placement functions, and renders of both layouts are saved
 * for a person to inspect.
 */
#include "controls/tfkeyboard.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "controls/keyboard_place.h"
#include "controls/keylayout.h"
#include "controls/megabutton.h"
#include "support/test_output.h"

namespace {

using keys::Layout;

// Appends each code's stroke text in order, for example {81, 87} in English without Shift gives
// "qw". The optional is dereferenced unchecked, so every code passed in must map to a stroke.
QString Row(const std::vector<int>& codes, Layout layout, bool shift) {
    QString text;
    for (int vk : codes)
        text += keys::CharacterStroke(vk, layout, shift, false)->text;
    return text;
}

// Each case is one physical row of keys, left to right, checked in four ways: English and Russian,
// each with and without Shift, all with Caps off.
TEST(KeyLayout, RowsOfBothLayouts) {
    struct Case {
        std::vector<int> codes;
        const char* en;
        const char* enShift;
        const char* ru;
        const char* ruShift;
    };
    const std::vector<Case> cases = {
        {{192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187},
         "`1234567890-=",
         "~!@#$%^&*()_+",
         "ё1234567890-=",
         "Ё!\"№;%:?*()_+"},
        {{81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221, 220},
         "qwertyuiop[]\\",
         "QWERTYUIOP{}|",
         "йцукенгшщзхъ\\",
         "ЙЦУКЕНГШЩЗХЪ/"},
        {{65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222},
         "asdfghjkl;'",
         "ASDFGHJKL:\"",
         "фывапролджэ",
         "ФЫВАПРОЛДЖЭ"},
        {{90, 88, 67, 86, 66, 78, 77, 188, 190, 191},
         "zxcvbnm,./",
         "ZXCVBNM<>?",
         "ячсмитьбю.",
         "ЯЧСМИТЬБЮ,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Row(c.codes, Layout::English, false), QString::fromUtf8(c.en));
        EXPECT_EQ(Row(c.codes, Layout::English, true), QString::fromUtf8(c.enShift));
        EXPECT_EQ(Row(c.codes, Layout::Russian, false), QString::fromUtf8(c.ru));
        EXPECT_EQ(Row(c.codes, Layout::Russian, true), QString::fromUtf8(c.ruShift));
    }
    // Those rows and the space bar are every character key.
    EXPECT_EQ(keys::CharacterKeys().size(), 13u + 13 + 11 + 10 + 1);
}

// Each case gives the expected text and Qt key. For Cyrillic letters the expected key is the
// capital letter's code point whatever the case of the text, so q in Russian reports 0x0419 for
// both "й" and "Й". With Shift and Caps both on, a letter comes out lower case.
TEST(KeyLayout, CapsShiftAndQtKeys) {
    struct Case {
        int vk;
        Layout layout;
        bool shift, caps;
        const char* text;
        int key;
    };
    const std::vector<Case> cases = {
        {81, Layout::English, false, false, "q", Qt::Key_Q},
        {81, Layout::English, false, true, "Q", Qt::Key_Q},
        {81, Layout::English, true, true, "q", Qt::Key_Q},
        {81, Layout::Russian, false, false, "й", 0x0419},
        {81, Layout::Russian, false, true, "Й", 0x0419},
        {81, Layout::Russian, true, true, "й", 0x0419},
        // Caps reaches the Cyrillic letters on punctuation keys, not the
        // punctuation of the Latin layout, nor digits.
        {186, Layout::Russian, false, true, "Ж", 0x0416},
        {186, Layout::English, false, true, ";", Qt::Key_Semicolon},
        {190, Layout::Russian, false, false, "ю", 0x042E},
        {49, Layout::English, false, true, "1", Qt::Key_1},
        {49, Layout::English, true, false, "!", Qt::Key_Exclam},
        {51, Layout::Russian, true, false, "№", 0x2116},
        {55, Layout::English, true, false, "&", Qt::Key_Ampersand},
        {32, Layout::Russian, true, true, " ", Qt::Key_Space},
    };
    for (const Case& c : cases) {
        const auto stroke = keys::CharacterStroke(c.vk, c.layout, c.shift, c.caps);
        ASSERT_TRUE(stroke.has_value()) << c.vk;
        EXPECT_EQ(stroke->text, QString::fromUtf8(c.text)) << c.vk << " " << c.shift << c.caps;
        EXPECT_EQ(stroke->key, c.key) << c.vk;
    }
    // Codes beside or between the mapped ranges have no stroke.
    for (int vk : {0, 8, 13, 47, 58, 64, 91, 185, 193, 223})
        EXPECT_FALSE(keys::CharacterStroke(vk, Layout::English, false, false).has_value()) << vk;
    // The space bar's caption is empty even though its stroke text is a space. The Shift caption
    // of 55 matches its stroke text "&".
    EXPECT_EQ(keys::CharacterCaption(32, Layout::English, false, false), QString());
    EXPECT_EQ(keys::CharacterCaption(55, Layout::English, true, false), QStringLiteral("&"));
}

// A window with a line edit and a one-cell table, active, and the keyboard
// shown over it.
struct Station {
    // Declared first, so it is built before the members below that take it as parent and destroyed
    // after the keyboard. The edit and table are owned by it through their parent.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QTableWidget* table = new QTableWidget(1, 1, &window);
    // A separate top-level widget, not a child of the window.
    TFKeyBoard keyboard;

    // The order matters: the window must be active and the edit focused before the keyboard is
    // targeted and shown. Otherwise the final check could not tell whether showing the keyboard
    // took the activation away.
    Station() {
        window.setObjectName("main");
        edit->setObjectName("edit");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(table);
        // Gives cell (0, 0) an item so the cell-editing test can open an editor on it.
        table->setItem(0, 0, new QTableWidgetItem);
        window.resize(1200, 700);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        keyboard.SetTarget(&window);
        keyboard.ShowKeyboard(1);
        // A platform that activates the keyboard anyway (offscreen does) gets
        // the activation handed back.
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }));
    }

    // A missing button is reported as a non-fatal failure and null is returned. Press then does
    // nothing, but Caption dereferences the null.
    TMegaButton* Key(const QString& name) {
        auto* b = keyboard.findChild<TMegaButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    void Press(const char* name) {
        if (TMegaButton* b = Key(QString::fromLatin1(name))) QTest::mouseClick(b, Qt::LeftButton);
    }
    std::string Caption(const char* name) { return Key(QString::fromLatin1(name))->Caption; }
};

TEST(TFKeyBoardTyping, KeysReachTheFocusedEdit) {
    struct Case {
        const char* before;
        std::vector<const char*> keys;
        const char* after;
    };
    // Every case starts from a fresh Station, so state such as Caps or layout never carries over.
    // Trace of the Caps case: Caps on gives "A" and "B", Shift inverts Caps for "c", and Caps off
    // gives "d", so the result is "ABcd".
    const std::vector<Case> cases = {
        {"", {"K_072", "K_073", "K_32", "K_49"}, "hi 1"},
        // Shift acts on one character key only.
        {"", {"C_S", "K_065", "K_065"}, "Aa"},
        {"", {"C_S", "K_49", "K_49"}, "!1"},
        // Caps is a toggle; Shift inverts it for one letter.
        {"", {"C_L", "K_065", "K_066", "C_S", "K_067", "C_L", "K_068"}, "ABcd"},
        {"", {"ENGRUS", "K_081", "C_S", "K_087", "K_069", "K_190"}, "йЦую"},
        {"", {"ENGRUS", "ENGRUS", "K_081"}, "q"},
        // Control keys of the edit: backspace, cursor, Home, End, Del.
        {"abc", {"C_B"}, "ab"},
        {"abc", {"C_F", "C_F", "C_D"}, "ac"},
        {"abc", {"C_H", "K_088", "C_N", "K_089"}, "xabcy"},
        {"abc", {"C_H", "C_R", "C_D"}, "ac"},
        // Shift stays held over control keys: two selecting steps, then a
        // capital that replaces the selection and lets Shift go.
        {"xyz", {"C_S", "C_F", "C_F", "K_065", "K_066"}, "xAb"},
        // Ctrl+A selects all; the next key types normally again.
        {"xyz", {"C_C", "K_065", "K_066"}, "b"},
        {"xyz", {"ENGRUS", "C_C", "K_065", "K_066"}, "и"},
    };
    for (const Case& c : cases) {
        Station s;
        s.edit->setText(QString::fromUtf8(c.before));
        // Plain mouse clicks are used. The text can only reach the edit if the keyboard forwards
        // it to the focused widget of its target.
        for (const char* k : c.keys)
            s.Press(k);
        EXPECT_EQ(s.edit->text(), QString::fromUtf8(c.after)) << c.before << " -> " << c.after;
        // Focus must stay on the edit after any sequence of presses.
        EXPECT_EQ(QApplication::focusWidget(), s.edit) << c.after;
    }
}

// The table editor must receive a Russian letter, and Enter must commit it back into the item.
TEST(TFKeyBoardTyping, RussianLetterIntoTheFocusedCellAndEnterCommits) {
    Station s;
    QTableWidgetItem* item = s.table->item(0, 0);
    s.table->setFocus();
    s.table->setCurrentItem(item);
    // Opening the editor moves focus to a QLineEdit inside the table. The wait below holds until
    // that has happened.
    s.table->editItem(item);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(s.table->isAncestorOf(editor));

    s.Press("ENGRUS");
    // The layout switch shows in the ENGRUS caption as "РУС".
    EXPECT_EQ(s.Caption("ENGRUS"), "РУС");
    s.Press("K_081");
    // Focus must still be the editor, not the keyboard.
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("й"));
    // The view commits the edit once its Enter is handled.
    s.Press("C_E");
    // Waited for rather than checked at once, because the item's text changes only once the view
    // has handled Enter.
    EXPECT_TRUE(QTest::qWaitFor([item] { return item->text() == QStringLiteral("й"); }));
}

// Window flags keep the keyboard from taking focus, keep it on top and leave it frameless. Every
// button also refuses focus.
TEST(TFKeyBoardFocus, NeverTakesTheFocus) {
    Station s;
    EXPECT_TRUE(s.keyboard.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(s.keyboard.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(s.keyboard.windowFlags().testFlag(Qt::FramelessWindowHint));
    for (auto* b : s.keyboard.findChildren<TMegaButton*>())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();

    // Presses a mix of character, modifier, layout and handle buttons. Afterwards the edit must
    // still have focus, the target window must still be active and the keyboard must still be
    // visible.
    for (const char* k : {"K_065", "C_S", "C_L", "ENGRUS", "C_C", "C_A", "C_U", "Move2"})
        s.Press(k);
    EXPECT_EQ(QApplication::focusWidget(), s.edit);
    EXPECT_EQ(QApplication::activeWindow(), &s.window);
    EXPECT_TRUE(s.keyboard.isVisible());
}

// Another top-level window is active. The press must still land in the target window's edit, lower
// case "a", and not in the active window.
TEST(TFKeyBoardFocus, KeysGoToTheTargetWindowWhenAnotherIsActive) {
    Station s;
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    s.Press("K_065");
    EXPECT_EQ(s.edit->text(), QStringLiteral("a"));
    EXPECT_EQ(other.text(), QString());
}

TEST(TFKeyBoardCaptions, FollowShiftCapsAndLayout) {
    Station s;
    struct Expect {
        const char* key;
        const char* caption;
    };
    // Compares each listed button's caption, tagging failures with the state name.
    auto check = [&s](const char* state, std::initializer_list<Expect> expected) {
        for (const Expect& e : expected)
            EXPECT_EQ(s.Caption(e.key), e.caption) << state << " " << e.key;
    };
    check("start", {{"K_065", "a"}, {"K_49", "1"}, {"K_190", "."}, {"ENGRUS", "ENG"}});
    s.Press("C_S");
    check("shift", {{"K_065", "A"}, {"K_49", "!"}, {"K_190", ">"}, {"K_55", "&"}});
    // A character key releases a held Shift, so the captions return to lower case and digits.
    s.Press("K_49");
    EXPECT_FALSE(s.Key("C_S")->Down);
    check("after a key", {{"K_065", "a"}, {"K_49", "1"}});
    s.Press("C_L");
    // Caps capitalises letters but leaves the digit captions unchanged.
    check("caps", {{"K_065", "A"}, {"K_49", "1"}});
    // The second Caps press turns Caps off before Shift is pressed.
    s.Press("C_L");
    // The layout switch lets Shift go.
    s.Press("C_S");
    s.Press("ENGRUS");
    EXPECT_FALSE(s.Key("C_S")->Down);
    check("russian", {{"K_081", "й"}, {"K_190", "ю"}, {"K_51", "3"}, {"ENGRUS", "РУС"}});
    s.Press("C_S");
    // Russian Shift matches the stroke table: q shows "Й", 51 shows "№" and 191 shows ",".
    check("russian shift", {{"K_081", "Й"}, {"K_51", "№"}, {"K_191", ","}});
}

// Modes 1 and 255 show the close button (MegaButton6) and the drag handle (Move2) at 992 wide.
// Mode 2 hides both at the same width, and mode 3 is 910 wide. Every mode is 242 high.
TEST(TFKeyBoardShow, ModesSizesAndButtons) {
    struct Case {
        int mode;
        int width;
        bool handles;  // the close and drag buttons
    };
    for (const Case& c :
         {Case{1, 992, true}, Case{2, 992, false}, Case{3, 910, false}, Case{255, 992, true}}) {
        TFKeyBoard keyboard;
        keyboard.ShowKeyboard(c.mode);
        EXPECT_TRUE(keyboard.isVisible()) << c.mode;
        EXPECT_EQ(keyboard.size(), QSize(c.width, 242)) << c.mode;
        EXPECT_EQ(keyboard.findChild<TMegaButton*>("MegaButton6")->isVisible(), c.handles);
        EXPECT_EQ(keyboard.findChild<TMegaButton*>("Move2")->isVisible(), c.handles);

        // Shown again in another mode: nothing changes.
        const int other = c.mode == 3 ? 1 : 3;
        // While visible, a different mode is ignored. For the mode 1 case, asking for mode 3 keeps
        // it at 992 and Move2 stays visible.
        keyboard.ShowKeyboard(other);
        EXPECT_EQ(keyboard.size(), QSize(c.width, 242)) << c.mode << " then " << other;
        EXPECT_EQ(keyboard.findChild<TMegaButton*>("Move2")->isVisible(), c.handles);

        // From hidden, the new mode takes effect.
        keyboard.ShowKeyboard(0);
        EXPECT_FALSE(keyboard.isVisible());
        keyboard.ShowKeyboard(other);
        EXPECT_EQ(keyboard.width(), other == 3 ? 910 : 992) << c.mode << " hidden, then " << other;
    }
}

// Closing with MegaButton6 hides the keyboard but keeps the layout and the held Shift. The next q
// press therefore types a capital Russian letter.
TEST(TFKeyBoardShow, CloseHidesAndStateSurvives) {
    Station s;
    s.Press("ENGRUS");
    s.Press("C_S");
    s.Press("MegaButton6");
    EXPECT_FALSE(s.keyboard.isVisible());
    s.keyboard.ShowKeyboard(1);
    EXPECT_EQ(s.keyboard.Layout(), keys::Layout::Russian);
    EXPECT_TRUE(s.Key("C_S")->Down);
    s.Press("K_081");
    EXPECT_EQ(s.edit->text(), QStringLiteral("Й"));
}

TEST(TFKeyBoardPlace, ClearOfTheEditedRow) {
    struct Case {
        const char* what;
        QRect edited;
        std::optional<QPoint> current;
        QPoint expected;
    };
    // Worked numbers: x is the window's left edge plus 20 = 120. bottom is the top y that puts the
    // keyboard's bottom on the window's bottom: 50 + 755 - 242 = 563.
    const QRect window(100, 50, 1032, 755);
    const QSize keyboard(992, 242);
    const int x = 100 + 20;
    const int bottom = 50 + 755 - 242;
    // A row ending at y 562 does not reach the keyboard at 563, so the bottom spot is kept. A row
    // at 563 overlaps, so the keyboard goes to y 50. For the tall control spanning 250..749, the
    // top spot overlaps 42 rows and the bottom spot 187, so top wins. For 60..659 it is 232
    // against 97, so bottom wins. A dragged spot at y 400 spans 400..641: it clears the row at 60
    // and is kept, but overlaps the row at 420 and falls back to the bottom.
    const Case cases[] = {
        {"nothing edited", {}, std::nullopt, {x, bottom}},
        {"row at the top", {100, 60, 1032, 40}, std::nullopt, {x, bottom}},
        {"row at the bottom", {100, 700, 1032, 40}, std::nullopt, {x, 50}},
        {"row touching the keyboard's top edge",
         {100, bottom - 1, 500, 1},
         std::nullopt,
         {x, bottom}},
        {"row one pixel under it", {100, bottom, 500, 1}, std::nullopt, {x, 50}},
        // A tall control that both places overlap: the one covering less.
        {"tall, more of it below", {100, 250, 1032, 500}, std::nullopt, {x, 50}},
        {"tall, more of it above", {100, 60, 1032, 600}, std::nullopt, {x, bottom}},
        // Where the operator dragged it stays while it covers nothing.
        {"kept", {100, 60, 1032, 40}, QPoint(300, 400), {300, 400}},
        {"dragged over the row", {100, 420, 1032, 40}, QPoint(300, 400), {x, bottom}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFKeyBoard::Place(window, keyboard, c.edited, c.current), c.expected) << c.what;
    // Wider than the window: at its left edge; taller: at its top.
    EXPECT_EQ(TFKeyBoard::Place({0, 0, 900, 200}, keyboard, {}), QPoint(0, 0));
}

// A floating panel as the window lays it out at its normal size: where it
// lies, its field, its buttons (panel coordinates).
struct PanelShape {
    const char* name;
    QSize size;
    bool nearBottom;  // just above the control bar, else centred
    QRect field;
    std::vector<QRect> buttons;
};

// Every panel at every window size, the keyboard wide or narrow: it covers
// neither the field nor a button and lies in the window.
TEST(KeyboardSpot, ClearOfTheFieldAndTheButtonsOfEveryPanelAtEverySize) {
    // Panel rectangles, field and buttons are given in panel coordinates at scale 1.
    const PanelShape panels[] = {
        {"save",
         {780, 640},
         false,
         {80, 478, 690, 40},
         {{8, 575, 200, 60}, {214, 575, 300, 60}, {520, 575, 160, 60}}},
        {"numeric entry", {420, 150}, true, {10, 50, 300, 40}, {{320, 50, 90, 40}}},
        {"password", {500, 200}, false, {20, 70, 300, 40}, {{330, 70, 70, 40}, {410, 70, 80, 40}}},
        {"zoom, last row", {896, 316}, false, {6, 255, 884, 38}, {{826, 10, 60, 43}}},
        {"zoom, first row", {896, 316}, false, {6, 95, 884, 38}, {{826, 10, 60, 43}}},
        {"extensometer",
         {837, 287},
         false,
         {400, 120, 130, 30},
         {{680, 40, 140, 44},
          {680, 90, 140, 44},
          {680, 140, 140, 44},
          {680, 190, 140, 44},
          {370, 190, 150, 40},
          {525, 190, 150, 40}}},
    };
    const QSize windows[] = {{1032, 755}, {1280, 800}, {1366, 768}, {1920, 1080}};
    const QSize keyboards[] = {{992, 242}, {910, 242}};
    for (const QSize& w : windows) {
        // Panels grow with the window as its controls do.
        const double scale = std::clamp(
            std::floor(std::min(w.width() / 1390.0, w.height() / 755.0) * 20.0) / 20.0, 1.0, 2.0);
        auto grown = [scale](const QRect& r, QPoint at) {
            return QRect(at + QPoint(int(r.x() * scale), int(r.y() * scale)),
                         QSize(int(r.width() * scale), int(r.height() * scale)));
        };
        const QRect window(QPoint(0, 0), w);
        for (const PanelShape& p : panels) {
            const QSize size(int(p.size.width() * scale), int(p.size.height() * scale));
            // Panels are centred horizontally. A nearBottom panel's bottom sits 180 pixels above
            // the window's bottom, and other panels are centred vertically.
            const QPoint at((w.width() - size.width()) / 2,
                            p.nearBottom ? w.height() - 150 - 30 - size.height()
                                         : (w.height() - size.height()) / 2);
            // Aggregate order is the edited field, then the buttons (filled below), then the whole
            // panel.
            keys::Clearance clear{grown(p.field, at), {}, QRect(at, size)};
            for (const QRect& b : p.buttons)
                clear.buttons.push_back(grown(b, at));
            for (const QSize& k : keyboards) {
                QRect placed(keys::KeyboardSpot(window, k, clear), k);
                bool covers = placed.intersects(clear.edited);
                for (const QRect& b : clear.buttons)
                    covers = covers || placed.intersects(b);
                // No room beside it: the panel moves to make some.
                if (covers) {
                    const std::optional<int> top =
                        keys::PanelTopBesideKeyboard(window, k.height(), clear.panel);
                    ASSERT_TRUE(top.has_value()) << p.name;
                    const int dy = *top - clear.panel.y();
                    clear.edited.translate(0, dy);
                    clear.panel.translate(0, dy);
                    for (QRect& b : clear.buttons)
                        b.translate(0, dy);
                    placed = QRect(keys::KeyboardSpot(window, k, clear), k);
                }
                const std::string what = std::to_string(w.width()) + "x" +
                                         std::to_string(w.height()) + " " + p.name + " " +
                                         std::to_string(k.width());
                // After any move, the keyboard must lie wholly in the window and overlap neither
                // the field nor any button.
                EXPECT_TRUE(window.contains(placed)) << what;
                EXPECT_FALSE(placed.intersects(clear.edited)) << what;
                for (const QRect& b : clear.buttons)
                    EXPECT_FALSE(placed.intersects(b)) << what;
            }
        }
    }
}

TEST(TFKeyBoardShow, ClearOfTheEditAndMovedWhenTheRowMovesUnderIt) {
    Station s;
    // Keyboard geometry is compared in global coordinates, so the edit's rectangle is mapped to
    // global too.
    const QRect edit(s.edit->mapToGlobal(QPoint(0, 0)), s.edit->size());
    EXPECT_FALSE(s.keyboard.geometry().intersects(edit));
    const QRect window(s.window.mapToGlobal(QPoint(0, 0)), s.window.size());
    // With only the edit at the top, the keyboard sits flush with the window's bottom.
    EXPECT_EQ(s.keyboard.geometry().bottom(), window.bottom());

    // The table's last row is the one edited: the keyboard goes to the top.
    s.table->setRowCount(40);
    s.table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&s] { return QApplication::focusWidget() == s.table; }));
    // Finds the last row whose successor's bottom still lies inside the viewport. The cell made
    // current is the last fully visible row, which sits under the keyboard's bottom spot.
    int last = 0;
    while (last + 1 < s.table->rowCount() &&
           s.table->visualRect(s.table->model()->index(last + 1, 0)).bottom() <
               s.table->viewport()->height())
        ++last;
    s.table->setCurrentCell(last, 0);
    // Checked with no event processing after setCurrentCell. The keyboard must already sit at the
    // window's top, clear of the non-empty rectangle reported by EditedRect.
    EXPECT_FALSE(s.keyboard.geometry().intersects(s.keyboard.EditedRect()));
    EXPECT_EQ(s.keyboard.y(), window.y());
    EXPECT_FALSE(s.keyboard.EditedRect().isEmpty());
}

TEST(TFKeyBoardShow, DraggedByTheHandle) {
    Station s;
    TMegaButton* handle = s.Key("Move2");
    const QPoint start = s.keyboard.pos();
    const QPoint local(20, 20);
    const QPoint global = handle->mapToGlobal(local);
    // Events go straight to the handle with an explicit global position. Only the global position
    // varies between moves.
    auto send = [handle](QEvent::Type type, QPoint at, QPoint global, Qt::MouseButtons held) {
        QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, local, global, Qt::LeftButton);
    send(QEvent::MouseMove, local, global + QPoint(-130, 45), Qt::LeftButton);
    // The keyboard follows the latest global offset from the press point rather than adding up
    // moves. After the move to (-130, 45) and then (-300, 80), it ends at start + (-300, 80).
    send(QEvent::MouseMove, local, global + QPoint(-300, 80), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, local, global + QPoint(-300, 80), Qt::NoButton);
    EXPECT_EQ(s.keyboard.pos(), start + QPoint(-300, 80));
    // Once the button is released, a move with no button held must not shift the keyboard.
    send(QEvent::MouseMove, local, global, Qt::NoButton);
    EXPECT_EQ(s.keyboard.pos(), start + QPoint(-300, 80));
}

// Both layouts rendered for a person to look at; the letter keys must show
// different captions, and mode 3 cuts off the handle column.
TEST(TFKeyBoardLook, BothLayoutsRendered) {
    // Not a Station: the keyboard is shown alone, with no target.
    TFKeyBoard keyboard;
    keyboard.ShowKeyboard(1);
    QApplication::processEvents();
    const QImage english = keyboard.grab().toImage();
    QTest::mouseClick(keyboard.findChild<TMegaButton*>("ENGRUS"), Qt::LeftButton);
    QApplication::processEvents();
    const QImage russian = keyboard.grab().toImage();
    const auto folder = testsupport::TestOutputFolder();
    EXPECT_TRUE(english.save(QString::fromStdString((folder / "keyboard_english.png").string())));
    EXPECT_TRUE(russian.save(QString::fromStdString((folder / "keyboard_russian.png").string())));

    const QRect q = keyboard.findChild<TMegaButton*>("K_081")->geometry();
    const QRect digit = keyboard.findChild<TMegaButton*>("K_49")->geometry();
    // The q key's caption changes with the layout, so its pixels differ between renders. The digit
    // key looks the same in both.
    EXPECT_NE(english.copy(q), russian.copy(q));
    EXPECT_EQ(english.copy(digit), russian.copy(digit));
    // The close button lies in the handle column, over the background.
    const QColor background = keyboard.palette().color(QPalette::Window);
    // At x 950 lies the close button in the handle column. At x 908, left of that column, only the
    // window background shows.
    EXPECT_NE(english.pixelColor(950, 60), background);
    EXPECT_EQ(english.pixelColor(908, 60), background);

    // Hidden first, so that mode 3 takes effect and the render is 910 wide.
    keyboard.ShowKeyboard(0);
    keyboard.ShowKeyboard(3);
    QApplication::processEvents();
    EXPECT_EQ(keyboard.grab().toImage().width(), 910);
}

}  // namespace
