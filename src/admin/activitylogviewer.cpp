/*
 * Reads, copies and clears the administrator activity log held in MainFormState, and shows log
 * lines in a read-only window. CopyActivityLog refreshes AdminLog from AdminLogPath and mirrors it
 * to adminTemp.txt in AppDir. ClearActivityLog empties both the list and the file. ShowActivityLog
 * reuses a window the owner already has, so each later view replaces the text instead of opening
 * another window.
 */
#include "admin/activitylogviewer.h"

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/clipboard.h"
#include "platform/textfile.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrum {

QStringList CopyActivityLog(MainFormState& state)
{
    // AdminLog is replaced before the copy is written, so a failed write still leaves the freshly
    // read lines in state.
    state.AdminLog = ReadLinesOrFail(state.AdminLogPath);
    textfile::writeLines(state.AppDir + QStringLiteral("/adminTemp.txt"), state.AdminLog);
    return state.AdminLog;
}

void ClearActivityLog(MainFormState& state)
{
    // The list is emptied first, so if the write throws, memory is already empty while the file
    // may still hold the old lines.
    state.AdminLog.clear();
    textfile::writeLines(state.AdminLogPath, state.AdminLog);
}

ActivityLogWindow::ActivityLogWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ActivityLogWindow"));
    setWindowTitle(activitylogtexts::WindowTitle);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(560, 420);

    logText = new QPlainTextEdit(this);
    logText->setObjectName(QStringLiteral("logText"));
    logText->setReadOnly(true);
    logText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // No context menu: its only use here would be copying, which the button does.
    logText->setContextMenuPolicy(Qt::NoContextMenu);
    copyButton = new QPushButton(activitylogtexts::CopyButton, this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    closeButton = new QPushButton(activitylogtexts::CloseButton, this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logText);
    layout->addLayout(buttons);

    connect(copyButton, &QPushButton::clicked, this, &ActivityLogWindow::onCopyClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void ActivityLogWindow::ShowLog(const QStringList& lines)
{
    // setPlainText replaces the earlier text, so a reused window shows only the latest lines.
    logText->setPlainText(lines.join(QLatin1Char('\n')));
    show();
    // A window that is already open is brought to the front and given focus.
    raise();
    activateWindow();
}

void ActivityLogWindow::onCopyClicked() { Clipboard::SetText(logText->toPlainText()); }

void ShowActivityLog(QWidget& owner, const QStringList& lines)
{
    // Only direct children of the owner are searched, and the first match is reused.
    auto* window = owner.findChild<ActivityLogWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new ActivityLogWindow(&owner);
    window->ShowLog(lines);
}

} // namespace kestrum
