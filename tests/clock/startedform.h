/*
 * Builds a temporary installation, fills its employee table and shows the clock window on it. It
 * also gives helpers to type at the passcode box and to read back fields and the clocked-in list.
 * The constructor patches opt32.dll before any start. start() then writes the table, shows the
 * form and keeps the start-up messages apart from later ones, so a test calls it once before
 * punching.
 */
#pragma once

#include "clock/mainform.h"
#include "clock/splashform.h"
#include "filesnapshot.h"
#include "listenport.h"
#include "platform/beeper.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "tempinstallation.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrum::testing {

const QColor lime(0, 255, 0);
const QColor black(0, 0, 0);

inline QColor fontColor(const QWidget* label) { return label->palette().color(QPalette::WindowText); }

struct Employee {
    const char* name;
    const char* passcode;
    const char* inOut;
    const char* card;
};

// The main window started on a temporary installation with the employees a test gives it.
class StartedForm : public ::testing::Test {
protected:
    StartedForm()
    {
        QStringList lines = *textfile::readLines(install.path(QStringLiteral("opt32.dll")));
        lines[2] = QStringLiteral("SCRAMBLED");
        lines[11] = QString::number(kestrum::testing::PortToTry());
        textfile::writeLines(install.path(QStringLiteral("opt32.dll")), lines);
        // Start-up pauses become a no-op so tests do not wait through them.
        form.SetStartupPause([](int) {});
    }
    ~StartedForm() override
    {
        // Frees the SplashForm that start() created and resets the pointer.
        delete splashForm;
        splashForm = nullptr;
    }

    QString tablePath() const { return install.employeesDir() + QStringLiteral("/trkddx.db"); }

    // Adds the employees to the table, then starts the program on it.
    void start(std::initializer_list<Employee> employees, const QByteArray& opt64 = {})
    {
        // An empty opt64 leaves the installation's own file in place.
        if (!opt64.isEmpty())
            putBytes(install.path(QStringLiteral("opt64.dll")), opt64);
        {
            // The table lives in its own block, so it is closed before the form opens it
            // exclusively.
            Table table(tablePath());
            table.Open(Table::OpenMode::Exclusive);
            for (const Employee& e : employees) {
                table.Append();
                table.SetFieldByName(QStringLiteral("Name"), QString::fromUtf8(e.name));
                table.SetFieldByName(QStringLiteral("Passcode"), QLatin1String(e.passcode));
                table.SetFieldByName(QStringLiteral("InOut"), QLatin1String(e.inOut));
                table.SetFieldByName(QStringLiteral("Data"), QLatin1String(e.card));
                table.Post();
            }
        }
        splashForm = new SplashForm;
        form.show();
        ASSERT_TRUE(form.StartupDone());
        // Messages shown while starting are kept in startupMessages, then cleared, so later checks
        // see only what the test itself caused.
        startupMessages = prompter.messages();
        prompter.clear();
    }

    void type(const char* keys) { QTest::keyClicks(form.passcodeEdit, QLatin1String(keys)); }
    void enter() { QTest::keyClick(form.passcodeEdit, Qt::Key_Return); }
    void punch(const char* passcode)
    {
        type(passcode);
        enter();
    }
    QString field(const char* passcode, const char* name)
    {
        // Locate makes the matching employee the current record, which FieldByName then reads; a
        // passcode with no row fails the test.
        EXPECT_TRUE(form.employees.Locate(QStringLiteral("Passcode"), QLatin1String(passcode), Table::Match::Exact));
        return form.employees.FieldByName(QLatin1String(name));
    }
    QStringList listed() const
    {
        const QString text = form.clockedInView->toPlainText();
        // An empty view gives an empty list, not a list holding one empty string.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Moves the focus away, so a test sees the form give it back to the passcode box.
    void focusElsewhere()
    {
        form.clockedInView->setFocus();
        // Fails the test at once if the view did not take the focus, since the later check would
        // prove nothing.
        ASSERT_EQ(form.focusWidget(), form.clockedInView);
    }

    TempInstallation install;
    // The clock's 17:04 is what shows as "5:04pm" in the clocked-in list.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(17, 4, 9))};
    ScriptedPrompter prompter;
    RecordingBeeper beeper;
    ClockWindow form;
    QStringList startupMessages;
};

} // namespace kestrum::testing
