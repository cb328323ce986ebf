/*
 * Gives tests a started main window with a serial scanner. COM3 and COM5 are mapped to two
 * pseudo-terminals, and COM3 is written as the serial port in opt32.dll so start-up opens it. The
 * helpers start the window with two employees, with or without a port. They read opt32.dll back
 * and wait up to five seconds, while events run, for the clocked-in list or the prompter's
 * messages.
 */
#pragma once

#include "clock/optionfiles.h"
#include "pseudoterminal.h"
#include "startedform.h"

namespace kestrum::testing {

// The main window with a scanner on COM3, opened at start-up, and a second device on COM5.
class ScannerForm : public StartedForm {
protected:
    ScannerForm()
    {
        MapPorts({{QStringLiteral("COM3"), scanner.path()}, {QStringLiteral("COM5"), second.path()}});
        Opt32File::WriteLine(install.path(QStringLiteral("opt32.dll")), Opt32File::SerialPortLine,
                             QStringLiteral("COM3"));
    }

    void startWithEmployees(const QByteArray& opt64 = {})
    {
        start({{"Ann Lee", "1234", "", ""}, {"Bob Roe", "5678", "", ""}}, opt64);
        ASSERT_TRUE(form.CommPortOpen());
    }
    void startWithoutPort()
    {
        // A port line of 0 makes start-up open no port, as the assertion below checks.
        Opt32File::WriteLine(install.path(QStringLiteral("opt32.dll")), Opt32File::SerialPortLine, QStringLiteral("0"));
        start({{"Ann Lee", "1234", "", ""}, {"Bob Roe", "5678", "", ""}});
        ASSERT_FALSE(form.CommPortOpen());
    }
    QStringList opt32() const { return *textfile::readLines(install.path(QStringLiteral("opt32.dll"))); }
    bool waitForList(const QStringList& expected)
    {
        return QTest::qWaitFor([&] { return listed() == expected; }, 5000);
    }
    bool waitForMessages(int count)
    {
        return QTest::qWaitFor([&] { return prompter.messages().size() >= count; }, 5000);
    }

    PseudoTerminal scanner;
    PseudoTerminal second;
};

} // namespace kestrum::testing
