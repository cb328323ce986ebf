#pragma once

#include <QObject>

class QSocketNotifier;

namespace kestrum {

// SIGTERM, SIGINT and SIGHUP (the end of the session) are handed to the GUI thread as `received`, so the
// program ends the ordinary way instead of being killed in the middle of its work. One at a time.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kestrum
