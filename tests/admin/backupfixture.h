/*
 * Builds a temporary installation for backup tests. The constructor points MainFormState at the
 * installation, writes four option files with fixed bytes and opens the employee table
 * exclusively, so each test starts from the same files. Tests fill the table through add or
 * addStaff, go past Table with putRaw, and read the state back through rows, field, optionBytes,
 * filesBesideTheTables and archiveFiles to compare it before and after an operation.
 */
#pragma once

#include "../clock/filesnapshot.h"
#include "admin/backupjobs.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "qtstream.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

namespace kestrum::testing {

// An installation with all four option files and the employee table open as the program opens it.
class BackupInstallation {
public:
    using Rows = std::vector<std::vector<QString>>;

    // The administrator password, which the restore is given.
    static inline const QString adminPassword = QStringLiteral("Secret1");
    // The administrator password "Secret1" hashed with few iterations, its salt and key holding "/", "+" and "=".
    static inline const QString passwordHash =
        QStringLiteral("$pbkdf2-sha256$1000$+/+/S2VzdHJ1bS1zYWx0IQ==$zHGmzLH+EJeGpskeqaZI3cF6ykUWYUPFHecl+bi4fPA=");
    // opt32.dll holds the password hash and empty lines the restore must keep.
    static inline const QByteArray opt32 = "0\r\n0\r\n" + passwordHash.toLatin1() +
                                           "\r\n\r\n1\r\n0\r\n1\r\n0\r\nCOM1\r\n"
                                           "\r\n0\r\n3243\r\n0\r\n1\r\n";
    static inline const QByteArray opt64 = "alcked=0\r\nhdpscd=1\r\neditemp=1\r\nlcktime=0\r\nhrrnd=15\r\ndirrnd=1\r\n"
                                           "otthresh=40\r\nextdev=0\r\nfdte=01012004\r\ntrkday=06282004\r\n"
                                           "dysleft=-2\r\nlckexit=0\r\n";
    static inline const QByteArray compinf = "name=Acme Bakery\r\naddr1=1 Main St\r\ncity=Springfield\r\n";
    static inline const QByteArray dept = "Kitchen\r\nFront\r\n";

    BackupInstallation()
    {
        // SetInstallPaths must run first, because optionPaths reads the paths it sets on main and
        // the option files are written to those paths.
        SetInstallPaths(main, install.dir());
        writeOptionFiles({opt32, opt64, compinf, dept});
        main.employees.SetFileName(install.employeesDir() + QStringLiteral("/trkddx.db"));
        main.employees.Open(Table::OpenMode::Exclusive);
    }

    // Paths in the same order as the four byte arrays: opt32, opt64, company info and departments.
    std::array<QString, 4> optionPaths() const
    {
        return {main.Opt32Path, main.Opt64Path, main.CompanyInfoPath, main.DepartmentsPath};
    }
    std::array<QByteArray, 4> optionBytes() const
    {
        std::array<QByteArray, 4> bytes;
        for (int i = 0; i < 4; ++i)
            bytes[i] = fileBytes(optionPaths()[i]);
        return bytes;
    }
    void writeOptionFiles(const std::array<QByteArray, 4>& bytes)
    {
        for (int i = 0; i < 4; ++i)
            putBytes(optionPaths()[i], bytes[i]);
    }

    // Appends and posts one record; fields not set here keep whatever Append gives them. InOut
    // gets the last line of data, or empty when data has no lines.
    void add(const QString& name, const QString& passcode, const QString& data, const QString& vacSic = {})
    {
        Table& table = main.employees;
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), name);
        table.SetFieldByName(QStringLiteral("Passcode"), passcode);
        table.SetFieldByName(QStringLiteral("Wage"), QStringLiteral("12.50"));
        table.SetFieldByName(QStringLiteral("SSN"), QStringLiteral("123-45-6789"));
        const QStringList card = textfile::splitLines(data);
        table.SetFieldByName(QStringLiteral("InOut"), card.isEmpty() ? QString() : card.last());
        table.SetFieldByName(QStringLiteral("Vacation"), QStringLiteral("1205"));
        table.SetFieldByName(QStringLiteral("Data"), data);
        table.SetFieldByName(QStringLiteral("VacSic"), vacSic);
        table.Post();
    }
    // Three employees: lines on both sides of 03/31/2004, one out of order, and one without any.
    void addStaff()
    {
        add(QStringLiteral("Ann  Lee"), QStringLiteral("1234"),
            QStringLiteral("i080003302004\r\no170003302004\r\ni220003312004\r\no060004012004\r\ni080004022004\r\n"),
            QStringLiteral("v080003312004\r\ns040004012004\r\n"));
        add(QStringLiteral("Bo  Chan"), QStringLiteral("5678"),
            QStringLiteral("i080004052004\r\no170004052004\r\ni080003012004\r\no170003012004\r\n"));
        add(QStringLiteral("Cy  Diaz"), QStringLiteral("9012"), QString());
    }

    // Writes the value straight into the table's file, past what Table allows, as another program may.
    void putRaw(const QString& passcode, const char* column, const QString& value)
    {
        // The table is closed first so the raw connection does not meet its exclusive open. It is
        // reopened the same way afterwards so later table calls see the new value.
        main.employees.Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(main.employees.FileName()).constData(), &db), SQLITE_OK);
        // The column name is pasted into the SQL text while both values are bound; every row whose
        // Passcode equals the given one is changed.
        const QByteArray update = QByteArray("UPDATE data SET ") + column + " = ?1 WHERE Passcode = ?2";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, update.constData(), -1, &statement, nullptr), SQLITE_OK);
        const QByteArray text = value.toUtf8();
        const QByteArray code = passcode.toUtf8();
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        main.employees.Open(Table::OpenMode::Exclusive);
    }

    // One row per record, with every column in the order Fields lists them, for whole-table
    // comparisons.
    Rows rows() const
    {
        QStringList names;
        for (const FieldDef& field : main.employees.Fields())
            names.append(field.name);
        return main.employees.ReadColumns(names);
    }
    QString field(int row, const char* name) const
    {
        // row is a 0-based position in the ReadColumns result; at() throws std::out_of_range when
        // it is past the last row.
        return main.employees.ReadColumns({QLatin1String(name)}).at(static_cast<size_t>(row)).at(0);
    }
    // Every file of the installation but the tables, whose journal a rolled-back write may touch, with its digest.
    QStringList filesBesideTheTables() const
    {
        // The negative look-ahead keeps every entry whose path does not start with "/Employees/".
        return snapshot(install.dir()).filter(QRegularExpression(QStringLiteral("^/(?!Employees/)")));
    }
    QString archiveDir() const { return install.path(QStringLiteral("Archive")); }
    // Hidden files count too; only files are listed, not directories.
    QStringList archiveFiles() const { return QDir(archiveDir()).entryList(QDir::Files | QDir::Hidden); }

    // Declared before main, so the temporary installation exists before main is built and the
    // constructor can use its directory.
    TempInstallation install;
    MainFormState main;
};

} // namespace kestrum::testing
