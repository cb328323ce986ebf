#pragma once

#include <QString>
#include <stdexcept>

namespace kestrum {

// Every failure inside Kestrum's own code is one of these; the application's catcher shows the text.
class KestrumError : public std::runtime_error {
public:
    explicit KestrumError(const QString& message)
        : std::runtime_error(VisibleText(message).toStdString()), message_(VisibleText(message))
    {}
    const QString& message() const { return message_; }

private:
    // A NUL in a message (a value read from a damaged file) is shown as the symbol for NUL, U+2400: read back as
    // a C string, the text would end there.
    static QString VisibleText(QString text)
    {
        text.replace(QChar(u'\0'), QChar(u'\u2400'));
        return text;
    }

    QString message_;
};

// A text that should hold a number, date or time and does not.
class ConvertError : public KestrumError {
public:
    using KestrumError::KestrumError;
};

// The table layer: a missing or locked table, an unknown field, a failed commit.
class TableError : public KestrumError {
public:
    using KestrumError::KestrumError;
};

// A file that cannot be read or written.
class FileError : public KestrumError {
public:
    using KestrumError::KestrumError;
};

} // namespace kestrum
