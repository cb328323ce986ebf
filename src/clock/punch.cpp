#include "clock/punch.h"

#include "clock/punchline.h"
#include "platform/error.h"
#include "platform/table.h"

#include <algorithm>

namespace kestrum {

PunchOutcome Punch(Table& employees, const QString& passcode, const QDateTime& now)
{
    PunchOutcome outcome;
    outcome.listTime = punchline::FormatTime12(punchline::Make(QLatin1Char('i'), now).mid(1, 4));
    if (!employees.Locate(QStringLiteral("Passcode"), passcode))
        return outcome;
    outcome.found = true;
    employees.Edit();
    try {
        const QString card = employees.FieldByName(QStringLiteral("Data"));
        outcome.name = employees.FieldByName(QStringLiteral("Name"));
        outcome.kind = punchline::NextKind(card);
        outcome.line = punchline::Make(outcome.kind, now);
        employees.SetFieldByName(QStringLiteral("InOut"), outcome.line);
        employees.SetFieldByName(QStringLiteral("Data"), punchline::AppendTo(card, outcome.line));
        employees.Post();
    } catch (...) {
        employees.Cancel();
        throw;
    }
    return outcome;
}

QString RemotePunchReply(const PunchOutcome& outcome)
{
    if (!outcome.found)
        return QStringLiteral("5") + outcome.listTime + QLatin1Char('#');
    const QChar code = outcome.kind == QLatin1Char('i') ? QLatin1Char('1') : QLatin1Char('2');
    return QString(code) + outcome.listTime + QLatin1Char('#') + outcome.name;
}

QStringList ClockedInLines(const Table& employees)
{
    struct Entry {
        QString key; // the line in lower case
        QString line;
        qsizetype order;
    };
    std::vector<Entry> entries;
    const auto clockedIn = employees.ReadColumns({QStringLiteral("InOut"), QStringLiteral("Name")},
                                                 QStringLiteral("InOut"), QStringLiteral("i"));
    entries.reserve(clockedIn.size());
    for (const auto& row : clockedIn) {
        const QString& inOut = row[0];
        if (!punchline::IsValid(inOut))
            continue;
        QString line = row[1] + QStringLiteral(" (") + punchline::FormatTime12(inOut.mid(1, 4)) + QLatin1Char(')');
        entries.push_back({line.toLower(), std::move(line), static_cast<qsizetype>(entries.size())});
    }
    // Each employee goes before the first listed line that is not less than the lower-case name, so the list
    // ends up ordered by lower-case line, a later record before an earlier one with the same line.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.order > b.order;
    });
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    for (Entry& e : entries)
        lines.append(std::move(e.line));
    return lines;
}

} // namespace kestrum
