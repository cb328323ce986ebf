#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kestrum {

// Opening files and addresses, printing, starting programs. Nothing goes through a command shell.
class Shell {
public:
    virtual ~Shell() = default;
    static Shell& instance();

    // Each returns whether the request could be handed on; nothing waits for the result. Each passes the
    // outside-program gate first: refused, nothing starts and it returns false.
    bool Open(const QString& fileOrAddress);
    bool Print(const QString& fileName);
    bool OpenDateTimeSettings();
    bool StartDetached(const QString& program, const QStringList& arguments);

    // Decides whether another program may start at all; without one every request goes on. Returns the gate it
    // replaces, so the one who installs a gate can put the old one back.
    enum class Request { Open, Print, DateTimeSettings, Start };
    using Gate = std::function<bool(Request)>;
    static Gate SetGate(Gate gate);
    // Told of each request after it was handed on; returns the one it replaces.
    using Started = std::function<void(Request)>;
    static Started SetStarted(Started started);

protected:
    virtual bool doOpen(const QString& fileOrAddress) = 0;
    virtual bool doPrint(const QString& fileName) = 0;
    virtual bool doOpenDateTimeSettings() = 0;
    virtual bool doStartDetached(const QString& program, const QStringList& arguments) = 0;
};

class DesktopShell : public Shell {
protected:
    bool doOpen(const QString& fileOrAddress) override;
    bool doPrint(const QString& fileName) override;
    bool doOpenDateTimeSettings() override;
    bool doStartDetached(const QString& program, const QStringList& arguments) override;
};

// Records the requests instead of carrying them out; installs itself for its lifetime.
class RecordingShell : public Shell {
public:
    struct Call {
        QString verb; // "open", "print", "datetime" or "start"
        QString target;
        QStringList arguments;
    };

    RecordingShell();
    ~RecordingShell() override;

    QList<Call> calls;
    bool result = true;

protected:
    bool doOpen(const QString& fileOrAddress) override;
    bool doPrint(const QString& fileName) override;
    bool doOpenDateTimeSettings() override;
    bool doStartDetached(const QString& program, const QStringList& arguments) override;

private:
    Shell* previous_;
};

} // namespace kestrum
