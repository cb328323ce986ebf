#pragma once

#include <QApplication>
#include <exception>
#include <utility>

namespace kestrum {

// Shows an exception as the class library's default handler did: an error box captioned with the
// application's title, the message ending in a full stop.
void ReportException(const std::exception& error);

// Runs a handler body so that no exception unwinds into Qt.
template <class F> void Guarded(F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (const std::exception& error) {
        ReportException(error);
    }
}

// The last line of defence: an exception escaping an event handler becomes a message box.
class KestrumApplication : public QApplication {
public:
    KestrumApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kestrum
