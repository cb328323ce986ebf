#pragma once

#include <QString>
#include <stdexcept>

namespace kestrum {

// Every failure inside Kestrum's own code is one of these; the application's catcher shows the text.
class KestrumError : public std::runtime_error {
public:
    explicit KestrumError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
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
