#pragma once

#include <QString>

// The report dialog lists an employee as the last name, ", " and the rest of the name: "Ann B Cole" is
// "Cole, Ann B " (the blank before the last name stays at the end).
namespace kestrum {

// The list text of a stored name; a name without a blank is its own list text.
QString ToListName(const QString& name);
// The stored name of a list text: the text before the first comma is the last name; it, the comma and the one
// character after it are taken away and the last name goes at the end. A text without a comma is unchanged.
QString FromListName(const QString& text);

} // namespace kestrum
