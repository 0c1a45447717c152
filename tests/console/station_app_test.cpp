// The application around the window: an exception that escapes a handler,
// a timer or a slot is shown to the operator and the program goes on.

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/station_app.h"
#include "console_rig.h"

namespace {

using console::StationApplication;

// The cast holds only because main creates a StationApplication as the single application object.
StationApplication& App() {
    return *static_cast<StationApplication*>(QCoreApplication::instance());
}

// A widget whose mouse press throws what it is given.
class ThrowingWidget final : public QWidget {
public:
    std::function<void()> toThrow;

protected:
    // toThrow must be set before any press reaches the widget.
    void mousePressEvent(QMouseEvent*) override { toThrow(); }
};

TEST(StationApp, AnExceptionFromAnyHandlerIsReportedAndTheLoopGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> toThrow;
        std::string expected;
    };
    const Case cases[] = {
        {"std", [] { throw std::runtime_error("сбой датчика"); }, "ОШИБКА ПРОГРАММЫ: сбой датчика"},
        {"memory", [] { throw std::bad_alloc(); }, "ОШИБКА ПРОГРАММЫ: НЕДОСТАТОЧНО ПАМЯТИ"},
        {"other", [] { throw 5; }, "ОШИБКА ПРОГРАММЫ: НЕИЗВЕСТНАЯ ОШИБКА"},
    };
    // The three routes by which an exception can escape into the event loop.
    enum Where { kTimer, kEventHandler, kQueuedSlot };
    for (const Case& c : cases) {
        for (Where where : {kTimer, kEventHandler, kQueuedSlot}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(where));
            std::vector<std::string> reported;
            // The report hook is replaced for each case and cleared again at the end of the case.
            // This keeps later cases and tests from writing into a vector that no longer exists.
            App().SetReport([&reported](const std::string& text) { reported.push_back(text); });
            ThrowingWidget widget;
            widget.toThrow = c.toThrow;
            widget.resize(50, 50);
            widget.show();
            bool after = false;
            switch (where) {
                case kTimer:
                    QTimer::singleShot(0, &widget, [&c] { c.toThrow(); });
                    break;
                case kEventHandler:
                    // The press is sent from inside a timer, so it is delivered while the event
                    // loop is running rather than from the test's own call stack.
                    QTimer::singleShot(0, &widget, [&widget] {
                        QTest::mousePress(&widget, Qt::LeftButton, {}, {10, 10});
                    });
                    break;
                case kQueuedSlot:
                    QMetaObject::invokeMethod(
                        &widget, [&c] { c.toThrow(); }, Qt::QueuedConnection);
                    break;
            }
            // This timer firing proves the loop kept running after the throw; without it, qWaitFor
            // gives up after 2 s.
            QTimer::singleShot(20, &widget, [&after] { after = true; });
            ASSERT_TRUE(QTest::qWaitFor([&after] { return after; }, 2000));
            // Each throw must give exactly one report, with the expected text.
            EXPECT_EQ(reported, std::vector<std::string>{c.expected});
            App().SetReport({});
        }
    }
}

TEST(StationApp, TheWindowShowsTheErrorAndStaysUsable) {
    testsupport::ConsoleRig rig;
    rig.Start();
    rig.Click("Butt_OK");
    TFBase& window = *rig.window;
    App().SetReport([&window](const std::string& text) { window.ShowMes(text, 1, 0); });
    // The start button's handler is replaced with one that throws, so the error escapes from a
    // real click on the button.
    rig.Find<TMegaButton>("BUT_START")->OnClick = [](TMegaButton*) {
        throw std::logic_error("нет канала");
    };
    rig.Click("BUT_START");
    EXPECT_EQ(window.MessageText(), "ОШИБКА ПРОГРАММЫ: нет канала");
    rig.Click("Butt_OK");
    EXPECT_EQ(window.MessageText(), "");
    // After the message is dismissed, the page container is still enabled, so the window can still
    // be used.
    EXPECT_TRUE(rig.Find<QWidget>("BaseTab")->isEnabled());
    App().SetReport({});
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before the application is created, so the tests run without a
    // display. Google Test reads the arguments after the application has taken out the ones it
    // handles.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    StationApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
