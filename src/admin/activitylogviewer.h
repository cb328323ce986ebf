#pragma once

#include <QString>

namespace kestrum {

struct MainFormState;

namespace activitylogtexts {
inline const QString Question =
    QStringLiteral("Would you like to automatically clear the system activity log after viewing it?");
inline const QString Caption = QStringLiteral("Clear Log?");
} // namespace activitylogtexts

// Loads admin.txt into AdminLog and writes it to adminTemp.txt in the installation directory; returns the
// copy's path. Throws FileError, before anything is written when the log cannot be read.
QString CopyActivityLog(MainFormState& state);
// Empties admin.txt. Throws FileError.
void ClearActivityLog(MainFormState& state);

} // namespace kestrum
