#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrum {

class Table;

// The list of employees clocked in: Name + " (" + list time + ")" for every employee whose InOut is an in-punch.
// Each record, in table order, goes before the first listed line whose lower-case text is not less than its
// lower-case name. For the usual names that is simply the order of lower-case names, the later record first
// among equal ones; a punch then moves one line, which ApplyPunch does without reading the table again.
class ClockedInList {
public:
    // Reads InOut and Name of the clocked-in records. A record whose InOut is not a valid punch line is left out.
    void Rebuild(const Table& employees);
    void Clear();

    QStringList Lines() const;
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

    // Where one punch moved a line: the index it was removed from and then the index it was inserted at (after
    // the removal), -1 for none.
    struct Change {
        qsizetype removedAt = -1;
        qsizetype insertedAt = -1;
    };
    // Brings the list up to date after a punch of the employee `name` whose InOut went from `previousInOut` to
    // `newInOut`, when that is the only change since the list was built. Returns nothing, leaving the list as it
    // was, when only a rebuild can tell the right order (equal names, unusual names, a list that does not match).
    std::optional<Change> ApplyPunch(const QString& name, const QString& previousInOut, const QString& newInOut);

    // The list line of an InOut value; empty when the employee is not listed.
    static QString LineOf(const QString& name, const QString& inOut);

private:
    struct Entry {
        QString key; // the name in lower case
        QString line;
    };
    static bool SafeContinuation(QStringView rest);
    bool PrefixesAreSafe(const QString& key) const;

    std::vector<Entry> entries_;
    bool byName_ = true; // the entries stand in name order, so a punch can be applied in place
};

} // namespace kestrum
