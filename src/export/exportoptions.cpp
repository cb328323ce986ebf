/*
 * Saves and restores the export dialog's choices in an INI-style file, split into the General,
 * Formats and Fields groups. Each group is written or read only when the StoredSettings set holds
 * its flag. A table of member pointers ties each Formats key to a state field and a default
 * getter, so all six formats share one write loop and one read loop. The Save and Load functions
 * wrap these in an IniFile on the named file, and Save then calls UpdateFile.
 */
#include "export/exportoptions.h"

#include "platform/error.h"

namespace kestrum {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kFormats = QStringLiteral("Formats");
const QString kFields = QStringLiteral("Fields");

// Links a Formats key to the ExportOptionsState member that holds its text and the ExportFormats
// getter that supplies its default.
struct FormatKey {
    const char* key;
    QString ExportOptionsState::*text;
    const QString& (ExportFormats::*fallback)() const;
};

const FormatKey kFormatKeys[] = {
    {"Integer", &ExportOptionsState::integerFormat, &ExportFormats::IntegerFormat},
    {"Float", &ExportOptionsState::floatFormat, &ExportFormats::FloatFormat},
    {"Date", &ExportOptionsState::dateFormat, &ExportFormats::DateFormat},
    {"Time", &ExportOptionsState::timeFormat, &ExportFormats::TimeFormat},
    {"DateTime", &ExportOptionsState::dateTimeFormat, &ExportFormats::DateTimeFormat},
    {"Currency", &ExportOptionsState::currencyFormat, &ExportFormats::CurrencyFormat},
};

// Labels are matched without regard to case, so "Name" in exportedFields marks a dataset field
// "NAME" as exported.
bool listed(const QStringList& labels, const QString& label) { return labels.contains(label, Qt::CaseInsensitive); }

} // namespace

void WriteExportOptions(IniFile& file, StoredSettings options, const ExportOptionsState& state,
                        const QStringList& datasetFields)
{
    if (options.contains(StoredSetting::soExportType))
        file.WriteInteger(kGeneral, QStringLiteral("ExportType"), state.exportType);
    if (options.contains(StoredSetting::soFileName))
        file.WriteString(kGeneral, QStringLiteral("FileName"), state.fileName);
    if (options.contains(StoredSetting::soOpenAfterExport))
        file.WriteBool(kGeneral, QStringLiteral("OpenFileAfterExport"), state.openFileAfterExport);
    if (options.contains(StoredSetting::soFormats))
        for (const FormatKey& entry : kFormatKeys)
            file.WriteString(kFormats, QLatin1String(entry.key), state.*entry.text);
    if (options.contains(StoredSetting::soFields))
        for (const QString& label : datasetFields)
            file.WriteBool(kFields, label, listed(state.exportedFields, label));
}

void ReadExportOptions(const IniFile& file, StoredSettings options, ExportOptionsState& state, const ExportFormats& defaults,
                       const QStringList& offeredFields)
{
    if (options.contains(StoredSetting::soExportType))
        state.exportType = file.ReadInteger(kGeneral, QStringLiteral("ExportType"), 0);
    if (options.contains(StoredSetting::soFileName))
        state.fileName = file.ReadString(kGeneral, QStringLiteral("FileName"), state.fileName);
    if (options.contains(StoredSetting::soOpenAfterExport))
        state.openFileAfterExport = file.ReadBool(kGeneral, QStringLiteral("OpenFileAfterExport"), false);
    if (options.contains(StoredSetting::soFormats)) {
        for (const FormatKey& entry : kFormatKeys) {
            const QString fallback = (defaults.*entry.fallback)();
            const QString text = file.ReadString(kFormats, QLatin1String(entry.key), fallback);
            // A key that is present but blank also falls back to the default.
            state.*entry.text = text.isEmpty() ? fallback : text;
        }
    }
    if (options.contains(StoredSetting::soFields)) {
        // The list is cleared first, so a field not offered now is dropped, and the order follows
        // offeredFields, not the file.
        state.exportedFields.clear();
        for (const QString& label : offeredFields)
            if (file.ReadBool(kFields, label, false))
                state.exportedFields.append(label);
    }
}

void SaveExportOptions(const QString& fileName, StoredSettings options, const ExportOptionsState& state,
                       const QStringList& datasetFields)
{
    // Returns before an IniFile is built, so the file is never opened.
    if (options.empty())
        return;
    IniFile file(fileName);
    WriteExportOptions(file, options, state, datasetFields);
    try {
        file.UpdateFile();
    } catch (const FileError&) {
        // Only the file name survives; the caught error's own message is dropped.
        throw FileError(QStringLiteral("Unable to write to %1").arg(fileName));
    }
}

void LoadExportOptions(const QString& fileName, StoredSettings options, ExportOptionsState& state,
                       const ExportFormats& defaults, const QStringList& offeredFields)
{
    if (options.empty())
        return;
    ReadExportOptions(IniFile(fileName), options, state, defaults, offeredFields);
}

} // namespace kestrum
