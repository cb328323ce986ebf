#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

namespace activitylogtexts {
inline const QString Question =
    QStringLiteral("Would you like to automatically clear the system activity log after viewing it?");
inline const QString Caption = QStringLiteral("Clear Log?");
inline const QString WindowTitle = QStringLiteral("System Activity Log");
inline const QString CopyButton = QStringLiteral("Copy to Clipboard");
inline const QString CloseButton = QStringLiteral("Close");
} // namespace activitylogtexts

// Loads admin.txt into AdminLog and writes it to adminTemp.txt in the installation directory; returns the
// log's lines. Throws FileError, before anything is written when the log cannot be read.
QStringList CopyActivityLog(MainFormState& state);
// Empties admin.txt. Throws FileError.
void ClearActivityLog(MainFormState& state);

// The activity log in the program's own window: read-only plain text that can be copied, and nothing that
// starts another program. It does not block the clock.
class ActivityLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit ActivityLogWindow(QWidget* parent);

    void ShowLog(const QStringList& lines);
    void onCopyClicked();

    QPlainTextEdit* logText;
    QPushButton* copyButton;
    QPushButton* closeButton;
};

// Shows the lines in the owner's log window, made on first use and reused after.
void ShowActivityLog(QWidget& owner, const QStringList& lines);

} // namespace kestrum
