#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace kestrum::testing {

// A private home for one test: the registry file, the XDG config, data and runtime directories all point
// into a temporary directory, and are restored afterwards.
class TempEnvironment {
public:
    TempEnvironment();
    ~TempEnvironment();
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

    QString root() const { return dir_.path(); }
    QString registryPath() const { return root() + QStringLiteral("/registry.ini"); }

private:
    void set(const char* name, const QString& value);

    QTemporaryDir dir_;
    std::vector<std::pair<QByteArray, std::pair<bool, QByteArray>>> saved_;
};

// A new installation laid out by the real installer inside a TempEnvironment.
class TempInstallation : public TempEnvironment {
public:
    TempInstallation();

    QString dir() const { return root() + QStringLiteral("/Kestrum"); }
    QString employeesDir() const { return dir() + QStringLiteral("/Employees"); }
    QString path(const QString& relative) const { return dir() + QLatin1Char('/') + relative; }
};

// Program directory of the built executables.
QString binDir();
QString helperPath();

} // namespace kestrum::testing
