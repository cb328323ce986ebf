#include "export/exportstream.h"

#include "platform/error.h"
#include "platform/filekind.h"
#include "platform/filesystemcalls.h"
#include "platform/textfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrum {

namespace {

ExportStream::FileGuard& fileGuard()
{
    static ExportStream::FileGuard guard;
    return guard;
}

ExportStream::WriteFault& writeFault()
{
    static ExportStream::WriteFault fault;
    return fault;
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (path.isEmpty() || !::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

// Full pieces of a large export go to the disk at once.
constexpr qsizetype kPendingLimit = 64 * 1024;

// Creates a new hidden file beside the target (".name.XXXXXX") and gives its descriptor, or -1 with errno.
int hiddenBeside(const QString& target, QByteArray& name)
{
    const qsizetype cut = target.lastIndexOf(QLatin1Char('/'));
    name = QFile::encodeName(target.left(cut + 1) + QLatin1Char('.') + target.mid(cut + 1) + QLatin1String(".XXXXXX"));
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    // A name near the longest the folder allows leaves no room for the hidden one's additions.
    if (fd < 0 && errno == ENAMETOOLONG) {
        name = QFile::encodeName(target.left(cut + 1) + QLatin1String(".export.XXXXXX"));
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0)
        name.clear();
    return fd;
}

} // namespace

QStringList LinkChain(const QString& fileName)
{
    QStringList chain;
    QString path = QDir::current().absoluteFilePath(fileName);
    for (int hop = 0; hop < 40; ++hop) {
        chain.append(path);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        if (length <= 0)
            break;
        const QString next = QFile::decodeName(QByteArray(target, length));
        path = QDir::isAbsolutePath(next) ? next : path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + next;
    }
    return chain;
}

QString WrittenFile(const QString& fileName)
{
    const QString path = LinkChain(fileName).constLast();
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return realPath(path).isEmpty() ? QDir::cleanPath(path) : realPath(path);
    const QString folder = realPath(cut == 0 ? QStringLiteral("/") : path.left(cut));
    if (folder.isEmpty())
        return QDir::cleanPath(path);
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
}

// The hidden file a named output is written to, renamed over the name when it is whole. Writes are gathered and
// go out with pwrite, so a short write on a full disk is retried and its real reason kept; after a failed write
// the file can no longer be completed.
class ExportStream::StagedOutput : public QIODevice {
public:
    explicit StagedOutput(const QString& fileName)
    {
        const QString target = WrittenFile(fileName);
        target_ = QFile::encodeName(target);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_t mode = 0666 & ~mask;
        struct stat existing {};
        const bool replaces = ::lstat(target_.constData(), &existing) == 0;
        if (replaces) {
            // Only an ordinary file is replaced: a rename over a device or a folder would take its place.
            if (!S_ISREG(existing.st_mode)) {
                QString why = S_ISDIR(existing.st_mode) ? errnoText(EISDIR) : NotAFileReason(existing.st_mode);
                why[0] = why[0].toUpper();
                createFailed(fileName, why);
            }
            // A file the user may not write stays, as it did when it was written in place.
            if (::faccessat(AT_FDCWD, target_.constData(), W_OK, AT_EACCESS) != 0)
                createFailed(fileName, errnoText(errno));
            mode = existing.st_mode & 0777;
            durable_ = true;
        }
        fd_ = hiddenBeside(target, temp_);
        if (fd_ < 0) {
            const int error = errno;
            temp_.clear();
            createFailed(fileName, errnoText(error));
        }
        // The bytes are never readable by more people than the finished file will be, where the file system keeps
        // permissions at all.
        if (filesystemcalls::SetNewFileMode(fd_, mode) != 0)
            createFailed(fileName, errnoText(errno));
        // The replaced file's owner and group stay where the system lets them.
        if (replaces && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
            ::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }

    ~StagedOutput() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!temp_.isEmpty())
            ::unlink(temp_.constData());
    }

    bool isSequential() const override { return false; }

    qint64 size() const override
    {
        struct stat st {};
        const qint64 onDisk = fd_ >= 0 && ::fstat(fd_, &st) == 0 ? st.st_size : 0;
        return std::max(onDisk, pendingAt_ + pending_.size());
    }

    bool seek(qint64 position) override { return writePending() && QIODevice::seek(position); }

    bool Failed() const { return failed_; }

    // Everything written (and on the disk when it replaces a file), the hidden file closed.
    void Complete(const QString& name)
    {
        if (fd_ < 0)
            return;
        if (!writePending() || (durable_ && ::fdatasync(fd_) != 0)) {
            if (!failed_)
                fail(errno);
            throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name, errorString()));
        }
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            fail(errno);
            throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name, errorString()));
        }
        QIODevice::close();
    }

    void Commit(const QString& name)
    {
        if (temp_.isEmpty())
            return;
        PutInPlace(name);
        SyncPlace();
    }

    // Moves the file this one replaces to a hidden name beside it, where PutBack finds it. A file that cannot be
    // moved (another user's in a sticky folder, a mount) could not be replaced either: that is the error.
    void SetAside(const QString& name)
    {
        if (fd_ >= 0)
            Complete(name);
        struct stat existing {};
        if (temp_.isEmpty() || ::lstat(target_.constData(), &existing) != 0)
            return;
        QByteArray aside;
        const int fd = hiddenBeside(QFile::decodeName(target_), aside);
        if (fd < 0)
            throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name, errnoText(errno)));
        ::close(fd);
        if (::rename(target_.constData(), aside.constData()) != 0) {
            const int error = errno;
            ::unlink(aside.constData());
            throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name, errnoText(error)));
        }
        aside_ = aside;
    }

    void PutInPlace(const QString& name)
    {
        if (fd_ >= 0)
            Complete(name);
        if (temp_.isEmpty())
            return;
        if (::rename(temp_.constData(), target_.constData()) != 0)
            throw FileError(QStringLiteral("Cannot write to %1: %2").arg(name, errnoText(errno)));
        temp_.clear();
        placed_ = true;
    }

    // Undoes SetAside and PutInPlace: the old file back under its name, or no file where there was none. An old
    // file that cannot be put back stays where it was set aside.
    void PutBack()
    {
        if (placed_ && aside_.isEmpty())
            ::unlink(target_.constData());
        if (!aside_.isEmpty() && ::rename(aside_.constData(), target_.constData()) == 0)
            aside_.clear();
        placed_ = false;
    }

    void DropAside()
    {
        if (!aside_.isEmpty())
            ::unlink(aside_.constData());
        aside_.clear();
    }

    // The rename itself must survive a power cut too.
    void SyncPlace()
    {
        if (!placed_ || !durable_)
            return;
        const QString target = QFile::decodeName(target_);
        textfile::syncDirectory(target.left(std::max<qsizetype>(target.lastIndexOf(QLatin1Char('/')), 1)));
    }

    void Truncate(qint64 size)
    {
        if (!writePending() || ::ftruncate(fd_, size) != 0) {
            if (!failed_)
                fail(errno);
            return;
        }
        pendingAt_ = size;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!writePending())
            return -1;
        for (;;) {
            const ssize_t n = ::pread(fd_, data, static_cast<size_t>(maxSize), pos());
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                setErrorString(errnoText(errno));
                return -1;
            }
        }
    }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (failed_ || fd_ < 0)
            return -1;
        if (!pending_.isEmpty() && pos() != pendingAt_ + pending_.size() && !writePending())
            return -1;
        if (pending_.isEmpty())
            pendingAt_ = pos();
        pending_.append(data, size);
        if (pending_.size() >= kPendingLimit && !writePending())
            return -1;
        return size;
    }

private:
    // Thrown from the constructor, so the destructor does not run: what was made is taken away here.
    [[noreturn]] void createFailed(const QString& fileName, const QString& why)
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
        if (!temp_.isEmpty())
            ::unlink(temp_.constData());
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, why));
    }

    void fail(int error)
    {
        failed_ = true;
        pending_.clear();
        setErrorString(errnoText(error));
    }

    bool writePending()
    {
        if (failed_)
            return false;
        qsizetype done = 0;
        while (done < pending_.size()) {
            const qsizetype rest = pending_.size() - done;
            if (writeFault()) {
                if (const int error = writeFault()(pendingAt_ + pending_.size()); error != 0) {
                    fail(error);
                    return false;
                }
            }
            const ssize_t n = ::pwrite(fd_, pending_.constData() + done, static_cast<size_t>(rest), pendingAt_ + done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
                return false;
            }
            done += n;
        }
        pendingAt_ += pending_.size();
        pending_.resize(0);
        return true;
    }

    QByteArray target_; // where the rename puts the file
    QByteArray temp_;   // the hidden file, until it is renamed
    QByteArray aside_;  // the replaced file, moved aside until the files it goes with are all in place
    bool placed_ = false;
    int fd_ = -1;
    QByteArray pending_; // bytes written but not yet sent, which belong at pendingAt_
    qint64 pendingAt_ = 0;
    bool failed_ = false;
    // A file that replaces another is on the disk before the rename, so that a power cut leaves the old file or the
    // new one whole. A new file is not waited for, as it never was: it puts nothing the user had at risk, and the
    // wait would slow every export to a new file.
    bool durable_ = false;
};

ExportStream::ExportStream(QIODevice& device) : device_(&device), name_(QStringLiteral("the output"))
{
    if (!device.isOpen() && !device.open(QIODevice::ReadWrite))
        throw FileError(QStringLiteral("Cannot open the output: %1").arg(device.errorString()));
}

ExportStream::FileGuard ExportStream::SetFileGuard(FileGuard guard)
{
    return std::exchange(fileGuard(), std::move(guard));
}

ExportStream::WriteFault ExportStream::SetWriteFault(WriteFault fault)
{
    return std::exchange(writeFault(), std::move(fault));
}

ExportStream::ExportStream(const QString& fileName) : name_(fileName)
{
    if (fileGuard())
        fileGuard()(fileName);
    owned_ = std::make_unique<StagedOutput>(fileName);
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
    if (!device_->seek(position) || device_->read(tail.data(), tail.size()) != tail.size()) {
        if (owned_ && owned_->Failed())
            writeFailed();
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(name_, device_->errorString()));
    }
    if (!device_->seek(position))
        writeFailed();
    if (device_->write(buffer, count) != count)
        writeFailed();
    Write(tail);
}

void ExportStream::Replace(qint64 position, qint64 count, const QByteArray& bytes)
{
    const qint64 size = device_->size();
    if (position < 0 || count < 0 || position + count > size)
        throw FileError(QStringLiteral("Cannot replace at %1 in %2").arg(position).arg(name_));
    const qint64 kept = std::min<qint64>(count, bytes.size());
    Seek(position);
    Write(bytes.left(kept));
    if (bytes.size() > count) {
        Insert(position + count, bytes.constData() + count, bytes.size() - count);
        return;
    }
    // The tail moves forward a piece at a time, then the file is cut where it now ends.
    const qint64 gap = count - bytes.size();
    QByteArray piece;
    for (qint64 from = position + count; from < size; from += piece.size()) {
        piece.resize(std::min<qint64>(kPendingLimit, size - from));
        Seek(from);
        if (device_->read(piece.data(), piece.size()) != piece.size()) {
            if (owned_ && owned_->Failed())
                writeFailed();
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(name_, device_->errorString()));
        }
        Seek(from - gap);
        Write(piece);
    }
    truncate(size - gap);
    Seek(size - gap);
}

void ExportStream::truncate(qint64 size)
{
    if (owned_) {
        owned_->Truncate(size);
        if (owned_->Failed())
            writeFailed();
    } else if (auto* buffer = qobject_cast<QBuffer*>(device_)) {
        buffer->buffer().truncate(size);
    } else if (auto* file = qobject_cast<QFileDevice*>(device_); !file || !file->resize(size)) {
        throw FileError(QStringLiteral("Cannot shorten %1").arg(name_));
    }
}

qint64 ExportStream::Position() const { return device_->pos(); }

qint64 ExportStream::Size() const { return device_->size(); }

void ExportStream::Seek(qint64 position)
{
    if (!device_->seek(position)) {
        if (owned_ && owned_->Failed())
            writeFailed();
        throw FileError(QStringLiteral("Cannot seek in %1").arg(name_));
    }
}

void ExportStream::Complete()
{
    if (owned_)
        owned_->Complete(name_);
}

void ExportStream::Commit()
{
    if (owned_)
        owned_->Commit(name_);
}

void ExportStream::CommitTogether(const std::vector<std::unique_ptr<ExportStream>>& files)
{
    std::vector<ExportStream*> named;
    for (const std::unique_ptr<ExportStream>& file : files)
        if (file->owned_)
            named.push_back(file.get());
    for (ExportStream* file : named)
        file->Complete();
    size_t touched = 0; // set aside, and then put in place, in order
    try {
        for (; touched < named.size(); ++touched)
            named[touched]->owned_->SetAside(named[touched]->name_);
        for (ExportStream* file : named)
            file->owned_->PutInPlace(file->name_);
    } catch (...) {
        // Backwards, so that of two files with one name the first written is the one put back last.
        for (size_t i = touched; i-- > 0;)
            named[i]->owned_->PutBack();
        throw;
    }
    for (ExportStream* file : named) {
        file->owned_->DropAside();
        file->owned_->SyncPlace();
    }
}

} // namespace kestrum
