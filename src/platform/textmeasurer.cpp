/*
 * instance hands out the FixedMeasurer last installed through InstanceSlot, otherwise one static
 * FontMetricsMeasurer; each FixedMeasurer keeps the override it replaced and puts it back when
 * destroyed, so nested ones unwind in reverse order.
 */
#include "platform/textmeasurer.h"

#include "platform/instanceslot.h"

#include <QFont>
#include <QFontMetrics>

namespace kestrum {

TextMeasurer& TextMeasurer::instance()
{
    if (TextMeasurer* m = InstanceSlot<TextMeasurer>::override())
        return *m;
    static FontMetricsMeasurer metrics;
    return metrics;
}

int FontMetricsMeasurer::TextWidth(const FontSpec& font, const QString& text) const
{
    QFont qfont(font.name);
    // Points at 96 dpi, whatever the screen says, so widths do not depend on the display.
    qfont.setPixelSize((font.size * 96 + 36) / 72);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return QFontMetrics(qfont).horizontalAdvance(text);
}

FixedMeasurer::FixedMeasurer(std::function<int(const FontSpec&, const QString&)> width)
    : width_(std::move(width)), previous_(InstanceSlot<TextMeasurer>::override())
{
    InstanceSlot<TextMeasurer>::set(this);
}

FixedMeasurer::~FixedMeasurer() { InstanceSlot<TextMeasurer>::set(previous_); }

} // namespace kestrum
