#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kestrum {

// Where writing to the name puts the bytes: the symbolic links of its last part followed (a link that leads nowhere
// yet gives the file it would create), its folder made canonical. A name whose folder is not there is only cleaned.
QString WrittenFile(const QString& fileName);
// Every name writing to the name goes through: the name made absolute, then the target of each symbolic link of its
// last part in turn.
QStringList LinkChain(const QString& fileName);

// The output of a writer: text written as bytes, lines ended by CR LF. Writes to any readable, writable,
// seekable device (a QBuffer in tests), or to a named file. A named file is written whole or not at all: the
// bytes go to a hidden file beside it (".name.XXXXXX", with the permissions the file will have), which Close
// renames over the name once everything is written (and on disk, when it replaces a file). A stream dropped
// before that leaves the old file as it was and nothing beside it. Through a symbolic link the file it leads to
// is replaced, the link kept. A failed create or write throws FileError with the system's reason.
class ExportStream {
public:
    enum class Encoding { Utf8, Windows1252 };

    explicit ExportStream(QIODevice& device);
    explicit ExportStream(const QString& fileName);
    virtual ~ExportStream();
    ExportStream(const ExportStream&) = delete;
    ExportStream& operator=(const ExportStream&) = delete;

    // How StrWrite turns text into bytes; formats that count bytes or declare a code page use Windows-1252.
    void SetEncoding(Encoding encoding) { encoding_ = encoding; }
    Encoding GetEncoding() const { return encoding_; }
    QByteArray Encode(const QString& text) const;

    void StrWrite(const QString& text);
    void StrWriteln(const QString& text);
    void NewLine();
    void Write(const QByteArray& bytes);

    // Inserts bytes at a position inside the stream, moving the tail behind them; the stream ends up
    // positioned at its new end.
    void Insert(qint64 position, const char* buffer, qint64 count);
    // Puts the bytes in place of count bytes at a position, moving the tail to follow them; the stream ends up
    // positioned at its new end.
    void Replace(qint64 position, qint64 count, const QByteArray& bytes);

    qint64 Position() const;
    qint64 Size() const;
    void Seek(qint64 position);
    // Completes a named file and puts it in place; a device handed in is left open.
    void Close()
    {
        Complete();
        Commit();
    }
    // The two halves of Close, for a writer whose files go in place together: Complete writes out and closes
    // the hidden file, Commit renames it over the name. Each does nothing on a device, or a second time.
    void Complete();
    void Commit();

    QIODevice& Device() { return *device_; }

    // Puts completed files in place as one: every file they replace is first moved aside, beside it, so that one
    // that cannot be replaced is found before any is; a failure puts back every file as it was, and the old files
    // are removed only once all the new ones are in place. Devices among them are left as they are.
    static void CommitTogether(const std::vector<std::unique_ptr<ExportStream>>& files);

    // Asked before a file is created; it throws to refuse the name. Without one every name may be created.
    // Returns the guard it replaces, so the one who sets a guard can put the old one back.
    using FileGuard = std::function<void(const QString& fileName)>;
    static FileGuard SetFileGuard(FileGuard guard);

    // For tests of a full disk: asked before each write to a named file with the size the file would reach; an
    // errno value it returns fails that write as the system would (0 lets it through).
    using WriteFault = std::function<int(qint64 sizeAfter)>;
    static WriteFault SetWriteFault(WriteFault fault);

private:
    [[noreturn]] void writeFailed() const;
    void truncate(qint64 size);
    void writeEncoded(const QString& text, bool lineEnd);

    class StagedOutput;
    std::unique_ptr<StagedOutput> owned_;
    QIODevice* device_;
    QString name_;
    Encoding encoding_ = Encoding::Utf8;
    QByteArray buffer_;
};

} // namespace kestrum
