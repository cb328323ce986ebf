/*
 * Both calls go to the application's QClipboard; without a QGuiApplication, whether there is only
 * a QCoreApplication or none at all, they throw KestrumError instead of using a null pointer.
 */
#include "platform/clipboard.h"

#include "platform/error.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrum {

namespace {

QClipboard& systemClipboard()
{
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        throw KestrumError(QStringLiteral("Cannot open clipboard"));
    return *clipboard;
}

} // namespace

void Clipboard::SetText(const QString& text) { systemClipboard().setText(text); }

QString Clipboard::Text() { return systemClipboard().text(); }

} // namespace kestrum
