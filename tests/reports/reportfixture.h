/*
 * Gives report tests a new installation whose employee table is opened exclusively through the
 * main form state, with the company name and the overtime and rounding settings filled in. A
 * scripted prompter and a recording shell stand in for user dialogs and launched programs.
 * AddEmployee writes rows, Context bundles the open table and main-state values for a report run,
 * and TableRows reads back a table a run has written. The constructor body uses the installation's
 * directory, which works because installation is declared, and so constructed, before main.
 */
#pragma once

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/table.h"
#include "qtprint.h"
#include "reports/reportrun.h"
#include "tempinstallation.h"

#include <QHash>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace kestrum::testing {

// A new installation whose employee table is open as the main form holds it, with a scripted prompter and a
// shell that records what it is asked to do.
class ReportFixture : public ::testing::Test {
protected:
    ReportFixture()
    {
        SetInstallPaths(main, installation.dir());
        main.CompanyName = QStringLiteral("Acme & Sons <East>");
        main.OvertimeBasis = QStringLiteral("8");
        main.RoundingMode = QStringLiteral("1");
        main.employees.SetFileName(main.EmployeesDir + QStringLiteral("/trkddx.db"));
        main.employees.Open(Table::OpenMode::Exclusive);
    }

    void AddEmployee(const QHash<QString, QString>& fields)
    {
        // SSN and both wages get defaults first, so a caller's fields, written afterwards,
        // override them and rows without them still post.
        main.employees.Append();
        main.employees.SetFieldByName(QStringLiteral("SSN"), QStringLiteral("--"));
        main.employees.SetFieldByName(QStringLiteral("Wage"), QStringLiteral("0.00"));
        main.employees.SetFieldByName(QStringLiteral("OWage"), QStringLiteral("0.00"));
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            main.employees.SetFieldByName(it.key(), it.value());
        main.employees.Post();
    }

    ReportContext Context()
    {
        // The last member is left value-initialized.
        return {main.employees, main.CompanyName, main.EmployeesDir, main.OvertimeBasis, main.Reporting, {}};
    }

    // Every row of a report table, each column's text.
    std::vector<QStringList> TableRows(const QString& tableName)
    {
        // The report table sits in the employees directory, beside the employee table.
        Table table(main.EmployeesDir + u'/' + tableName);
        table.Open(Table::OpenMode::Shared);
        std::vector<QStringList> rows;
        QStringList names;
        // Columns are read in the table's own field order, so each row lines up with Fields().
        for (const FieldDef& field : table.Fields())
            names.append(field.name);
        for (const std::vector<QString>& row : table.ReadColumns(names))
            rows.push_back(QStringList(row.begin(), row.end()));
        return rows;
    }

    TempInstallation installation;
    MainFormState main;
    ScriptedPrompter prompter;
    RecordingShell shell;
};

} // namespace kestrum::testing
