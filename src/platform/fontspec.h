#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <algorithm>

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

inline QFont ToQFont(const FontSpec& font)
{
    QFont qfont(font.name);
    qfont.setPointSize(std::max(font.size, 1));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

} // namespace kestrum
