#pragma once

#include "export/vexport.h"

#include <QChar>
#include <QList>
#include <QStringList>

namespace kestrum {

enum class AsciiFormat { etTxt, etCSV, etDIF, etSYLK };

// The fixed-width text settings.
struct AsciiSettings {
    QStringList ColumnsWidth; // NAME=width lines, NAME a column caption or field name
    bool AutoCalc = true;     // measure every width from the data
    int Spacing = 1;          // blanks added to every width

    bool operator==(const AsciiSettings&) const = default;
};

// Writes a table as fixed-width text, CSV, DIF or SYLK. Text, CSV and SYLK are UTF-8, DIF is Windows-1252:
// the encodings LibreOffice reads these files in.
class AsciiWriter : public ExportWriter {
public:
    bool Execute() override;
    void Abort() override;
    // CSV with CSVQuoteStrings: the text in double quotes, quotes inside doubled. Unchanged otherwise.
    QString NormalString(const QString& text) const override;
    QString ReplacementNote() const override;
    // True when some field's width is still unknown, so the text needs a measuring pass.
    bool GetCalcNeeded() const;

    AsciiFormat ExportType = AsciiFormat::etTxt;
    QChar CSVComma = QLatin1Char(';');
    bool CSVQuoteStrings = true;
    AsciiSettings TxtOptions;
    // Fired for each record a counting or measuring pass reads.
    RecordExportedEvent OnRecordFetched;

protected:
    virtual void RecordFetched(int recNo);

private:
    void writeHead();
    void prepareColumns();
    // The main pass; false when the export was stopped in it.
    bool writeRecords();
    bool writeText();
    void writeTrailer();
    QString cellText(const FieldDef& field);
    QString csvCell(const QString& text, bool quoted) const;
    // Handles a stop after a record: the closing part, the file closed. True when the export ends here.
    bool stopped();
    // Handles a stop in a counting or measuring pass: the export goes on with the records read so far.
    bool stoppedInPass(int records);
    bool beforeLimit(int records) const { return recordLimit_ < 0 || records < recordLimit_; }

    std::unique_ptr<ExportStream> out_;
    QList<int> exported_;
    QList<int> widths_; // one per field of the dataset, during a text export
    bool trailerDue_ = false;
    int recordLimit_ = -1; // the records a stop in a first pass leaves to write; none without one
    int written_ = 0;      // records the main pass wrote so far
    qint64 tuplesAt_ = -1; // where the DIF head's count line starts
    QByteArray tuples_;    // that line, as written
};

} // namespace kestrum
