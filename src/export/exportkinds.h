#pragma once

#include <QString>
#include <initializer_list>

namespace kestrum {

// A set of the values of a small enumeration.
template <class E> class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> values)
    {
        for (E value : values)
            bits_ |= bit(value);
    }
    constexpr bool contains(E value) const { return (bits_ & bit(value)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr void insert(E value) { bits_ |= bit(value); }
    constexpr void erase(E value) { bits_ &= ~bit(value); }
    constexpr bool operator==(const EnumSet&) const = default;

private:
    static constexpr unsigned bit(E value) { return 1u << static_cast<unsigned>(value); }
    unsigned bits_ = 0;
};

// The export kinds the dialog offers, in the order whose values an options file stores.
enum class ExportKind {
    aeExcel,
    aeWord,
    aeRTF,
    aeHTML,
    aeText,
    aeXML,
    aeDBF,
    aeCSV,
    aeDIFF,
    aeSylk,
    aeLaTeX,
    aeSQL,
    aeClipboard
};
inline constexpr int AllowedExportCount = 13;
using ExportKinds = EnumSet<ExportKind>;
inline constexpr ExportKinds AllAllowedExports{
    ExportKind::aeExcel,    ExportKind::aeWord, ExportKind::aeRTF,   ExportKind::aeHTML,
    ExportKind::aeText,     ExportKind::aeXML,  ExportKind::aeDBF,   ExportKind::aeCSV,
    ExportKind::aeDIFF,     ExportKind::aeSylk, ExportKind::aeLaTeX, ExportKind::aeSQL,
    ExportKind::aeClipboard};

// The common pages of the export dialog: fields, formats, header and footer, captions.
enum class CommonPage { coFields, coFormats, coColons, coCaptions };
using CommonPages = EnumSet<CommonPage>;
inline constexpr CommonPages AllCommonOptions{CommonPage::coFields, CommonPage::coFormats,
                                                 CommonPage::coColons, CommonPage::coCaptions};

// What an options file holds.
enum class StoredSetting { soExportType, soFileName, soOpenAfterExport, soFormats, soFields };
using StoredSettings = EnumSet<StoredSetting>;

// The radio item's text, the file extension (empty: the name stays) and the save dialog's filter
// ("description|patterns", empty: the filter stays) of each kind.
struct ExportKindInfo {
    const char* itemText;
    const char* extension;
    const char* filter;
};
const ExportKindInfo& KindInfo(ExportKind kind);

// Which common pages a kind shows, given the pages the dialog allows.
bool ShowsCommonPage(ExportKind kind, CommonPage page, CommonPages allowed);

// The name with its extension (from the last "." after the last path separator) replaced by the given one,
// or the extension appended when it has none. The extension includes its dot; an empty one removes it.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// The name with "." and the extension appended when it has no extension, as a save dialog's default
// extension works.
QString WithDefaultExtension(const QString& fileName, const QString& extension);

// A "description|patterns|description|patterns" filter as the file dialogs take it: "description (patterns)"
// entries, the patterns separated by blanks, joined by ";;".
QString FileDialogFilter(const QString& filter);

} // namespace kestrum
