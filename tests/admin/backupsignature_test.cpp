#include "admin/backupfile.h"
#include "platform/backupsignature.h"
#include "platform/installer.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The export tool knows a backup by how it begins, so that it never writes over one whatever its name: each file
// the backup writer lays out, and each the restore takes, begins as a backup, and a file the restore refuses at its
// start does not.
TEST(BackupSignature, AFileBeginsAsABackupExactlyWhenTheRestoreTakesIt)
{
    backupfile::Contents contents;
    contents.optionFiles = {QStringList{"0", "0", "", "0"}, QStringList{"alcked=0"}, QStringList{}, QStringList{}};
    contents.employees.push_back({QStringList(backupfile::FieldCount, QStringLiteral("12")), {"i080001052004"}, {}});
    const QByteArray written = backupfile::Bytes(contents, installer::EmployeeFields());
    QByteArray edited = written;
    edited.replace("\r\n", "\n").replace("<*OPT32*", "<*opt32*");
    QByteArray trailingBlank = written;
    trailingBlank.replace("<*OPT32*", "<*OPT32* ");

    const struct Case {
        const char* name;
        QByteArray bytes;
        bool backup;
    } cases[] = {
        {"a backup as written", written, true},
        {"a backup of no employees", backupfile::Bytes({}, installer::EmployeeFields()), true},
        {"a backup edited to LF line ends and a lower-case marker", edited, true},
        {"a backup after more empty lines", "\r\n\r\n\n" + written, true},
        {"a line of text before it", "Notes\r\n" + written, false},
        {"a blank after its first marker", trailingBlank, false},
        {"an exported CSV file", "\"Weekday\",\"Date\"\r\n", false},
        {"an empty file", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backupfile::Parse(c.bytes, installer::EmployeeFields()).contents.has_value(), c.backup);
        EXPECT_EQ(backupsignature::BeginsBackup(
                      QByteArrayView(c.bytes).first(std::min(c.bytes.size(), backupsignature::HeadSize))),
                  c.backup);
    }
}

} // namespace
