// The on-screen keyboard over every panel that brings it, at the smallest
// window, a laptop screen and a full-HD screen: it never covers the field
// being typed in nor the buttons of the panel. Each view is saved as a PNG
// with the keyboard drawn where it lies, for a person to look at.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/extens_window.h"
#include "console/paramlist.h"
#include "console_rig.h"
#include "controls/megabutton.h"
#include "controls/tfkeyboard.h"
#include "support/test_output.h"

namespace {

using testsupport::ConsoleRig;

QRect OnScreen(const QWidget* w) {
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

void Tap(QWidget* w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}

// What a panel opened for typing shows: the field, and the panel whose
// buttons must stay clear.
struct Typing {
    QWidget* field = nullptr;
    QRect edited;  // a list's row, else the field
    QWidget* panel = nullptr;
};

struct Screen {
    int w;
    int h;
};

class KeyboardOverPanels : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        rig.Setting("7", "Использовать Вирт. клавиатуру", 1);
        rig.Start();
        if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
        rig.StopPolling();
        rig.window->resize(GetParam().w, GetParam().h);
        rig.Drain();
        keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
        ASSERT_NE(keyboard, nullptr);
    }

    std::string Size() const {
        return std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
    }

    // The keyboard clear of the field and of every button of the panel,
    // and the view saved.
    void Check(const std::string& view, const Typing& t) {
        rig.Drain();
        ASSERT_TRUE(keyboard->isVisible()) << Size() << " " << view;
        const QRect k = keyboard->geometry();
        EXPECT_TRUE(OnScreen(rig.window.get()).contains(k)) << Size() << " " << view;
        EXPECT_FALSE(k.intersects(t.edited))
            << Size() << " " << view << ": keyboard " << k.y() << ".." << k.bottom() << ", field "
            << t.edited.y() << ".." << t.edited.bottom();
        for (const QWidget* b : t.panel->findChildren<QWidget*>()) {
            if ((qobject_cast<const TMegaButton*>(b) == nullptr &&
                 qobject_cast<const QAbstractButton*>(b) == nullptr) ||
                !b->isVisible())
                continue;
            EXPECT_FALSE(k.intersects(OnScreen(b)))
                << Size() << " " << view << ": keyboard covers " << b->objectName().toStdString();
        }
        Save(view, t.field->window() != rig.window.get() ? t.field->window() : nullptr);
    }

    void Save(const std::string& view, QWidget* other) {
        const QString folder =
            QString::fromStdString((testsupport::TestOutputFolder() / "keyboard_panels").string());
        QDir().mkpath(folder);
        QImage shot = rig.window->grab().toImage();
        QPainter p(&shot);
        const QPoint origin = rig.window->mapToGlobal(QPoint(0, 0));
        if (other != nullptr) p.drawPixmap(other->pos() - origin, other->grab());
        p.drawPixmap(keyboard->pos() - origin, keyboard->grab());
        p.end();
        shot.save(folder + "/" + QString::fromStdString(Size() + "_" + view) + ".png");
    }

    ConsoleRig rig;
    TFKeyBoard* keyboard = nullptr;
};

TEST_P(KeyboardOverPanels, NeverCoversTheFieldNorThePanelsButtons) {
    auto* pages = rig.Find<QStackedWidget>("BaseTab");

    // The save panel, its name tapped.
    rig.RecordTest();
    rig.Drain();
    rig.window->Command(33);
    auto* name = rig.Find<QLineEdit>("Edit4");
    ASSERT_TRUE(name->isVisible());
    Tap(name);
    Check("save", {name, OnScreen(name), rig.Find<QWidget>("DIALOG_SAVE")});
    rig.Click("CANCEL_DIALOG");
    ASSERT_FALSE(keyboard->isVisible());

    // The numeric entry, from the speed and from a set-point row.
    rig.window->Command(241);
    pages->setCurrentIndex(0);
    rig.Drain();
    Tap(rig.Find<QWidget>("Ind_SPEED"));
    auto* speed = rig.Find<QLineEdit>("SPEED_EDIT");
    ASSERT_TRUE(speed->isVisible());
    Check("numeric_entry", {speed, OnScreen(speed), rig.Find<QWidget>("SPEED_ENTER")});
    rig.Click("SPEED_CANCEL");

    // The settings' password.
    rig.Click("MENU_CUSTOM");
    auto* password = rig.Find<QLineEdit>("ParolEdit");
    ASSERT_TRUE(password->isVisible());
    Check("password", {password, OnScreen(password), rig.Find<QWidget>("PAROLMES")});
    rig.Click("PASSWORD_CANCEL");

    // The data zoom, each row from the last shown up to the first.
    pages->setCurrentIndex(1);
    rig.Drain();
    rig.Click("PANEL_DATA");
    auto* copy = rig.Find<console::ParamList>("SELECT_DATA");
    ASSERT_GT(copy->rowCount(), 1);
    for (int row = copy->rowCount() - 1; row >= 0; --row) {
        copy->scrollToItem(copy->item(row, 1));
        copy->setCurrentCell(row, 1);
        const QRect cell = copy->visualRect(copy->model()->index(row, 0));
        const QRect edited(copy->viewport()->mapToGlobal(QPoint(0, cell.y())),
                           QSize(copy->viewport()->width(), cell.height()));
        Check("zoom", {copy, edited, rig.Find<QWidget>("ZOOMPANEL")});
        // The row is shown whole: its caption is not scrolled aside.
        EXPECT_EQ(copy->horizontalScrollBar()->value(), 0) << Size() << " row " << row;
        EXPECT_LE(copy->columnWidth(0) + copy->columnWidth(1), copy->viewport()->width());
    }
    rig.Click("ZoomClose");

    // The program sheet: the keyboard from the menu, then a field tapped.
    pages->setCurrentIndex(0);
    rig.Find<QTabWidget>("WorkArea")->setCurrentIndex(1);
    rig.Drain();
    rig.Click("MENU5");
    for (const char* field : {"Edit6", "P3", "Edit7"}) {
        auto* e = rig.Find<QLineEdit>(field);
        if (!e->isVisible() || !e->isEnabled()) continue;
        Tap(e);
        Check(std::string("program_") + field, {e, OnScreen(e), rig.Find<QWidget>("PanelProg")});
    }
    keyboard->hide();
    rig.Find<QTabWidget>("WorkArea")->setCurrentIndex(0);

    // The calibration page: fields at the top and the bottom of both blocks.
    pages->setCurrentIndex(2);
    auto* tree = rig.Find<QTreeWidget>("TreeView1");
    const auto items = tree->findItems(QString::fromUtf8("Калибровка"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    Tap(tree->viewport(), tree->visualItemRect(items[0]).center());
    rig.Find<QComboBox>("LinPoint")->setCurrentIndex(20);
    rig.Drain();
    for (const char* field : {"PI1", "PR10", "PI11", "PR20"}) {
        auto* e = rig.Find<QLineEdit>(field);
        if (!e->isVisible() || !e->isEnabled()) continue;
        Tap(e);
        Check(std::string("calibration_") + field,
              {e, OnScreen(e), rig.Find<QWidget>("CalibPage")});
    }
    keyboard->hide();
    pages->setCurrentIndex(0);

    // The compression manual panel's set-point, and the hold panel it opens.
    rig.window->Command(67);
    rig.Click("MENU_PUDIK");
    auto* setPoint = rig.Find<QLineEdit>("MaskEdit1");
    ASSERT_TRUE(setPoint->isVisible());
    Tap(setPoint);
    Check("compression_panel", {setPoint, OnScreen(setPoint), rig.Find<QWidget>("PUDIK_PRESS")});
    rig.Click("PressHold");
    auto* hold = rig.Find<QLineEdit>("MaskEdit5");
    ASSERT_TRUE(hold->isVisible());
    Tap(hold);
    Check("hold_panel", {hold, OnScreen(hold), rig.Find<QWidget>("Panel19")});
    rig.Click("MegaButton59");
    keyboard->hide();

    // The extensometer window: its base and start position typed.
    rig.Click("EXTENS_OPEN");
    auto* extens = ConsoleRig::TopLevel<TExtens>("TExtens");
    ASSERT_NE(extens, nullptr);
    // Where the operator would see it: inside the window.
    extens->move(rig.window->mapToGlobal(QPoint(0, 0)) + QPoint(100, 120));
    extens->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(extens));
    for (QLineEdit* e : {extens->Edit1, extens->Edit2}) {
        Tap(e);
        Check("extensometer_" + e->objectName().toStdString(), {e, OnScreen(e), extens});
        // The keys reach the field, not the main window.
        e->selectAll();
        Tap(keyboard->findChild<TMegaButton*>("K_55"));
        EXPECT_EQ(e->text().toStdString(), "7");
    }
    extens->hide();
}

// ENTER on the on-screen keyboard does what the panel's main button does.
TEST(KeyboardEnter, SavesFromTheSavePanel) {
    ConsoleRig rig;
    rig.Setting("7", "Использовать Вирт. клавиатуру", 1);
    rig.Start();
    if (!rig.Find<QWidget>("Messager")->isHidden()) rig.Click("Butt_OK");
    rig.StopPolling();
    rig.RecordTest();
    rig.Drain();
    rig.window->Command(33);
    auto* name = rig.Find<QLineEdit>("Edit4");
    Tap(name);
    name->setText(QString::fromUtf8("Образец 7"));
    auto* keyboard = rig.window->findChild<TFKeyBoard*>("TFKeyBoard");
    ASSERT_TRUE(keyboard->isVisible());
    Tap(keyboard->findChild<TMegaButton*>("C_E"));
    rig.WaitForFileWork();
    EXPECT_TRUE(rig.Find<QWidget>("DIALOG_SAVE")->isHidden());
    const std::string saved = rig.Find<QLineEdit>("Edit5")->text().toStdString() + ".ipc";
    EXPECT_TRUE(saved.ends_with("/Образец 7.ipc")) << saved;
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardOverPanels,
                         ::testing::Values(Screen{1032, 755}, Screen{1280, 800},
                                           Screen{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
