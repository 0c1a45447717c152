// The application around the window: no exception ends the program from
// inside the event loop.

#include "console/station_app.h"

#include <cstdio>
#include <new>
#include <utility>

namespace console {

std::string ExceptionText(std::exception_ptr error) {
    const std::string head = "ОШИБКА ПРОГРАММЫ: ";
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::bad_alloc&) {
        return head + "НЕДОСТАТОЧНО ПАМЯТИ";
    } catch (const std::exception& e) {
        return head + e.what();
    } catch (...) {
        return head + "НЕИЗВЕСТНАЯ ОШИБКА";
    }
}

StationApplication::StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void StationApplication::SetReport(std::function<void(const std::string&)> report) {
    report_ = std::move(report);
}

bool StationApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Report(ExceptionText(std::current_exception()));
    }
    return false;
}

void StationApplication::Report(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // A report that fails in turn goes to the standard error only.
    if (!report_ || reporting_) return;
    reporting_ = true;
    try {
        report_(text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", ExceptionText(std::current_exception()).c_str());
    }
    reporting_ = false;
}

}  // namespace console
