#include "export/exportoptions.h"

#include "platform/error.h"

namespace kestrum {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kFormats = QStringLiteral("Formats");
const QString kFields = QStringLiteral("Fields");

struct FormatKey {
    const char* key;
    QString ExportOptionsState::*text;
    const QString& (TVFormats::*fallback)() const;
};

const FormatKey kFormatKeys[] = {
    {"Integer", &ExportOptionsState::integerFormat, &TVFormats::IntegerFormat},
    {"Float", &ExportOptionsState::floatFormat, &TVFormats::FloatFormat},
    {"Date", &ExportOptionsState::dateFormat, &TVFormats::DateFormat},
    {"Time", &ExportOptionsState::timeFormat, &TVFormats::TimeFormat},
    {"DateTime", &ExportOptionsState::dateTimeFormat, &TVFormats::DateTimeFormat},
    {"Currency", &ExportOptionsState::currencyFormat, &TVFormats::CurrencyFormat},
};

bool listed(const QStringList& labels, const QString& label) { return labels.contains(label, Qt::CaseInsensitive); }

} // namespace

void WriteExportOptions(IniFile& file, TSaveOptions options, const ExportOptionsState& state,
                        const QStringList& datasetFields)
{
    if (options.contains(TSaveOption::soExportType))
        file.WriteInteger(kGeneral, QStringLiteral("ExportType"), state.exportType);
    if (options.contains(TSaveOption::soFileName))
        file.WriteString(kGeneral, QStringLiteral("FileName"), state.fileName);
    if (options.contains(TSaveOption::soOpenAfterExport))
        file.WriteBool(kGeneral, QStringLiteral("OpenFileAfterExport"), state.openFileAfterExport);
    if (options.contains(TSaveOption::soFormats))
        for (const FormatKey& entry : kFormatKeys)
            file.WriteString(kFormats, QLatin1String(entry.key), state.*entry.text);
    if (options.contains(TSaveOption::soFields))
        for (const QString& label : datasetFields)
            file.WriteBool(kFields, label, listed(state.exportedFields, label));
}

void ReadExportOptions(const IniFile& file, TSaveOptions options, ExportOptionsState& state, const TVFormats& defaults,
                       const QStringList& offeredFields)
{
    if (options.contains(TSaveOption::soExportType))
        state.exportType = file.ReadInteger(kGeneral, QStringLiteral("ExportType"), 0);
    if (options.contains(TSaveOption::soFileName))
        state.fileName = file.ReadString(kGeneral, QStringLiteral("FileName"), state.fileName);
    if (options.contains(TSaveOption::soOpenAfterExport))
        state.openFileAfterExport = file.ReadBool(kGeneral, QStringLiteral("OpenFileAfterExport"), false);
    if (options.contains(TSaveOption::soFormats)) {
        for (const FormatKey& entry : kFormatKeys) {
            const QString fallback = (defaults.*entry.fallback)();
            const QString text = file.ReadString(kFormats, QLatin1String(entry.key), fallback);
            state.*entry.text = text.isEmpty() ? fallback : text;
        }
    }
    if (options.contains(TSaveOption::soFields)) {
        state.exportedFields.clear();
        for (const QString& label : offeredFields)
            if (file.ReadBool(kFields, label, false))
                state.exportedFields.append(label);
    }
}

void SaveExportOptions(const QString& fileName, TSaveOptions options, const ExportOptionsState& state,
                       const QStringList& datasetFields)
{
    if (options.empty())
        return;
    IniFile file(fileName);
    WriteExportOptions(file, options, state, datasetFields);
    try {
        file.UpdateFile();
    } catch (const FileError&) {
        throw FileError(QStringLiteral("Unable to write to %1").arg(fileName));
    }
}

void LoadExportOptions(const QString& fileName, TSaveOptions options, ExportOptionsState& state,
                       const TVFormats& defaults, const QStringList& offeredFields)
{
    ReadExportOptions(IniFile(fileName), options, state, defaults, offeredFields);
}

} // namespace kestrum
