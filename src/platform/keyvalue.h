#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// Lines of the form key=value, looked up by the text before the first "=" without regard to case; the first
// matching line wins. A line without "=" has no key.
namespace keyvalue {
int IndexOfName(const QStringList& lines, const QString& key); // -1 when no line has the key
QString Value(const QStringList& lines, const QString& key);   // empty when no line has the key
// Replaces the first line with the key by key=value, or appends key=value.
void SetValue(QStringList& lines, const QString& key, const QString& value);
// As SetValue, except that an empty value removes the key's line.
void Put(QStringList& lines, const QString& key, const QString& value);
} // namespace keyvalue

} // namespace kestrum
