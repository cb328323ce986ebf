/*
 * EscapedText writes each character as itself or as an escape, QuotedText puts that between double
 * quotes, and HoldsControlCharacter uses the same test, Qt's Other_Control category.
 */
#include "platform/visibletext.h"

#include <algorithm>

namespace kestrum {

namespace {

bool isControl(QChar ch) { return ch.category() == QChar::Other_Control; }

} // namespace

QString EscapedText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        default:
            if (isControl(ch))
                out += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out;
}

QString QuotedText(QStringView text) { return QLatin1Char('"') + EscapedText(text) + QLatin1Char('"'); }

bool HoldsControlCharacter(QStringView text) { return std::any_of(text.begin(), text.end(), isControl); }

} // namespace kestrum
