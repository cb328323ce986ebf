#pragma once

#include "export/exportstream.h"
#include "export/vformats.h"
#include "platform/fielddef.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrum {

class Table;

// A NAME=value line, both sides trimmed; nothing for a line without "=".
std::optional<std::pair<QString, QString>> SplitNameValue(const QString& line);

class ExportWriter;

// What the export dialog says when an export ends: the records written, whether Stop ended the export, and
// how many values were written with replacements.
QString ExportEndMessage(const ExportWriter& writer, int records);
// A writer's ReplacementNote: "%1 value(s) were written with replacements: " and what replaced what.
QString ReplacementNoteSaying(const char* replacements);

// The base of every format writer: the settings of one export, their check, the column captions, a field's
// value as text and the events of an export. A writer overrides Execute, calls the base first, and then
// writes through CreateStream: to the output device when one is set, else to a new file named FileName.
// Failures are exceptions (KestrumError and its family).
class ExportWriter {
public:
    using ExportEvent = std::function<void(ExportWriter& sender)>;
    using RecordExportedEvent = std::function<void(ExportWriter& sender, int recNo)>;
    using ExportTextEvent = std::function<void(ExportWriter& sender, const FieldDef& field, QString& text)>;

    ExportWriter() = default;
    virtual ~ExportWriter();
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // Checks the settings, builds the column captions and goes to the first record. Returns true.
    virtual bool Execute();
    // The closing part a stopped export still owes; the base fires OnStopExport.
    virtual void Abort();
    // Makes a value safe for the writer's format; the base returns it unchanged.
    virtual QString NormalString(const QString& text) const;
    // The current record's value of the field as text: empty when null, else by the first user format
    // naming the field, else by the format for its data type.
    virtual QString GetDataStr(const FieldDef& field) const;
    // The current record's value of the field as the class library's field gives it, with no format: numbers
    // plain, dates and times in the locale's short date and long time, Booleans True or False; empty when null.
    QString FieldAsString(const FieldDef& field) const;
    virtual void SetDataset(Table* dataset) { dataset_ = dataset; }
    // After a completed export: opens the file when ShowFile, then prints it when PrintFile.
    virtual void TryShowFile();
    // What the last Execute did: whether Stop ended it, whether the desktop opened the file, and how many
    // values the format could not hold exactly (written in the form ReplacementNote describes).
    bool WasStopped() const { return wasStopped_; }
    bool FileShown() const { return fileShown_; }
    int ReplacedValues() const { return replacedValues_; }
    // Says, for a count in %1, what was written in place of what the format cannot hold.
    virtual QString ReplacementNote() const { return {}; }

    // By ExportedFields (name or label, any case) when it holds lines, else every visible non-blob field.
    bool IsExported(const FieldDef& field) const;
    // The writer stops after the record it is writing.
    void Stop() { stop_ = true; }

    ExportFormats& Formats() { return formats_; }
    const ExportFormats& Formats() const { return formats_; }
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& value) { fileName_ = value; }
    Table* Dataset() const { return dataset_; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& value) { title_ = value; }

    // NAME=format lines that override Formats for one field; the first line naming a field wins.
    const QStringList& UserFormats() const { return userFormats_; }
    void SetUserFormats(const QStringList& lines) { userFormats_ = lines; }
    const QStringList& Header() const { return header_; }
    void SetHeader(const QStringList& lines) { header_ = lines; }
    QStringList& Header() { return header_; }
    const QStringList& Footer() const { return footer_; }
    void SetFooter(const QStringList& lines) { footer_ = lines; }
    QStringList& Footer() { return footer_; }
    // NAME=caption lines that rename columns; each line sees the caption the lines before it made.
    const QStringList& Captions() const { return captions_; }
    void SetCaptions(const QStringList& lines) { captions_ = lines; }
    const QStringList& ExportedFields() const { return exportedFields_; }
    void SetExportedFields(const QStringList& lines) { exportedFields_ = lines; }

    bool ShowFile() const { return showFile_; }
    void SetShowFile(bool value) { showFile_ = value; }
    bool PrintFile() const { return printFile_; }
    void SetPrintFile(bool value) { printFile_ = value; }
    bool GoToFirstRecord() const { return goToFirstRecord_; }
    void SetGoToFirstRecord(bool value) { goToFirstRecord_ = value; }
    bool ColHeaders() const { return colHeaders_; }
    void SetColHeaders(bool value) { colHeaders_ = value; }

    // Entry i is the caption of the dataset's field i; built by Execute.
    const QStringList& ColumnCaptions() const { return columnCaptions_; }

    // Writes go here instead of a new file when set; the device is not owned.
    void SetOutputDevice(QIODevice* device) { outputDevice_ = device; }
    QIODevice* OutputDevice() const { return outputDevice_; }

    ExportEvent OnBeginExport;
    RecordExportedEvent OnRecordExported;
    ExportEvent OnEndExport;
    ExportEvent OnStopExport;
    ExportTextEvent OnGetExportText;

protected:
    virtual void BeginExport();
    virtual void EndExport();
    virtual void RecordExported(int recNo);
    virtual void StopExport();
    virtual void GetExportText(const FieldDef& field, QString& text);

    // The output stream (an ExportStream or a descendant) on the output device, else on a new file FileName.
    template <class Stream = ExportStream> std::unique_ptr<Stream> CreateStream() const
    {
        if (outputDevice_)
            return std::make_unique<Stream>(*outputDevice_);
        return std::make_unique<Stream>(fileName_);
    }
    // The dataset's exported fields as indexes into its field list, in dataset order.
    QList<int> ExportedFieldIndexes() const;
    // The field's position in the dataset, for reads by column.
    int ColumnOf(const FieldDef& field) const;
    void CountReplacedValue() { ++replacedValues_; }
    // True once after Stop: the writer that sees it clears it.
    bool TakeStop();

    // The characters the writer's NormalString replaces; empty in the base.
    std::bitset<256> SpecialChars;

private:
    QString captionOf(const FieldDef& field) const;

    ExportFormats formats_;
    QString fileName_;
    Table* dataset_ = nullptr;
    QStringList userFormats_;
    QStringList footer_;
    QStringList header_;
    QString title_;
    QStringList captions_;
    QStringList columnCaptions_;
    bool showFile_ = false;
    bool goToFirstRecord_ = true;
    bool stop_ = false;
    bool wasStopped_ = false;
    bool fileShown_ = false;
    int replacedValues_ = 0;
    QStringList exportedFields_;
    bool colHeaders_ = true;
    bool printFile_ = false;
    QIODevice* outputDevice_ = nullptr;
};

} // namespace kestrum
