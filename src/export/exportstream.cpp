#include "export/exportstream.h"

#include "platform/error.h"
#include "platform/textfile.h"

#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <new>
#include <utility>

namespace kestrum {

ExportStream::ExportStream(QIODevice& device) : device_(&device), name_(QStringLiteral("the output"))
{
    if (!device.isOpen() && !device.open(QIODevice::ReadWrite))
        throw FileError(QStringLiteral("Cannot open the output: %1").arg(device.errorString()));
}

namespace {
ExportStream::FileGuard& fileGuard()
{
    static ExportStream::FileGuard guard;
    return guard;
}
} // namespace

ExportStream::FileGuard ExportStream::SetFileGuard(FileGuard guard)
{
    return std::exchange(fileGuard(), std::move(guard));
}

ExportStream::ExportStream(const QString& fileName) : name_(fileName)
{
    if (fileGuard())
        fileGuard()(fileName);
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file->errorString()));
    owned_ = std::move(file);
    device_ = owned_.get();
}

ExportStream::~ExportStream() = default;

QByteArray ExportStream::Encode(const QString& text) const
{
    return encoding_ == Encoding::Windows1252 ? textfile::encodeWindows1252(text) : text.toUtf8();
}

void ExportStream::writeFailed() const
{
    throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name_, device_->errorString()));
}

void ExportStream::Write(const QByteArray& bytes)
{
    if (device_->write(bytes) != bytes.size())
        writeFailed();
}

void ExportStream::StrWrite(const QString& text) { writeEncoded(text, false); }

void ExportStream::StrWriteln(const QString& text) { writeEncoded(text, true); }

// Each line of a large export passes here: it is encoded into one buffer kept from line to line.
void ExportStream::writeEncoded(const QString& text, bool lineEnd)
{
    char* end = nullptr;
    if (encoding_ == Encoding::Utf8) {
        QStringEncoder encoder(QStringEncoder::Utf8);
        buffer_.resize(encoder.requiredSpace(text.size()) + 2);
        end = encoder.appendToBuffer(buffer_.data(), text);
    } else {
        buffer_.resize(text.size() + 2);
        end = std::transform(text.cbegin(), text.cend(), buffer_.data(),
                             [](QChar c) { return textfile::windows1252Byte(c.unicode()); });
    }
    if (lineEnd) {
        *end++ = '\r';
        *end++ = '\n';
    }
    const qint64 size = end - buffer_.constData();
    if (device_->write(buffer_.constData(), size) != size)
        writeFailed();
}

void ExportStream::NewLine() { Write(QByteArrayLiteral("\r\n")); }

void ExportStream::Insert(qint64 position, const char* buffer, qint64 count)
{
    const qint64 size = device_->size();
    if (position < 0 || position > size)
        throw FileError(QStringLiteral("Cannot insert at %1 into %2").arg(position).arg(name_));
    QByteArray tail;
    try {
        tail.resize(size - position);
    } catch (const std::bad_alloc&) {
        throw KestrumError(QStringLiteral("VirtualAlloc failed! :-("));
    }
    if (!device_->seek(position) || device_->read(tail.data(), tail.size()) != tail.size())
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(name_, device_->errorString()));
    if (!device_->seek(position))
        writeFailed();
    if (device_->write(buffer, count) != count)
        writeFailed();
    Write(tail);
}

qint64 ExportStream::Position() const { return device_->pos(); }

qint64 ExportStream::Size() const { return device_->size(); }

void ExportStream::Seek(qint64 position)
{
    if (!device_->seek(position))
        throw FileError(QStringLiteral("Cannot seek in %1").arg(name_));
}

void ExportStream::Close()
{
    if (!owned_)
        return;
    auto* file = static_cast<QFile*>(owned_.get());
    if (file->isOpen() && !file->flush())
        writeFailed();
    file->close();
}

} // namespace kestrum
