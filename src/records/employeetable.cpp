/*
 * Lists, sorts and looks up employee records of a Table by name and passcode. Sorting pairs each
 * item with its lower-case SortKey and orders the pairs with insertionOrder, so names and plain
 * texts sort alike, and a name lookup matches the whole stored name only.
 */
#include "records/employeetable.h"

#include "platform/table.h"

#include <algorithm>

namespace kestrum {

namespace {

// Insertion before the first entry that is not smaller: a stable sort on the reversed list.
template <class T, class Key> void insertionOrder(std::vector<T>& items, Key key)
{
    // Reversing first makes stable_sort put later entries ahead of earlier equal ones: "bob" (id
    // 1) then "Bob" (id 2) share the key "bob" and come out id 2, then id 1.
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
}

} // namespace

QString SortKey(const QString& text) { return text.toLower(); }

std::vector<NamedRecord> NamesInTableOrder(Table& employees)
{
    std::vector<NamedRecord> names;
    // An empty table returns at once, before First is called.
    if (employees.RecordCount() == 0)
        return names;
    for (employees.First(); !employees.Eof(); employees.Next())
        names.push_back({employees.FieldByName(QStringLiteral("Name")), employees.RecordId()});
    return names;
}

std::vector<NamedRecord> SortedNames(Table& employees) { return SortedNames(NamesInTableOrder(employees)); }

std::vector<NamedRecord> SortedNames(std::vector<NamedRecord> names)
{
    std::vector<std::pair<QString, NamedRecord>> keyed;
    keyed.reserve(names.size());
    for (NamedRecord& record : names)
        keyed.emplace_back(SortKey(record.name), std::move(record));
    // The key is the lower-case name, so case never decides the order.
    insertionOrder(keyed, [](const auto& entry) -> const QString& { return entry.first; });
    names.clear();
    for (auto& entry : keyed)
        names.push_back(std::move(entry.second));
    return names;
}

QStringList SortedTexts(const QStringList& texts)
{
    std::vector<std::pair<QString, QString>> keyed;
    for (const QString& text : texts)
        keyed.emplace_back(SortKey(text), text);
    insertionOrder(keyed, [](const auto& entry) -> const QString& { return entry.first; });
    QStringList sorted;
    for (const auto& entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

bool LocateByName(Table& employees, const QString& name)
{
    return employees.Locate(QStringLiteral("Name"), name, Table::Match::Exact);
}

int PasscodeHolders(const Table& employees, const QString& passcode)
{
    // Only rows whose Passcode equals the text exactly are counted, whatever else the filtered
    // read returns.
    const auto rows = employees.ReadColumns({QStringLiteral("Passcode")}, QStringLiteral("Passcode"), passcode);
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&](const auto& row) { return row[0] == passcode; }));
}

} // namespace kestrum
