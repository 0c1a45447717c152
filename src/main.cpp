// The program entry: the application, the main window around the real unit
// (serial ports, then USB, then the network), and the message loop.

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "console/qt_russian.h"
#include "console/station_app.h"
#include "console/tfbase.h"
#include "link/dev_quelm.h"
#include "link/stationlinks.h"
#include "platform/formatfloat.h"
#include "platform/messagesink.h"
#include "platform/poweroff.h"
#include "platform/programfolder.h"
#include "platform/sleeper.h"

namespace {

int Run(console::StationApplication& app, int argc, char** argv) {
    if (console::InstallQtRussian(app) == nullptr)
        std::fprintf(stderr,
                     "Qt's Russian translations are missing: its dialogs stay in English\n");
    platform::SetDecimalSeparator(platform::DecimalSeparatorFromEnvironment());

    // Made when the window's start-up asks for the unit; they outlive it.
    platform::RealSleeper sleeper;
    platform::StderrSink linkMessages;
    std::unique_ptr<StationLinks> links;
    platform::SystemPowerControl power;

    console::ConsoleDeps deps;
    // The program keeps its files beside the executable; the current
    // directory is left as it was.
    deps.programFolder = platform::ExecutableFolder();
    if (argc > 1) deps.commandLineFile = argv[1];
    deps.power = &power;
    deps.makeUnit = [&](const console::UnitWiring& w) -> std::unique_ptr<C_Connect> {
        links = std::make_unique<StationLinks>(&w.ui);
        return std::make_unique<DEVICE_QUELM>(
            UnitDeps{sleeper, w.samples, linkMessages, *links, w.status, w.testZone, &w.scheduler});
    };

    TFBase window(std::move(deps));
    // An exception that reaches the event loop is the window's message.
    app.SetReport([&window](const std::string& text) { window.ShowMes(text, 1, 0); });
    // showMaximized() alone leaves the window as it is without a window manager.
    window.FitToScreen();
    window.show();
    const int status = app.exec();
    app.SetReport({});
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // What still ends the program (an exception on a worker thread) says why.
    std::set_terminate([] {
        const std::exception_ptr error = std::current_exception();
        if (error) std::fprintf(stderr, "%s\n", console::ExceptionText(error).c_str());
        std::abort();
    });
    console::StationApplication app(argc, argv);
    try {
        return Run(app, argc, argv);
    } catch (...) {
        // Before the window or after it: the operator is told, then the program ends.
        const std::string text = console::ExceptionText(std::current_exception());
        std::fprintf(stderr, "%s\n", text.c_str());
        app.SetReport({});
        QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), QString::fromStdString(text));
        return 1;
    }
}
