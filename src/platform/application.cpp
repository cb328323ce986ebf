/*
 * Turns exceptions into error boxes; notify wraps Qt's event dispatch, so a std::exception from
 * any handler is shown through Prompter and the event counts as unhandled.
 */
#include "platform/application.h"

#include "platform/prompter.h"

namespace kestrum {

void ReportException(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    Prompter::instance().ShowError(text);
}

bool KestrumApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportException(error);
    }
    return false;
}

} // namespace kestrum
