/*
 * Turns the report dialog's remembered choices to and from key=value lines. Complete appends any
 * missing key with its default, Read maps each key to a flag or to the break-minutes text, and
 * Store writes them back in place. Read expects lines that have been through Complete.
 */
#include "reports/reportmemory.h"

#include "clock/optionfiles.h"

#include <array>

namespace kestrum {

namespace {

struct Key {
    const char* name;
    const char* defaultValue;
};
// Each key with the default Complete appends for it: every flag starts off and bval starts at 30.
constexpr std::array<Key, 8> keys = {{{"type", "0"},
                                      {"selAll", "0"},
                                      {"output", "0"},
                                      {"hours", "0"},
                                      {"ssn", "0"},
                                      {"gpay", "0"},
                                      {"break", "0"},
                                      {"bval", "30"}}};

// Any value other than "0" reads as on, so "1" and "yes" are both true.
bool on(const QStringList& lines, const char* key) { return keyvalue::Value(lines, QLatin1String(key)) != u"0"; }
// Only "0" or "1" is ever written back, so a stored "yes" becomes "1" on the next Store.
QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

QStringList ReportMemory::Complete(QStringList lines)
{
    for (const Key& key : keys) {
        // A key already present anywhere keeps its line and value. From {"hours=1"}, only the
        // other seven keys are appended, in key order.
        if (keyvalue::IndexOfName(lines, QLatin1String(key.name)) < 0)
            lines.append(QLatin1String(key.name) + u'=' + QLatin1String(key.defaultValue));
    }
    return lines;
}

ReportMemory ReportMemory::Read(const QStringList& lines)
{
    ReportMemory memory;
    memory.byDepartment = on(lines, "type");
    memory.selectIndividually = on(lines, "selAll");
    memory.exportTable = on(lines, "output");
    memory.hundredths = on(lines, "hours");
    memory.showSsn = on(lines, "ssn");
    memory.grossPay = on(lines, "gpay");
    memory.breakOn = on(lines, "break");
    memory.breakMinutes = keyvalue::Value(lines, QStringLiteral("bval"));
    return memory;
}

void ReportMemory::Store(QStringList& lines) const
{
    keyvalue::SetValue(lines, QStringLiteral("type"), flag(byDepartment));
    keyvalue::SetValue(lines, QStringLiteral("selAll"), flag(selectIndividually));
    keyvalue::SetValue(lines, QStringLiteral("output"), flag(exportTable));
    keyvalue::SetValue(lines, QStringLiteral("hours"), flag(hundredths));
    keyvalue::SetValue(lines, QStringLiteral("ssn"), flag(showSsn));
    keyvalue::SetValue(lines, QStringLiteral("gpay"), flag(grossPay));
    keyvalue::SetValue(lines, QStringLiteral("break"), flag(breakOn));
    // toInt gives 0 for empty or non-numeric text, so "" is stored as 0 and "030" as 30.
    keyvalue::SetValue(lines, QStringLiteral("bval"), QString::number(breakMinutes.toInt()));
}

} // namespace kestrum
