/*
 * Locates the installed HTML manual and shows it in a single help window that only moves within
 * itself. ShowManual checks that the file exists, then reuses the window held in a guarded pointer
 * or makes a new one. The browser follows no links itself, and onAnchorClicked acts only on
 * targets inside the same page.
 */
#include "admin/manualwindow.h"

#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace kestrum {

QString ManualPath(const QString& programDir)
{
    // cleanPath folds the "..": a programDir of /opt/k/bin gives
    // /opt/k/share/doc/kestrum/manual.html.
    return QDir::cleanPath(programDir + QStringLiteral("/../share/doc/kestrum/manual.html"));
}

ManualWindow::ManualWindow(const QString& path, QWidget* parent) : QTextBrowser(parent)
{
    // A window of the program's like its dialogs: one with a parent is kept with it, above the desktop lock's
    // cover too.
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kestrum Desk Help"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ManualWindow::onAnchorClicked);
    setSource(QUrl::fromLocalFile(path));
    resize(760, 620);
}

void ManualWindow::onAnchorClicked(const QUrl& link)
{
    const QUrl target = source().resolved(link);
    // Links to another file or site do nothing.
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment))
        scrollToAnchor(target.fragment());
}

ManualWindow* ShowManual(QWidget* parent, const QString& programDir)
{
    // Cleared when WA_DeleteOnClose deletes the window, so the next call builds a new one; parent
    // is used only then.
    static QPointer<ManualWindow> window;
    const QString path = ManualPath(programDir);
    if (!QFileInfo(path).isFile()) {
        Prompter::instance().ShowMessage(
            QStringLiteral("The Kestrum Desk manual is not installed: %1 was not found.").arg(path));
        return nullptr;
    }
    if (!window)
        window = new ManualWindow(path, parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace kestrum
