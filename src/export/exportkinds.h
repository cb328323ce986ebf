#pragma once

#include <initializer_list>

namespace kestrum {

// The export kinds the dialog offers, in the order whose values an options file stores.
enum class TAllowedExport {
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

// What an options file holds.
enum class TSaveOption { soExportType, soFileName, soOpenAfterExport, soFormats, soFields };

class TSaveOptions {
public:
    constexpr TSaveOptions() = default;
    constexpr TSaveOptions(std::initializer_list<TSaveOption> options)
    {
        for (TSaveOption option : options)
            bits_ |= bit(option);
    }
    constexpr bool contains(TSaveOption option) const { return (bits_ & bit(option)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TSaveOptions&) const = default;

private:
    static constexpr unsigned bit(TSaveOption option) { return 1u << static_cast<unsigned>(option); }
    unsigned bits_ = 0;
};

} // namespace kestrum
