/*
 * Makes, formats and mounts small file system images for tests, and reruns a test inside private
 * mount and process namespaces. MountedMedium's constructor makes an image in its temporary
 * directory, formats it with the medium's tool and mounts it on path(), keeping the first tool's
 * complaint in failure_; its destructor unmounts only what was mounted. InOwnMountNamespace starts
 * this test binary again under unshare, marked by an environment variable, and turns the inner
 * run's outcome into this test's failure or skip.
 */
#include "removablemedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kestrum::testing {

namespace {

// Set to "1" for the inner run; while it is set, InOwnMountNamespace returns true, so the inner
// run starts no further run.
const char* const kInside = "KESTRUM_TEST_IN_OWN_MOUNT_NAMESPACE";

// Runs a tool; empty when it ends well, else what it said.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged channels let a failure message carry both the tool's output and its errors; callers
    // take only an empty result as success.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not end: %2").arg(program, process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

} // namespace

const char* NameOf(Medium medium)
{
    switch (medium) {
    case Medium::ExFat: return "exFAT";
    case Medium::Ntfs: return "NTFS";
    case Medium::Fat: return "FAT";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

MountedMedium::MountedMedium(Medium medium)
{
    const QString image = dir_.filePath(QStringLiteral("stick.img"));
    if (!QDir().mkdir(path()) ||
        run(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("16M"), image}).size() > 0) {
        failure_ = QStringLiteral("cannot make the image in %1").arg(dir_.path());
        return;
    }
    // scripts/deps.sh installs each tool.
    switch (medium) {
    case Medium::ExFat:
        // Each mount step runs only when formatting left failure_ empty, so failure_ ends up
        // holding the first failing tool's message.
        failure_ = run(QStringLiteral("mkfs.exfat"), {image});
        // The driver takes a block device: mount gives it a loop device, freed again at the unmount.
        if (failure_.isEmpty())
            failure_ = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("exfat-fuse"),
                                                     QStringLiteral("-o"), QStringLiteral("loop"), image, path()});
        break;
    case Medium::Ntfs:
        failure_ = run(QStringLiteral("mkntfs"), {QStringLiteral("-F"), QStringLiteral("-q"), image});
        if (failure_.isEmpty())
            failure_ = run(QStringLiteral("ntfs-3g"), {image, path()});
        break;
    case Medium::Fat:
        failure_ = run(QStringLiteral("mkfs.vfat"), {image});
        if (failure_.isEmpty())
            failure_ = run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
        break;
    }
    // mounted_ stays false after any failure, so the destructor never unmounts a folder nothing
    // was mounted on.
    mounted_ = failure_.isEmpty();
}

// The body runs before dir_ removes the image and folder, so the unmount comes first; when a plain
// unmount fails, MNT_DETACH detaches the mount lazily so the test can still end.
MountedMedium::~MountedMedium()
{
    // The driver ends with its mount.
    if (mounted_ && ::umount2(QFile::encodeName(path()).constData(), 0) != 0)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool InOwnMountNamespace(const QString& filter)
{
    if (!qEnvironmentVariableIsEmpty(kInside))
        return true;
    // A process namespace too, of which the run is the first process: when it ends, every driver it started ends
    // with it, also one that hangs. Without root, a user namespace as well: the drivers may still mount there, or
    // the test says why not.
    QStringList unshare{QStringLiteral("--mount"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                        QStringLiteral("--kill-child")};
    if (::geteuid() != 0)
        unshare.prepend(QStringLiteral("--map-root-user"));
    QProcess self;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInside), QStringLiteral("1"));
    self.setProcessEnvironment(environment);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QStringLiteral("unshare"), unshare + QStringList{QCoreApplication::applicationFilePath(),
                                                                QStringLiteral("--gtest_filter=") + filter});
    // After 110 seconds the inner run is killed, and whatever it printed goes into the failure.
    if (!self.waitForFinished(110000)) {
        self.kill();
        self.waitForFinished();
        ADD_FAILURE() << "the run in its own mount namespace did not end:\n" << self.readAll().constData();
        return false;
    }
    const QString output = QString::fromLocal8Bit(self.readAll());
    // A zero exit code is not enough: the output must report exactly one test passed or skipped,
    // so the filter is expected to name a single test.
    const bool skipped = output.contains(QLatin1String("[  SKIPPED ] 1 test"));
    if (self.exitStatus() != QProcess::NormalExit || self.exitCode() != 0 ||
        !(skipped || output.contains(QLatin1String("[  PASSED  ] 1 test.")))) {
        ADD_FAILURE() << "in its own mount namespace (unshare " << unshare.join(QLatin1Char(' ')).toStdString()
                      << "):\n"
                      << output.toStdString();
        return false;
    }
    if (skipped) {
        // The reason is the line after "Skipped" in the inner output; reporting it as a skip keeps
        // this outer test from counting as passed.
        const QString why = QRegularExpression(QStringLiteral("Skipped\\n(.*)\\n")).match(output).captured(1);
        GTEST_MESSAGE_AT_(__FILE__, __LINE__, ("in its own mount namespace: " + why.toStdString()).c_str(),
                          ::testing::TestPartResult::kSkip);
    }
    // False after a pass or a skip alike, so the caller's test body does not go on outside the
    // namespace.
    return false;
}

} // namespace kestrum::testing
