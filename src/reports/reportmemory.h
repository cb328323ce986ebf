#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// The report dialog's remembered choices, kept as key=value lines in rpMem.dll. Any value other than "0"
// counts as "1"; lines of other keys are kept as they are.
struct ReportMemory {
    bool byDepartment = false;                   // type
    bool selectIndividually = false;             // selAll
    bool exportTable = false;                    // output
    bool hundredths = false;                     // hours: "12.50" rather than "12:30"
    bool showSsn = false;                        // ssn
    bool grossPay = false;                       // gpay
    bool breakOn = false;                        // break
    QString breakMinutes = QStringLiteral("30"); // bval, as stored

    // Appends each missing key with its default, in the order type, selAll, output, hours, ssn, gpay, break, bval.
    static QStringList Complete(QStringList lines);
    // The choices of completed lines.
    static ReportMemory Read(const QStringList& lines);
    // Replaces each key's line, or appends it; bval as a whole number without leading zeros (empty is 0).
    void Store(QStringList& lines) const;
};

} // namespace kestrum
