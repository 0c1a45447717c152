// The extensometer window of the real console, offscreen, with its port on a
// pty whose far end the test reads.

#include "console/extens_window.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console_rig.h"
#include "link/qlm_comex.h"
#include "support/quiet_pty.h"
#include "support/test_output.h"

namespace {

using namespace std::string_literals;
using testsupport::ConsoleRig;
using testsupport::QuietPty;

// The ASSERT returns only from this helper on a null button, so the calling test goes on;
// otherwise the left button is clicked at the centre of the button's own rectangle.
void ClickOn(TMegaButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Gathers every line the window has listed, from index 0 to LogCount() - 1 in order, so a test can
// compare the whole log at once and catch a missing or doubled line.
std::vector<std::string> Log(const TExtens& w) {
    std::vector<std::string> lines;
    for (int i = 0; i < w.LogCount(); ++i)
        lines.push_back(w.LogLine(i));
    return lines;
}

// The real window whose serial candidates are the given devices: "COM1" is
// the first of them.
class ExtensWindow : public ::testing::Test {
protected:
    // UTM_SERIAL_PORTS is set only around rig.Start() and then put back as it was, or removed if
    // it was unset, so no later test sees this test's devices.
    void StartWith(const std::string& ports) {
        const char* before = std::getenv("UTM_SERIAL_PORTS");
        // The old value is copied into a std::string before setenv, because setenv may change the
        // storage the pointer from getenv refers to.
        const std::optional<std::string> saved =
            before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("UTM_SERIAL_PORTS", ports.c_str(), 1);
        rig.Start();
        if (saved) {
            ::setenv("UTM_SERIAL_PORTS", saved->c_str(), 1);
        } else {
            ::unsetenv("UTM_SERIAL_PORTS");
        }
        rig.StopPolling();
        // With the console up, the extensometer window is reached as the operator reaches it,
        // through its button on the control bar, and then found among the top-level widgets by
        // class name.
        ClickOn(rig.Find<TMegaButton>("EXTENS_OPEN"));
        w = ConsoleRig::TopLevel<TExtens>("TExtens");
        ASSERT_NE(w, nullptr);
    }

    // Declared before rig, so the pty is made before the console and destroyed after it; the
    // console's port never outlives the device it opened.
    QuietPty pty;
    ConsoleRig rig;
    // The window is never deleted here; it stays null until StartWith finds it.
    TExtens* w = nullptr;
};

TEST_F(ExtensWindow, OpensFromTheControlBarOnTopAndClosesWithTheProgram) {
    // The pty is the only candidate device, so it is the one the window calls "COM1".
    StartWith(pty.path());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle().toStdString(), "Управление экстензометром");
    EXPECT_EQ(w->PageControl1->tabText(0).toStdString(), "Тест RVK");
    EXPECT_EQ(w->Edit1->text().toStdString(), "50");
    EXPECT_EQ(w->Edit2->text().toStdString(), "20");
    EXPECT_TRUE(w->Edit3->isReadOnly());
    EXPECT_TRUE(w->Edit6->isReadOnly());
    // The button ends the speed row of the control bar, on the screen the
    // operator sees in set-up and during the test.
    TMegaButton* open = rig.Find<TMegaButton>("EXTENS_OPEN");
    // The button must be a child of CONTROLPANEL, on the same row as SpeedMultDown (same vertical
    // centre) and wholly to its right.
    EXPECT_EQ(open->parentWidget(), rig.Find<QWidget>("CONTROLPANEL"));
    EXPECT_TRUE(open->isVisible());
    const QRect speed = rig.Find<QWidget>("SpeedMultDown")->geometry();
    EXPECT_EQ(open->geometry().center().y(), speed.center().y());
    EXPECT_GT(open->geometry().left(), speed.right());
    // The renderings are saved for a person to look at; nothing is asserted about them.
    rig.window->grab().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "extens_window_button.png").string()));

    w->grab().save(
        QString::fromStdString((testsupport::TestOutputFolder() / "extens_window.png").string()));

    // Closing the program asks a question; only after Butt_YES is the rig ended, and the
    // extensometer window must be hidden along with it.
    rig.window->FormCloseClick();
    rig.Click("Butt_YES");
    EXPECT_TRUE(rig.ended);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ExtensWindow, EachButtonSendsItsBytesAndListsItsLine) {
    StartWith(pty.path());
    // One click: the bytes the far end must then read (empty means nothing) and the log line it
    // adds.
    struct Step {
        const char* button;
        std::string wire;
        const char* line;  // nullptr: nothing listed
    };
    // The literals ending in "\0"s are std::string literals, so the trailing NUL byte is part of
    // the expected bytes and counted by size(). SpeedButton2 uses the default fields Edit2 = "20"
    // and Edit1 = "50", which gives ":SEP20.0,50.0"; SpeedButton4 sends its own fixed
    // ":SEP0.0,10.0" and lists nothing.
    const Step steps[] = {
        {"Button1", "!", ">Порт подключен"},
        {"SpeedButton1", "!:MST1\r\n", ">Закрытие захватов..."},
        {"SpeedButton3", "!<", ">Открытие захватов..."},
        {"SpeedButton2", "!\r\n:SEP20.0,50.0\r\n*CAL\r\n:MOV\r\n\0"s, ">Идет калибровка..."},
        {"SpeedButton4", "!\r\n:SEP0.0,10.0\r\n*CAL\r\n:MOV\r\n\0"s, nullptr},
        {"Button3", "", ">Порт отключен"},
        // Closed: the line still comes, nothing goes out.
        {"SpeedButton1", "", ">Закрытие захватов..."},
    };
    // Grows only by the steps that list a line, and the whole log is compared after every click.
    std::vector<std::string> expected;
    for (const Step& s : steps) {
        ClickOn(w->findChild<TMegaButton*>(s.button));
        // The far end is asked for exactly as many bytes as the step expects, and the button's
        // name is printed on failure.
        EXPECT_EQ(testsupport::Received(pty, s.wire.size()), s.wire) << s.button;
        if (s.line != nullptr) expected.push_back(s.line);
        EXPECT_EQ(Log(*w), expected) << s.button;
    }
    // After all the steps the port still carries its name and speed, "COM1" and "9600", even
    // though the device is the pty's path.
    EXPECT_EQ(rig.window->ExtensPort().speedText, "9600");
    EXPECT_EQ(rig.window->ExtensPort().portName, "COM1");
    w->grab().save(QString::fromStdString(
        (testsupport::TestOutputFolder() / "extens_window_log.png").string()));
}

TEST_F(ExtensWindow, IdentifyShowsItsLineThenThePendingNumber) {
    StartWith(pty.path());
    ClickOn(w->Button1);
    // Opening the port sends one byte; it is read off so that the next read starts at the identify
    // command.
    testsupport::Received(pty, 1);
    ClickOn(w->Button2);
    // The first click shows the line with "0" appended and sends "*IDN?\r". The second click shows
    // only "2" and sends nothing.
    EXPECT_EQ(w->Edit3->text().toStdString(), ">Определяется производитель...0");
    EXPECT_EQ(testsupport::Received(pty, 6), "*IDN?\r");
    ClickOn(w->Button2);
    EXPECT_EQ(w->Edit3->text().toStdString(), "2");
    EXPECT_EQ(testsupport::Received(pty, 0), "");
    // Identification is not listed.
    EXPECT_EQ(Log(*w), std::vector<std::string>{">Порт подключен"});
}

TEST_F(ExtensWindow, PositionTakesOnlyNumbersWithinTheLimits) {
    StartWith(pty.path());
    ClickOn(w->Button1);
    testsupport::Received(pty, 1);
    // Each case is checked against the same open port and the same log, one click per case.
    struct Case {
        const char* start;
        const char* base;
        std::string wire;  // empty: nothing may be sent
        const char* line;
    };
    const Case cases[] = {
        {"-1", "50", "", "Начальная позиция меньше ограничения."},
        {"abc", "50", "", ">Нач. позиция: 'abc' не число"},
        {"", "50", "", ">Нач. позиция: '' не число"},
        {"20", "5o", "", ">База: '5o' не число"},
        // A refused start is reported before the base is looked at.
        {"-1", "x", "", "Начальная позиция меньше ограничения."},
        // A base that is no length, or either beyond the settings' range.
        {"20", "-50", "", "База должна быть больше 0."},
        {"20", "0", "", "База должна быть больше 0."},
        {"20", "1000,5", "", "База больше ограничения."},
        {"1001", "50", "", "Начальная позиция больше ограничения."},
        {"1000", "1000", "!\r\n:SEP1000.0,1000.0\r\n*CAL\r\n:MOV\r\n\0"s, ">Идет калибровка..."},
        {"0", "50", "!\r\n:SEP0.0,50.0\r\n*CAL\r\n:MOV\r\n\0"s, ">Идет калибровка..."},
        {" 2,5 ", "12ю5", "!\r\n:SEP2.5,12.5\r\n*CAL\r\n:MOV\r\n\0"s, ">Идет калибровка..."},
    };
    // The start position goes into Edit2 and the base into Edit1; the sent command carries them in
    // that order as ":SEP<start>,<base>" with one decimal. For example, " 2,5 " and "12ю5" parse
    // to 2.5 and 12.5 and give ":SEP2.5,12.5".
    for (const Case& c : cases) {
        w->Edit2->setText(QString::fromUtf8(c.start));
        w->Edit1->setText(QString::fromUtf8(c.base));
        // The log count is taken before the click, because each click must add exactly one line.
        const int before = w->LogCount();
        ClickOn(w->SpeedButton2);
        EXPECT_EQ(testsupport::Received(pty, c.wire.size()), c.wire) << c.start << " " << c.base;
        // ASSERT, not EXPECT, so LogLine(before) is never read past the end of the log when no
        // line was added.
        ASSERT_EQ(w->LogCount(), before + 1) << c.start << " " << c.base;
        EXPECT_EQ(w->LogLine(before), c.line) << c.start << " " << c.base;
    }
}

TEST_F(ExtensWindow, APortThatDoesNotOpenIsListedAsAnError) {
    // A device path that cannot be opened, given as the only candidate.
    StartWith("/nonexistent/ttyUSB0");
    ClickOn(w->Button1);
    EXPECT_FALSE(rig.window->ExtensPort().IsOpen());
    // With the port closed, the grip command still lists its line, and the port reports that it
    // wrote nothing.
    ClickOn(w->SpeedButton3);
    EXPECT_EQ(Log(*w), (std::vector<std::string>{">Ошибка порта", ">Открытие захватов..."}));
    EXPECT_EQ(rig.window->ExtensPort().lastWriteBytes, 0u);
}

// The port goes away mid-use (the far end closed, as an unplugged adapter):
// a command whose bytes did not go out is listed as the port's error, not as
// done; parking, which lists nothing, lists the error too.
TEST_F(ExtensWindow, ACommandThePortDidNotTakeIsListedAsAPortError) {
    StartWith(pty.path());
    ClickOn(w->Button1);
    // The byte sent on opening is read off, so the next read sees only the grip command.
    testsupport::Received(pty, 1);
    ClickOn(w->SpeedButton1);
    EXPECT_EQ(testsupport::Received(pty, 8), "!:MST1\r\n");
    // Once the far end is closed, every write fails while the window still holds the port open
    // (checked below). The error therefore comes from the write, and parking (SpeedButton4), which
    // normally lists nothing, lists it too.
    pty.CloseMaster();
    for (const char* button : {"SpeedButton1", "SpeedButton3", "SpeedButton2", "SpeedButton4"})
        ClickOn(w->findChild<TMegaButton*>(button));
    EXPECT_TRUE(rig.window->ExtensPort().IsOpen());
    EXPECT_EQ(Log(*w),
              (std::vector<std::string>{">Порт подключен", ">Закрытие захватов...", ">Ошибка порта",
                                        ">Ошибка порта", ">Ошибка порта", ">Ошибка порта"}));
}

// The whole text must be one number: surrounding blanks and a leading "+" are allowed, and a
// comma, a period, "ю" or "Ю" serve as the decimal separator. Trailing letters, two separators, a
// doubled sign, inf, nan and a value beyond float's range such as 1e40 give nullopt.
TEST(WindowNumber, TakesTheWholeTextWithEitherSeparator) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"50", 50.0f},          {"-1", -1.0f},
        {"2,5", 2.5f},          {"2.5", 2.5f},
        {"12ю5", 12.5f},        {"1Ю0", 1.0f},
        {" 7 ", 7.0f},          {"+3", 3.0f},
        {"1e2", 100.0f},        {"", std::nullopt},
        {"  ", std::nullopt},   {"abc", std::nullopt},
        {"5o", std::nullopt},   {"1,2,3", std::nullopt},
        {"inf", std::nullopt},  {"nan", std::nullopt},
        {"1e40", std::nullopt}, {"--1", std::nullopt},
    };
    // Exact float equality holds because every expected value (50, 2.5, 12.5, 100 and so on) is
    // exact in binary; nullopt compares equal only to nullopt.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(console::ParseWindowNumber(text), value) << text;
}

}  // namespace
