#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace kestrum::testing {

// The file systems of USB sticks as Linux shows them through their FUSE drivers: every file with execute bits, and
// on FAT through fusefat no permissions at all (fchmod answers ENOSYS) and no hard links.
enum class Medium { ExFat, Ntfs, Fat };
inline const QList<Medium> AllMedia{Medium::ExFat, Medium::Ntfs, Medium::Fat};
const char* NameOf(Medium medium);

// A small image of the medium, made by its Debian tools and mounted through its FUSE driver on a folder of its
// own; unmounted at the end. Mounting needs root, in a mount namespace of the test's own (InOwnMountNamespace).
class MountedMedium {
public:
    explicit MountedMedium(Medium medium);
    ~MountedMedium();
    MountedMedium(const MountedMedium&) = delete;
    MountedMedium& operator=(const MountedMedium&) = delete;

    // Why it could not be mounted; empty once it is.
    QString failure() const { return failure_; }
    QString path() const { return dir_.filePath(QStringLiteral("mount")); }

private:
    QTemporaryDir dir_;
    QString failure_;
    bool mounted_ = false;
};

// Runs the tests the filter names again, in a mount namespace of their own, so that what they mount is seen by no
// other process and goes with them. True in that run; in the test that started it, false, after the run's result
// was taken as the test's own.
bool InOwnMountNamespace(const QString& filter);

} // namespace kestrum::testing
