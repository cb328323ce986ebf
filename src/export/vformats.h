#pragma once

#include <QString>

namespace kestrum {

// The format strings an export applies by data type. The six number and date formats never stay empty:
// setting one to the empty text stores its fallback.
class ExportFormats {
public:
    ExportFormats() { ResetFormats(); }

    void ResetFormats();
    // Copies through the setters, so empty texts in the source become fallbacks here.
    void Assign(const ExportFormats& source);

    const QString& IntegerFormat() const { return integerFormat_; }
    const QString& DateTimeFormat() const { return dateTimeFormat_; }
    const QString& CurrencyFormat() const { return currencyFormat_; }
    const QString& FloatFormat() const { return floatFormat_; }
    const QString& BooleanTrue() const { return booleanTrue_; }
    const QString& BooleanFalse() const { return booleanFalse_; }
    const QString& DateFormat() const { return dateFormat_; }
    const QString& TimeFormat() const { return timeFormat_; }

    void SetIntegerFormat(const QString& value);
    void SetDateTimeFormat(const QString& value);
    void SetCurrencyFormat(const QString& value);
    void SetFloatFormat(const QString& value);
    void SetBooleanTrue(const QString& value) { booleanTrue_ = value; }
    void SetBooleanFalse(const QString& value) { booleanFalse_ = value; }
    void SetDateFormat(const QString& value);
    void SetTimeFormat(const QString& value);

    // The values ResetFormats gives, from the locale.
    static QString DefaultIntegerFormat();
    static QString DefaultDateTimeFormat();
    static QString DefaultCurrencyFormat();
    static QString DefaultFloatFormat();

    bool operator==(const ExportFormats&) const = default;

private:
    QString integerFormat_;
    QString dateTimeFormat_;
    QString currencyFormat_;
    QString floatFormat_;
    QString booleanTrue_;
    QString booleanFalse_;
    QString dateFormat_;
    QString timeFormat_;
};

} // namespace kestrum
