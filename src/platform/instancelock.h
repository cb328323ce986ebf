#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kestrum {

// Keeps a program to one running copy per user: a lock file in the runtime directory. A lock left behind by
// a process that has died is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name = QStringLiteral("Kestrum"));
    ~InstanceLock();

    // The folder of the lock: the runtime directory, else one of the user's own in the temporary folder.
    static QString lockDirectory();

    // Why the lock folder cannot be trusted, as a message; empty when it is the user's own folder that no one
    // else may enter (anyone else could otherwise hold the lock, or take it away). Then tryLock fails.
    const QString& Refusal() const { return refusal_; }

    // False when another live process holds the lock, or the lock cannot be taken at all.
    bool tryLock();
    void unlock();

private:
    QString refusal_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace kestrum
