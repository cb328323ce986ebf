#pragma once

#include "platform/fontspec.h"

#include <QString>
#include <functional>

namespace kestrum {

// The width in pixels of a text in a font on a 96 dpi display.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    static TextMeasurer& instance();

    virtual int TextWidth(const FontSpec& font, const QString& text) const = 0;
};

// Qt's font metrics; needs the application object.
class FontMetricsMeasurer : public TextMeasurer {
public:
    int TextWidth(const FontSpec& font, const QString& text) const override;
};

// Widths a test chooses; installs itself for its lifetime.
class FixedMeasurer : public TextMeasurer {
public:
    explicit FixedMeasurer(std::function<int(const FontSpec&, const QString&)> width);
    ~FixedMeasurer() override;
    FixedMeasurer(const FixedMeasurer&) = delete;
    FixedMeasurer& operator=(const FixedMeasurer&) = delete;

    int TextWidth(const FontSpec& font, const QString& text) const override { return width_(font, text); }

private:
    std::function<int(const FontSpec&, const QString&)> width_;
    TextMeasurer* previous_;
};

} // namespace kestrum
