#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

namespace kestrum {

// The output of a writer: text written as bytes, lines ended by CR LF. Writes to any readable, writable,
// seekable device (a QBuffer in tests), or creates the named file, replacing an existing one.
// A failed create or write throws FileError.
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

    qint64 Position() const;
    qint64 Size() const;
    void Seek(qint64 position);
    // Flushes a file the stream created and closes it; a device handed in is left open.
    void Close();

    QIODevice& Device() { return *device_; }

    // Asked before a file is created; it throws to refuse the name. Without one every name may be created.
    // Returns the guard it replaces, so the one who sets a guard can put the old one back.
    using FileGuard = std::function<void(const QString& fileName)>;
    static FileGuard SetFileGuard(FileGuard guard);

private:
    [[noreturn]] void writeFailed() const;
    void writeEncoded(const QString& text, bool lineEnd);

    std::unique_ptr<QIODevice> owned_;
    QIODevice* device_;
    QString name_;
    Encoding encoding_ = Encoding::Utf8;
    QByteArray buffer_;
};

} // namespace kestrum
