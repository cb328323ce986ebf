#pragma once

#include <QColor>
#include <QString>

namespace kestrum {

// A font as the program stores and passes it, independent of any widget.
struct FontSpec {
    QString name = QStringLiteral("Arial");
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const FontSpec&) const = default;
};

} // namespace kestrum
