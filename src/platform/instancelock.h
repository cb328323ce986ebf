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

    static QString lockPath(const QString& name);

    // False when another live process holds the lock, or the lock cannot be taken at all.
    bool tryLock();
    void unlock();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace kestrum
