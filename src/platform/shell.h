#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// Opening files and addresses, printing, starting programs. Nothing goes through a command shell.
class Shell {
public:
    virtual ~Shell() = default;
    static Shell& instance();

    // Each returns whether the request could be handed on; nothing waits for the result.
    virtual bool Open(const QString& fileOrAddress) = 0;
    virtual bool Print(const QString& fileName) = 0;
    virtual bool OpenDateTimeSettings() = 0;
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

class DesktopShell : public Shell {
public:
    bool Open(const QString& fileOrAddress) override;
    bool Print(const QString& fileName) override;
    bool OpenDateTimeSettings() override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;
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

    bool Open(const QString& fileOrAddress) override;
    bool Print(const QString& fileName) override;
    bool OpenDateTimeSettings() override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;

private:
    Shell* previous_;
};

} // namespace kestrum
