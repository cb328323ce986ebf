#pragma once

#include "records/employeetable.h"

#include <vector>

class QComboBox;

namespace kestrum {

class Table;

// Makes an employee list take typed names whole: no completion fills in another name, and Enter on a name the
// list does not hold still reports it (textActivated), so the form can say it was not found.
void TakeWholeNames(QComboBox* list);

// The record forms' employee lists: each entry carries its record id.
void FillNames(QComboBox* list, const std::vector<NamedRecord>& names); // nothing chosen afterwards

// The record the list's choice names: the picked entry's own record while it still has exactly the text shown,
// else the first record in table order with exactly that name; -1 when none. Leaves the table on it.
qint64 ChosenRecord(Table& employees, const QComboBox* list);

} // namespace kestrum
