#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The number, currency and date-time format strings of the class library the design was written for, and
// their parsing counterparts, with fixed US locale values. Conversion failures throw ConvertError.
namespace kestrum::format {

// The fixed locale.
inline constexpr char16_t DecimalSeparator = u'.';
inline constexpr char16_t ThousandSeparator = u',';
inline constexpr char16_t DateSeparator = u'/';
inline constexpr char16_t TimeSeparator = u':';
QString ShortDateFormat(); // "M/d/yyyy"
QString LongDateFormat();  // "dddd, MMMM dd, yyyy"
QString ShortTimeFormat(); // "h:mm AMPM"
QString LongTimeFormat();  // "h:mm:ss AMPM"
QString CurrencyString();  // "$"

// Number format strings: up to three sections separated by ";" (positive; negative; zero), with "0", "#",
// ".", ",", "E+"/"E-"/"e+"/"e-" exponents and quoted literals; rounding half away from zero.
QString FormatFloat(const QString& format, double value);
QString FormatCurr(const QString& format, double value);
// "d"..."dddddd", "m"..."mmmm", "yy", "yyyy", "h", "hh", "n", "nn", "s", "ss", "z", "zzz", "t", "tt",
// "am/pm", "a/p", "ampm", "c", "/", ":", quoted literals; "m" after "h" means minutes.
QString FormatDateTime(const QString& format, const QDateTime& value);

// The default text forms: FloatToStr (15 significant digits), CurrToStr, DateToStr, TimeToStr, DateTimeToStr.
QString FloatToStr(double value);
QString CurrToStr(double value);
QString DateToStr(const QDate& date);
QString TimeToStr(const QTime& time);
QString DateTimeToStr(const QDateTime& value);

// Parsing with the fixed locale; each throws ConvertError with the class library's message
// ("'abc' is not a valid floating point value", "'x' is not a valid integer value",
// "'x' is not a valid date", "'x' is not a valid time", "'x' is not a valid date and time").
// Dates read month/day/year; a two-digit year falls within fifty years of SystemClock's year and a missing
// year is that year. StrToDateTime also takes a time alone, on the day zero 12/30/1899.
double StrToFloat(const QString& text);
double StrToCurr(const QString& text);
int StrToInt(const QString& text);
QDate StrToDate(const QString& text);
QTime StrToTime(const QString& text);
QDateTime StrToDateTime(const QString& text);

} // namespace kestrum::format
