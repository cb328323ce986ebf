#pragma once

#include <QString>
#include <functional>

namespace kestrum {

// What the employee editor opens of the forms built on top of the records library (the administrative options
// form). The program fills these slots when it starts; while a slot is empty its button says so.
struct RecordsServices {
    // Shows the administrative options form on its Time Edit page for the employee, without the password, and
    // returns when it closes. `recordId` is the employee's record in the employee table.
    std::function<void(const QString& employeeName, qint64 recordId)> showTimeEdit;
};

RecordsServices& recordsServices();

// "<function> is not available yet."
inline QString NotAvailableYetMessage(const QString& function)
{
    return function + QStringLiteral(" is not available yet.");
}

} // namespace kestrum
