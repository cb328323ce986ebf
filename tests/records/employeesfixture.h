#pragma once

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "tempinstallation.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace kestrum::testing {

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

using Fields = std::map<QString, QString>;

// A week of every kind: midnight to half past noon, a day off, a night shift, a usual day, to the last minute.
inline const QString mixedSchedule =
    QStringLiteral("M0000-1230TNNNN-NNNNW2200-0600H0800-1700F1305-2359SNNNN-NNNNU1200-1200");

// An employee with every field filled, as the editor stores one; a card and vacation/sick lines come on top.
inline const Fields fullEmployee{{"Name", "Ann Marie Lee"},
                                 {"Passcode", "1234"},
                                 {"Address", "12 Elm St"},
                                 {"City", "Springfield"},
                                 {"State", "IL"},
                                 {"Zip", "62701-1234"},
                                 {"Wage", "12.50"},
                                 {"OWage", "18.75"},
                                 {"Title", "Cook"},
                                 {"SSN", "123-45-6789"},
                                 {"Department", "Kitchen"},
                                 {"Schedule", mixedSchedule},
                                 {"SchOn", "ON"},
                                 {"Vacation", "1205"},
                                 {"Sick", "4000"},
                                 {"InOut", ""},
                                 {"Data", ""},
                                 {"VacSic", ""}};

// A real employee table in a temporary installation, opened as the program opens it, the main form's shared
// state on it, and a scripted prompter.
class EmployeesTest : public ::testing::Test {
protected:
    EmployeesTest()
    {
        SetInstallPaths(main, install.dir());
        employees.SetFileName(install.employeesDir() + QStringLiteral("/trkddx.db"));
        employees.Open(Table::OpenMode::Exclusive);
    }

    qint64 add(const Fields& fields)
    {
        employees.Append();
        for (const auto& [name, value] : fields)
            employees.SetFieldByName(name, value);
        employees.Post();
        return employees.RecordId();
    }
    qint64 add(const QString& name, const QString& passcode, const QString& card = {})
    {
        return add({{"Name", name}, {"Passcode", passcode}, {"Data", card}});
    }
    QString field(qint64 id, const char* name)
    {
        EXPECT_TRUE(employees.GotoRecord(id));
        return employees.FieldByName(QLatin1String(name));
    }
    // Every record, every field, in table order: to prove that something changed nothing.
    QStringList dump()
    {
        QStringList rows;
        for (employees.First(); !employees.Eof(); employees.Next()) {
            QStringList row;
            for (const FieldDef& f : employees.Fields())
                row << employees.FieldByName(f.name);
            rows << row.join(u'|');
        }
        return rows;
    }
    QString temp(const QString& name) const { return install.root() + u'/' + name; }

    TempInstallation install;
    MainFormState main;
    Table& employees = main.employees;
    ScriptedPrompter prompter;
};

} // namespace kestrum::testing
