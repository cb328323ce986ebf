/*
 * Reads, checks, writes and merges employee files. A file holds one line per field of FieldNames,
 * in that order, followed by the time card's punch lines. LinesOf builds these lines from the
 * employee table, and Write or Save stores them. Read loads a file, and Parse refuses it with a
 * message unless it is within MaxBytes, is text, fits the table's field sizes and holds only valid
 * punch lines. Parse also tells the current layout from the old one, where only the name comes
 * before the card. MergeCards folds an imported card into an existing card in key order.
 */
#include "records/employeefile.h"

#include "platform/error.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "timecard/timecardengine.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>

namespace kestrum::employeefile {

const QString Error1001 = QStringLiteral(
    "Error 1001: Import file is corrupted!\n\n  If an employee's file or their import file indicates that\n"
    "  the employee is still clocked in, this will cause an error.");
const QString Error1002 = QStringLiteral(
    "Error 1002: Import file is corrupted!  Below is a list of possible causes.\n\n  Logically an employee can not "
    "work two places at one time, if\n  an import file shows him/her working hours that are already\n  accounted "
    "for in his/her file, this will cause an error.\n\n");
const QString NotAlternatingMessage = QStringLiteral(
    "The import file does not fit this employee's time card: merged, the punches would not go in, out, in, out.\n\n"
    "Nothing was imported.");

namespace {

// Index of "InOut" in FieldNames, and so its line in a current-format file.
const int inOutLine = 8;

ReadResult refuse(const QString& fileName, const QString& why)
{
    return {std::nullopt, QStringLiteral("Cannot import \"%1\": %2.").arg(fileName, why)};
}

bool lineBreaksAreWhole(const QByteArray& bytes)
{
    // A carriage return at the very end of the bytes, or one not followed by "\n", rejects the
    // file.
    for (qsizetype i = bytes.indexOf('\r'); i >= 0; i = bytes.indexOf('\r', i + 1)) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
            return false;
    }
    return true;
}

int fieldSize(const QList<FieldDef>& fields, const QString& name)
{
    for (const FieldDef& field : fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.size;
    }
    return 0;
}

QChar kindOf(const QString& line) { return line.isEmpty() ? QChar() : line[0].toLower(); }

} // namespace

const QStringList& FieldNames()
{
    static const QStringList names{
        QStringLiteral("Name"),  QStringLiteral("Passcode"), QStringLiteral("Address"),    QStringLiteral("City"),
        QStringLiteral("State"), QStringLiteral("Zip"),      QStringLiteral("Wage"),       QStringLiteral("Title"),
        QStringLiteral("InOut"), QStringLiteral("SSN"),      QStringLiteral("Department"), QStringLiteral("Schedule"),
        QStringLiteral("SchOn"), QStringLiteral("Vacation"), QStringLiteral("Sick"),       QStringLiteral("OWage")};
    return names;
}

QStringList LinesOf(const Table& employees)
{
    QStringList lines;
    for (const QString& name : FieldNames())
        lines.append(employees.FieldByName(name));
    const QStringList card = textfile::splitLines(employees.FieldByName(QStringLiteral("Data")));
    if (card.isEmpty())
        lines.append(QString());
    lines += card;
    return lines;
}

void Write(QIODevice& device, const QStringList& lines)
{
    const QByteArray bytes = textfile::joinLines(lines);
    if (device.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Cannot write the employee file: %1").arg(device.errorString()));
}

void Save(const QString& path, const QStringList& lines)
{
    textfile::writeLines(path, lines, textfile::Access::OwnerOnly);
}

QString Contents::Field(const QString& name) const { return lines.value(FieldNames().indexOf(name)); }

QStringList Contents::Card() const
{
    // Trailing empty lines are dropped, but empty lines between punches stay. MergeCard differs:
    // it ends the card at its first empty line.
    QStringList card = lines.mid(format == Format::Current ? CardLine : 1);
    while (!card.isEmpty() && card.last().isEmpty())
        card.removeLast();
    return card;
}

QStringList Contents::MergeCard() const
{
    QStringList card = lines.mid(format == Format::Current ? CardLine : 1);
    const qsizetype empty = card.indexOf(QString());
    if (empty >= 0)
        card.resize(empty);
    return card;
}

ReadResult Parse(const QByteArray& bytes, const QString& fileName, const QList<FieldDef>& fields)
{
    if (bytes.size() > MaxBytes)
        return refuse(fileName, QStringLiteral("the file is too long"));
    if (!textfile::holdsOnlyText(bytes) || !lineBreaksAreWhole(bytes))
        return refuse(fileName, QStringLiteral("it is not a text file"));
    Contents contents;
    contents.lines = textfile::splitLines(textfile::decode(bytes));
    if (contents.lines.isEmpty())
        return refuse(fileName, QStringLiteral("the file is empty"));
    // A second line of exactly four characters (the passcode in the current layout) marks the
    // current format. Anything else, including a one-line file, is read as the old format.
    contents.format = contents.lines.size() > 1 && contents.lines[1].size() == 4 ? Format::Current : Format::Old;

    const int fieldLines = contents.format == Format::Current ? CardLine : 1;
    // Only the current layout has to reach past its field lines; an old-format file may consist of
    // just the name line.
    if (contents.lines.size() <= fieldLines && contents.format == Format::Current)
        return refuse(fileName, QStringLiteral("the file is cut short"));
    for (int i = 0; i < fieldLines; ++i) {
        // Only field lines are checked against the table's sizes. A field the table lacks gives
        // size 0 and is not checked.
        const int size = fieldSize(fields, FieldNames()[i]);
        if (size > 0 && contents.lines[i].size() > size)
            return refuse(fileName,
                          QStringLiteral("line %1 is too long for the %2 field").arg(i + 1).arg(FieldNames()[i]));
    }
    auto badPunchLine = [&](int i) {
        const QString& line = contents.lines[i];
        // A last line under 13 characters, with no final line break, is reported as a cut-short
        // file rather than as a bad punch.
        if (i == contents.lines.size() - 1 && !bytes.endsWith('\n') && line.size() < 13)
            return refuse(fileName, QStringLiteral("the file is cut short"));
        return refuse(fileName, QStringLiteral("line %1 is not a punch line").arg(i + 1));
    };
    if (contents.format == Format::Current) {
        const QString& inOut = contents.lines[inOutLine];
        // A non-empty InOut line must pass the same punch check as the card lines.
        if (!inOut.isEmpty() && !TimeCardEngine::PunchLineFault(inOut).isEmpty())
            return badPunchLine(inOutLine);
    }
    for (int i = fieldLines; i < contents.lines.size(); ++i) {
        if (!contents.lines[i].isEmpty() && !TimeCardEngine::PunchLineFault(contents.lines[i]).isEmpty())
            return badPunchLine(i);
    }
    return {std::move(contents), {}};
}

ReadResult Read(const QString& path, const QList<FieldDef>& fields)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    // One byte past MaxBytes is read, so that Parse can tell an oversized file from one of exactly
    // MaxBytes.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return Parse(bytes, path, fields);
}

// Rearranges the characters at 9-12, 5-6, 7-8 and 1-4 into one key, so comparing keys as text
// orders punches by those fields in that order.
QString PunchKey(const QString& line) { return line.mid(9, 4) + line.mid(5, 2) + line.mid(7, 2) + line.mid(1, 4); }

MergeResult MergeCards(const QStringList& card, const QStringList& fileCard)
{
    // Only lines starting with a lowercase "i" are counted. A card where 2 of 4 lines start with
    // "i" passes; 3 of 4 gives Error 1001.
    const auto ins =
        std::count_if(fileCard.begin(), fileCard.end(), [](const QString& line) { return line.startsWith(u'i'); });
    if (ins != fileCard.size() - ins)
        return {{}, Error1001};

    QStringList merged = card;
    for (const QString& line : fileCard) {
        const QString key = PunchKey(line);
        qsizetype at = 0;
        // Each imported line goes before the first existing line with a larger key, so a card
        // already in key order stays in order. An equal key stops the merge with Error 1002.
        for (; at < merged.size(); ++at) {
            const int order = key.compare(PunchKey(merged[at]));
            if (order == 0)
                return {{}, Error1002};
            if (order < 0)
                break;
        }
        merged.insert(at, line);
    }

    QChar previous;
    // Neighbouring non-empty lines must differ in kind, and the first line may be either kind. So
    // in, out, in is accepted, while in, in is rejected.
    for (const QString& line : merged) {
        if (line.isEmpty())
            continue;
        if (kindOf(line) == previous)
            return {{}, NotAlternatingMessage};
        previous = kindOf(line);
    }
    return {merged, {}};
}

QString CardText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace kestrum::employeefile
