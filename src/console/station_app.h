#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

namespace console {

// The operator's words for an exception that reached the top: what it says,
// or that it said nothing.
std::string ExceptionText(std::exception_ptr error);

// The application: an exception that escapes an event handler, a timer or a
// slot is caught where the event loop hands the event over, shown to the
// operator, and the program goes on.
class StationApplication final : public QApplication {
public:
    StationApplication(int& argc, char** argv);

    // Where an exception's text goes (the window's message); until set, the
    // standard error.
    void SetReport(std::function<void(const std::string&)> report);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Report(const std::string& text);

    std::function<void(const std::string&)> report_;
    bool reporting_ = false;
};

}  // namespace console
