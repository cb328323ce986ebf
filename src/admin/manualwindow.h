#pragma once

#include <QString>
#include <QTextBrowser>

class QWidget;

namespace kestrum {

// Where KestrumDesk looks for its manual: share/doc/kestrum beside the program directory, as installed and as
// the build tree lays it out.
QString ManualPath(const QString& programDir);

// The manual, read-only inside the program: links lead only to places in the manual, never to another program.
class ManualWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit ManualWindow(const QString& path, QWidget* parent = nullptr);

private:
    void onAnchorClicked(const QUrl& link);
};

// Help's "Kestrum Desk Help": shows the manual of the programs in programDir in one window, raised when it is
// already open; says where it looked when there is none. Returns the window, or null.
ManualWindow* ShowManual(QWidget* parent, const QString& programDir);

} // namespace kestrum
