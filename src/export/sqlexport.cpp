/*
 * Turns the dataset's exported fields into a script of SQL text: optional header lines, an
 * optional CREATE TABLE, one INSERT per record from the current record to the end, commit
 * statements, and footer lines. Execute drives everything. valueText renders each cell, and
 * QuotedName and SQLTypeName shape the names and column types. The SQLScript helper writes lines
 * through the export stream and remembers whether a BEGIN it wrote still waits for its commit. A
 * commit comes after every CommitRecCount-th record number, after the last record when
 * CommitAfterScript is set, and when a stop cuts the export short.
 */
#include "export/sqlexport.h"

#include "export/fieldtypename.h"
#include "export/fieldvalue.h"
#include "platform/table.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kestrum {

namespace {

// Wraps the text in single quotes and doubles each quote inside it: O'Brien becomes 'O''Brien'.
QString quotedLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('\'');
    if (text.contains(QLatin1Char('\'')))
        literal += QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
    else
        literal += text;
    literal += QLatin1Char('\'');
    return literal;
}

bool isNumberText(const QString& text)
{
    // Matches plain decimal text with an optional leading minus, fraction and exponent. "-12",
    // ".5" and "1.5e3" match; "+1", "1,5" and "" do not.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    return number.match(text).hasMatch();
}

QString integerText(const QVariant& value)
{
    // Int and LongLong values print directly; any other type goes through FieldAsInteger.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    return QString::number(static_cast<qint64>(FieldAsInteger(value)));
}

// Writes the script's lines, each ended by CR LF, and keeps track of the transaction it opened.
class SQLScript {
public:
    explicit SQLScript(std::unique_ptr<ExportStream> stream) : stream_(std::move(stream)) {}

    void StrWriteLn(const QString& text) { stream_->StrWriteln(text); }
    void SkipLine() { stream_->NewLine(); }
    void Begin()
    {
        StrWriteLn(QStringLiteral("BEGIN;"));
        SkipLine();
        open_ = true;
    }
    // Writes a BEGIN first when none is open, so every commit statement in the script closes a
    // transaction the script itself opened.
    void Commit(const QString& statement)
    {
        if (!open_)
            Begin();
        StrWriteLn(statement);
        open_ = false;
    }
    bool Open() const { return open_; }
    void Close() { stream_->Close(); }

private:
    std::unique_ptr<ExportStream> stream_;
    bool open_ = false;
};

} // namespace

QString SqlWriter::QuotedName(const QString& name)
{
    // Example: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString SqlWriter::SQLTypeName(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::ftString:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString: return QStringLiteral("CHAR(%1)").arg(field.size);
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc: return QStringLiteral("INTEGER");
    case FieldType::ftLargeint: return QStringLiteral("BIGINT");
    case FieldType::ftBoolean: return QStringLiteral("BOOLEAN");
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::ftDate: return QStringLiteral("DATE");
    case FieldType::ftTime: return QStringLiteral("TIME");
    case FieldType::ftDateTime: return QStringLiteral("TIMESTAMP");
    case FieldType::ftBlob:
    case FieldType::ftMemo:
    case FieldType::ftGraphic:
    case FieldType::ftFmtMemo: return QStringLiteral("BLOB");
    // Any field type not listed gets the type name UNKNOWN in CREATE TABLE.
    default: return QStringLiteral("UNKNOWN");
    }
}

QString SqlWriter::valueText(const FieldDef& field)
{
    const int column = ColumnOf(field);
    const QVariant value = Dataset()->Value(column);
    // A missing or null value becomes NullString as it stands and is never quoted.
    if (!value.isValid() || value.isNull())
        return NullString;
    QString text;
    switch (field.type) {
    case FieldType::ftBoolean: text = FieldAsBoolean(value) ? Formats().BooleanTrue() : Formats().BooleanFalse(); break;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint: text = integerText(value); break;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD: text = QString::number(FieldAsFloat(value), 'g', QLocale::FloatingPointShortest); break;
    case FieldType::ftDate: text = FieldAsDateTime(value, field.type).date().toString(Qt::ISODate); break;
    case FieldType::ftTime:
        text = FieldAsDateTime(value, field.type).time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case FieldType::ftDateTime:
        text = FieldAsDateTime(value, field.type).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    // Other types take the dataset's own text for the field.
    default: text = Dataset()->FieldByIndex(column); break;
    }
    GetExportText(field, text);
    // A numeric field stays unquoted only while its text, after the export text event, still
    // matches the number pattern; an event that turns 12 into n/a gets 'n/a' instead.
    if (IsNumericField(field.type) && isNumberText(text))
        return text;
    return quotedLiteral(text);
}

bool SqlWriter::Execute()
{
    ExportWriter::Execute();
    BeginExport();
    SQLScript script(CreateStream());
    Table& data = *Dataset();
    const QString tableName =
        QuotedName(TableName.isEmpty() ? QFileInfo(data.FileName()).completeBaseName() : TableName);
    const QList<int> exported = ExportedFieldIndexes();
    const QList<FieldDef>& fields = data.Fields();
    // No commit is ever written when the commit statement is empty, whatever the count or
    // CommitAfterScript say.
    const bool commits = !CommitStatement.isEmpty() && (commitRecCount_ > 0 || CommitAfterScript);
    const int lastRecNo = data.RecordCount();
    // Whether a commit will close the statements written from this record on.
    const auto commitFollows = [&](int recNo) {
        if (!commits)
            return false;
        if (CommitAfterScript)
            return true;
        // Rounds recNo up to the next multiple of the count. With a count of 100 and 250 records,
        // record 150 gives 200, which is reached, so a BEGIN is due. Record 201 gives 300, past
        // the last record, so its rows get no BEGIN because no count commit will follow. The
        // CommitAfterScript test above also keeps a count of 0 away from this division.
        const int nextMultiple = (std::max(recNo, 1) + commitRecCount_ - 1) / commitRecCount_ * commitRecCount_;
        return nextMultiple <= lastRecNo;
    };

    for (const QString& line : Header())
        script.StrWriteLn(line);

    // Numbering starts at the dataset's current record, and the commit multiples and the progress
    // report both use it.
    int recNo = data.RecNo();
    if (CreateTableStatement) {
        if (commitFollows(recNo))
            script.Begin();
        script.StrWriteLn(QStringLiteral("CREATE TABLE %1(").arg(tableName));
        // With no exported fields the statement is closed on a line of its own; otherwise the last
        // column line carries the ");".
        if (exported.isEmpty())
            script.StrWriteLn(QStringLiteral(");"));
        for (int n = 0; n < exported.size(); ++n) {
            const FieldDef& field = fields[exported[n]];
            script.StrWriteLn(QStringLiteral("  %1  %2%3")
                                  .arg(QuotedName(field.name), SQLTypeName(field),
                                       n + 1 < exported.size() ? QStringLiteral(",") : QStringLiteral(");")));
        }
        script.SkipLine();
    }

    QStringList columns;
    for (int i : exported)
        columns.append(QuotedName(fields[i].name));
    const QString insert = QStringLiteral("INSERT INTO %1").arg(tableName);
    const QString columnList = QStringLiteral("  (%1)").arg(columns.join(QLatin1Char(',')));

    while (!data.Eof()) {
        QStringList values;
        for (int i : exported)
            values.append(valueText(fields[i]));
        // A BEGIN goes only before the first statement of a batch that a later commit will close.
        if (!script.Open() && commitFollows(recNo))
            script.Begin();
        script.StrWriteLn(insert);
        script.StrWriteLn(columnList);
        script.StrWriteLn(QStringLiteral("VALUES"));
        script.StrWriteLn(QStringLiteral("  (%1)%2").arg(values.join(QLatin1Char(',')), StatementTerm));
        script.SkipLine();
        RecordExported(recNo);
        // Commits after records whose number is a multiple of the count, such as 100, 200 and 300
        // for a count of 100.
        if (commitRecCount_ > 0 && recNo % commitRecCount_ == 0 && !CommitStatement.isEmpty()) {
            script.Commit(CommitStatement);
            script.SkipLine();
        }
        // The stop is checked after the record's own commit, so the record just written stays in
        // the script.
        if (TakeStop()) {
            // The transaction the script opened is closed, so running it keeps the rows written so far.
            if (script.Open())
                script.Commit(CommitStatement);
            // A stopped export skips the footer, EndExport and showing the file.
            Abort();
            script.Close();
            return true;
        }
        data.Next();
        ++recNo;
    }

    // When the last count commit has already closed the transaction, Commit writes a fresh BEGIN
    // before this final statement.
    if (CommitAfterScript && !CommitStatement.isEmpty())
        script.Commit(CommitStatement);
    for (const QString& line : Footer())
        script.StrWriteLn(line);
    script.Close();
    EndExport();
    TryShowFile();
    return true;
}

} // namespace kestrum
