#pragma once

#include "export/rtfstream.h"
#include "export/vexport.h"
#include "platform/fontspec.h"

#include <QColor>
#include <QStringList>
#include <functional>

namespace kestrum {

enum class RtfAlign { ralNone, ralLeft, ralRight, ralCenter };

struct RtfSettings {
    FontSpec DefaultFont; // Arial 10
    FontSpec HeaderFont = [] {
        FontSpec f;
        f.bold = true;
        return f;
    }(); // the default font, bold

    bool operator==(const RtfSettings&) const = default;
};

// Writes a table as an RTF document holding one bordered table: the caption row, then a row per record, with
// the header lines above it and the footer lines below. The same document serves as "doc" for Word.
class RtfWriter : public ExportWriter {
public:
    using RtfCellParamsEvent = std::function<void(ExportWriter& sender, const FieldDef& field, RtfAlign& align,
                                                 FontSpec& font, QColor& background)>;

    bool Execute() override;
    void Abort() override;
    // A backslash before each "\", "{" and "}", so the text stands as literal RTF text.
    // Escapes RTF's own characters; line breaks and tabs become RTF's words for them, other control characters
    // [U+0001].
    QString NormalString(const QString& text) const override;
    QString ReplacementNote() const override { return ReplacementNoteSaying("control characters as [U+code]."); }

    RtfSettings RTFOptions;
    QStringList ColumnsWidth; // FIELDNAME=n lines, n a width in characters
    RtfCellParamsEvent OnGetRTFCellParams;

protected:
    virtual void GetRTFCellParams(const FieldDef& field, RtfAlign& align, FontSpec& font, QColor& background);

private:
    void writeColumns(const QList<int>& exported);
    void appendCell(QString& row, const FieldDef& field);
    // NormalString's text appended to out.
    static void appendNormal(QString& out, const QString& text);
    void writeClosing();

    std::unique_ptr<RtfStream> rtf_;
};

} // namespace kestrum
