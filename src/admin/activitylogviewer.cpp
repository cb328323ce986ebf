#include "admin/activitylogviewer.h"

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/textfile.h"

namespace kestrum {

QString CopyActivityLog(MainFormState& state)
{
    state.AdminLog = ReadLinesOrFail(state.AdminLogPath);
    const QString copy = state.AppDir + QStringLiteral("/adminTemp.txt");
    textfile::writeLines(copy, state.AdminLog);
    return copy;
}

void ClearActivityLog(MainFormState& state)
{
    state.AdminLog.clear();
    textfile::writeLines(state.AdminLogPath, state.AdminLog);
}

} // namespace kestrum
