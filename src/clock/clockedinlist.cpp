/*
 * Keeps the list of clocked-in employees in the order a record-by-record insertion walk over the
 * table would give. Rebuild reads the in-punch rows and checks whether plain lower-case name order
 * gives that same order. If it does, it sorts; if not, it replays the walk, and byName_ records
 * which of the two it did. ApplyPunch patches a single line in place, but only while byName_ holds
 * and the list still matches the punch's old value; otherwise it returns nothing and the caller
 * has to call Rebuild.
 */
#include "clock/clockedinlist.h"

#include "timecard/punchline.h"
#include "platform/table.h"

#include <algorithm>

namespace kestrum {

namespace {

// This compares UTF-16 code units, case-sensitively; the keys are already in lower case.
bool keyLess(const QString& a, const QString& b) { return a.compare(b) < 0; }

} // namespace

QString ClockedInList::LineOf(const QString& name, const QString& inOut)
{
    // Only InOut values that start with 'i' and pass punchline::IsValid produce a line; characters
    // 1 to 4 are the time given to FormatTime12.
    if (!inOut.startsWith(QLatin1Char('i')) || !punchline::IsValid(inOut))
        return {};
    return name + QStringLiteral(" (") + punchline::FormatTime12(inOut.mid(1, 4)) + QLatin1Char(')');
}

// A line "a (8:05am)" is less than the name "a" + rest exactly when "a" is less than "a" + rest, so the
// insertion walk follows name order, when the rest begins above " (".
bool ClockedInList::SafeContinuation(QStringView rest)
{
    if (rest.isEmpty())
        return true;
    if (rest[0] > QLatin1Char(' '))
        return true;
    // For "ann" against "ann (2)", the rest is " (2)": its second character is "(" itself, not
    // above it, so it is unsafe. For "ann" against "ann b", the rest is " b", which is safe.
    return rest[0] == QLatin1Char(' ') && rest.size() >= 2 && rest[1] > QLatin1Char('(');
}

// True when every listed name that begins with `key`, or that `key` begins with, continues safely.
bool ClockedInList::PrefixesAreSafe(const QString& key) const
{
    // Checks every proper prefix of key that is itself a listed key, against the rest of key.
    for (qsizetype length = 1; length < key.size(); ++length) {
        const QString prefix = key.left(length);
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                                         [](const Entry& e, const QString& k) { return keyLess(e.key, k); });
        if (at != entries_.end() && at->key == prefix && !SafeContinuation(QStringView(key).sliced(length)))
            return false;
    }
    // Since entries_ is sorted, every listed key that extends key sits in one run starting here.
    // An equal key leaves an empty rest, which is safe.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, const QString& k) { return keyLess(e.key, k); });
    for (; at != entries_.end() && at->key.startsWith(key); ++at)
        if (!SafeContinuation(QStringView(at->key).sliced(key.size())))
            return false;
    return true;
}

void ClockedInList::Clear()
{
    entries_.clear();
    // An empty list counts as being in name order.
    byName_ = true;
}

void ClockedInList::Rebuild(const Table& employees)
{
    Clear();
    // order is the record's position among the rows that produced a line; it breaks ties and
    // drives the replay.
    struct Read {
        Entry entry;
        qsizetype order;
    };
    std::vector<Read> read;
    const auto rows = employees.ReadColumns({QStringLiteral("InOut"), QStringLiteral("Name")}, QStringLiteral("InOut"),
                                            QStringLiteral("i"));
    read.reserve(rows.size());
    for (const auto& row : rows) {
        // row[0] is InOut and row[1] is Name, in the order the columns were asked for.
        QString line = LineOf(row[1], row[0]);
        if (!line.isEmpty())
            read.push_back({{row[1].toLower(), std::move(line)}, static_cast<qsizetype>(read.size())});
    }

    std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
        const int c = a.entry.key.compare(b.entry.key);
        // Among equal keys the later record sorts first. The walk does the same: an earlier line
        // "ann (8:05am)" is not less than "ann", so the later record goes in before it.
        return c != 0 ? c < 0 : a.order > b.order;
    });
    // After sorting, the keys that extend a key follow it directly. A single unsafe rest, as in
    // "ann" followed by "ann (2)", ends name order for the whole list.
    for (std::size_t i = 0; i < read.size() && byName_; ++i)
        for (std::size_t j = i + 1; j < read.size() && read[j].entry.key.startsWith(read[i].entry.key); ++j)
            if (!SafeContinuation(QStringView(read[j].entry.key).sliced(read[i].entry.key.size()))) {
                byName_ = false;
                break;
            }

    if (byName_) {
        entries_.reserve(read.size());
        for (Read& r : read)
            entries_.push_back(std::move(r.entry));
        return;
    }

    // Names such as "Ann" and "Ann (2)": insert record by record, in table order, as the walk is defined.
    std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.order < b.order; });
    std::vector<QString> lowerLines;
    for (Read& r : read) {
        std::size_t at = 0;
        while (at < lowerLines.size() && lowerLines[at].compare(r.entry.key) < 0)
            ++at;
        // lowerLines stays index-parallel to entries_, so the position found in it is also the
        // position in entries_.
        lowerLines.insert(lowerLines.begin() + static_cast<std::ptrdiff_t>(at), r.entry.line.toLower());
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(r.entry));
    }
}

QStringList ClockedInList::Lines() const
{
    QStringList lines;
    lines.reserve(size());
    for (const Entry& e : entries_)
        lines.append(e.line);
    return lines;
}

std::optional<ClockedInList::Change> ClockedInList::ApplyPunch(const QString& name, const QString& previousInOut,
                                                               const QString& newInOut)
{
    // A list built by the walk is never patched; each punch then needs a Rebuild.
    if (!byName_)
        return std::nullopt;
    const QString key = name.toLower();
    const QString oldLine = LineOf(name, previousInOut);
    const QString newLine = LineOf(name, newInOut);
    const auto [first, last] = std::equal_range(entries_.begin(), entries_.end(), Entry{key, {}},
                                                [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); });
    // Another employee of the same name needs the table's order; a list that does not hold the old line lags
    // behind the table.
    const auto listed = last - first;
    // An in-punch followed by an out-punch needs exactly one listed line equal to oldLine; an
    // out-punch followed by an in-punch needs none listed. Two listed entries with the same key
    // always fail.
    if (listed != (oldLine.isEmpty() ? 0 : 1) || (listed == 1 && first->line != oldLine))
        return std::nullopt;
    // Only an insertion can break the order; a removal alone needs no check.
    if (!newLine.isEmpty() && !PrefixesAreSafe(key))
        return std::nullopt;

    Change change;
    if (listed == 1) {
        // For the list [a, b, c] and a new time for b: removedAt is 1, and insertedAt is then
        // counted in [a, c].
        change.removedAt = first - entries_.begin();
        entries_.erase(first);
    }
    if (!newLine.isEmpty()) {
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                         [](const Entry& e, const QString& k) { return keyLess(e.key, k); });
        // No equal key is left at this point, so lower_bound gives the name-order position.
        change.insertedAt = at - entries_.begin();
        entries_.insert(at, Entry{key, newLine});
    }
    return change;
}

} // namespace kestrum
