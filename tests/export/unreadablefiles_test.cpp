#include "export/dialogscript.h"
#include "export/exportoptions.h"
#include "export/htmlexport.h"
#include "nooverride.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "setupprocess.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace kestrum {
namespace {

using testing::TempEnvironment;

// What a reader of the file said: the message of the error it threw, or the exit status and standard error of
// the program that read it.
using Reader = std::function<QString(const QString& path, const QString& home)>;

template <typename Read> QString thrown(Read read)
{
    try {
        read();
    } catch (const FileError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

const StoredSettings kAll{StoredSetting::soExportType, StoredSetting::soFileName, StoredSetting::soOpenAfterExport,
                          StoredSetting::soFormats, StoredSetting::soFields};
const QStringList kFields{QStringLiteral("Name"), QStringLiteral("SSN"), QStringLiteral("Overtime")};

// A file that is there but cannot be read is an error naming it and the reason, and it is never written over:
// not by the registry's writers, not by a save of export options or of a colour template.
TEST(Readers, AFileThatCannotBeReadIsAnErrorAndStaysAsItIs)
{
    struct Case {
        const char* name;
        const char* file; // in the test's home; the registry is where KESTRUM_REGISTRY points
        Reader read;
        QString said; // %1 the file, %2 the reason
    } cases[] = {
        {"the registry, by KestrumSetup", "registry.ini",
         [](const QString&, const QString& home) {
             QProcess setup;
             testing::startSetup(setup, {home + QStringLiteral("/Kestrum")}, home);
             const testing::SetupRun run = testing::finishSetup(setup);
             EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Kestrum"))) << "laid out all the same";
             return QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err);
         },
         QStringLiteral("exit 1: Cannot read the registry %1: %2; nothing was changed.\n")},
        {"the registry, by a program that writes a value", "registry.ini",
         [](const QString&, const QString&) {
             return thrown([] {
                 const RegistryLock lock;
                 Registry().WriteString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue),
                                        QStringLiteral("\"/usr/bin/KestrumDesk\" autorun"));
             });
         },
         QStringLiteral("Cannot read the registry %1: %2")},
        {"export options, loaded", "summary.cfg",
         [](const QString& path, const QString&) {
             ExportOptionsState state;
             const QString said = thrown([&] { LoadExportOptions(path, kAll, state, ExportFormats(), kFields); });
             EXPECT_EQ(state, ExportOptionsState()) << "the dialog's settings changed";
             return said;
         },
         QStringLiteral("Cannot open the file %1: %2")},
        {"export options, saved", "summary.cfg",
         [](const QString& path, const QString&) {
             ExportOptionsState state;
             state.fileName = QStringLiteral("/home/ann/summary.csv");
             return thrown([&] { SaveExportOptions(path, kAll, state, kFields); });
         },
         QStringLiteral("Cannot open the file %1: %2")},
        {"a colour template, loaded", "colours.htf",
         [](const QString& path, const QString&) {
             HtmlWriter writer;
             const HtmlWriter before;
             const QString said = thrown([&] { writer.LoadTemplateFromFile(path); });
             EXPECT_EQ(writer.HTMLOptions, before.HTMLOptions) << "the page's colours changed";
             EXPECT_EQ(writer.TableOptions, before.TableOptions) << "the table's colours changed";
             return said;
         },
         QStringLiteral("Cannot open the file %1: %2")},
        {"a colour template, saved", "colours.htf",
         [](const QString& path, const QString&) {
             const HtmlWriter writer;
             return thrown([&] { writer.SaveTemplateToFile(path); });
         },
         QStringLiteral("Cannot open the file %1: %2")},
        {"the export dialog's script", "script.txt",
         [](const QString& path, const QString&) {
             QProcess tool;
             QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
             environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
             environment.insert(QLatin1String(DialogScript::EnvironmentVariable), path);
             tool.setProcessEnvironment(environment);
             tool.setChildProcessModifier([] { testing::DropFileOverridesForExec(); });
             tool.start(testing::binDir() + QStringLiteral("/KestrumExport"), {});
             tool.waitForFinished(60000);
             return QStringLiteral("exit %1: %2")
                 .arg(tool.exitCode())
                 .arg(QString::fromUtf8(tool.readAllStandardError()));
         },
         QStringLiteral("exit 1: script: Cannot open the file %1: %2\n")},
    };
    const QByteArray bytes = "[General]\r\nExportType=3\r\n[software\\KestrumDesk]\r\nInstallPath=/srv/kestrum\r\n";
    enum class Way { ModeZero, Folder };
    for (const Case& c : cases) {
        for (const Way way : {Way::ModeZero, Way::Folder}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::ModeZero ? ", mode 000" : ", a folder in its place"));
            TempEnvironment home;
            const QString path = home.root() + QLatin1Char('/') + QLatin1String(c.file);
            QString said;
            if (way == Way::ModeZero) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytes);
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
                {
                    const testing::WithoutFileOverrides asAnyone;
                    said = c.read(path, home.root());
                }
                ::chmod(QFile::encodeName(path).constData(), 0600);
                EXPECT_EQ(said.toStdString(),
                          QString(c.said).arg(path, QStringLiteral("Permission denied")).toStdString());
                QFile after(path);
                ASSERT_TRUE(after.open(QIODevice::ReadOnly));
                EXPECT_EQ(after.readAll(), bytes);
            } else {
                ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
                said = c.read(path, home.root());
                EXPECT_EQ(said.toStdString(),
                          QString(c.said).arg(path, QStringLiteral("it is a folder, not a file")).toStdString());
                EXPECT_TRUE(QFileInfo(path).isDir());
                EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                          QStringList{QStringLiteral("inside")});
            }
        }
    }
}

} // namespace
} // namespace kestrum
