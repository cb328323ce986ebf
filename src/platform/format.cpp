/*
 * Formats numbers, currency amounts, dates and times as text and reads them back, following the
 * class library's rules with fixed month/day/year formats. A number becomes a Decimal of at most
 * 15 significant digits. The general and fixed forms print it directly, or a user format is split
 * into sections, the section its sign picks is scanned into placeholder tokens, and applySection
 * writes the rounded digits into them. Date and time formats are walked token by token, with the
 * short and long formats expanded in place. Scanner and parseFloat read text back, and each StrTo
 * function throws ConvertError for text it cannot take whole.
 */
#include "platform/format.h"

#include "platform/error.h"
#include "platform/systemclock.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrum::format {

// These formats are fixed, whatever the system's locale; the c, t, tt, ddddd and dddddd tokens
// expand them.
QString ShortDateFormat() { return QStringLiteral("M/d/yyyy"); }
QString LongDateFormat() { return QStringLiteral("dddd, MMMM dd, yyyy"); }
QString ShortTimeFormat() { return QStringLiteral("h:mm AMPM"); }
QString LongTimeFormat() { return QStringLiteral("h:mm:ss AMPM"); }
QString CurrencyString() { return QStringLiteral("$"); }

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^exponent. No digits means zero.
struct Decimal {
    // Can be set on a zero too, since toDecimal takes the sign bit of -0.0; formatNumber picks the
    // zero section by the digits, not by this flag.
    bool negative = false;
    std::string digits;
    // 12.5 is digits "125" with exponent 2; 0.005 is "5" with exponent -2.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// Dropping trailing zeros leaves the value unchanged; an emptied list also resets the exponent, so
// every zero looks the same.
void stripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the decimal digits.
void roundAt(Decimal& d, int keep)
{
    // A keep below 0 puts even the first digit past the rounding place, so the value is under half
    // a unit there and rounds to zero: 0.004 to 0 decimals has exponent -2 and keep -2.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    // 2.675 (digits 2675, exponent 1) to 2 decimals keeps 3 digits; the dropped 5 rounds 267 up to
    // 268, giving 2.68.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // Every kept digit was 9: 0.996 to 2 decimals turns 99 into 00, then a leading 1 and a
        // higher exponent give 1.00, stripped to 1.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    stripTrailingZeros(d);
}

// Decimals count from the point, digits from the first significant one: 12.345 (exponent 2) to 1
// decimal keeps 3 digits, 12.3.
void roundToDecimals(Decimal& d, int decimals) { roundAt(d, d.exponent + decimals); }

// A binary double carries noise below its 15th significant digit (2.675 is 2.67499999...); the class library
// rounds the 15-digit decimal form, so every format starts from that.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    std::array<char, 64> buf{};
    // Precision 14 after the point gives 15 significant digits: 2.675 prints as
    // 2.67500000000000e+00, which becomes digits 2675 with exponent 0 + 1.
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf.data(), res.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    }
    // The printed form has one digit before the point, so the Decimal's exponent is one higher
    // than the printed one.
    d.exponent = std::stoi(text.substr(e + 1)) + 1;
    stripTrailingZeros(d);
    return d;
}

Decimal toCurrencyDecimal(double value)
{
    Decimal d = toDecimal(value);
    // Four decimals is what the currency type holds, as StrToCurr's range check shows.
    roundToDecimals(d, 4);
    return d;
}

// Infinite and NaN values have no digits to format; every public formatter answers them with these
// words before anything else.
QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString fixedText(const Decimal& d)
{
    if (d.isZero())
        return QStringLiteral("0");
    std::string out;
    if (d.negative)
        out += '-';
    const int n = static_cast<int>(d.digits.size());
    // 0.005 (digits 5, exponent -2) gives "0.", then two zeros, then 5.
    if (d.exponent <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent), '0');
        out += d.digits;
    } else {
        // Positions before the point that the digits do not reach are filled with zeros: digits 12
        // with exponent 4 give 1200; 12345 with exponent 2 gives 12.345.
        for (int i = 0; i < d.exponent; ++i)
            out += i < n ? d.digits[static_cast<size_t>(i)] : '0';
        if (n > d.exponent)
            out += '.' + d.digits.substr(static_cast<size_t>(d.exponent));
    }
    return QString::fromLatin1(out);
}

// The general format: fixed point while the value has at most 15 integer digits and is not below 0.0001,
// otherwise scientific with an unpadded exponent (1E20, 1.5E-6).
QString generalText(const Decimal& d)
{
    // 0.0001 has exponent -3 and prints as 0.0001; 0.00001 has -4 and prints as 1E-5; 1E15 has
    // exponent 16 and goes scientific.
    if (d.isZero() || (d.exponent <= 15 && d.exponent >= -3))
        return fixedText(d);
    std::string out;
    if (d.negative)
        out += '-';
    out += d.digits[0];
    if (d.digits.size() > 1)
        out += '.' + d.digits.substr(1);
    out += 'E';
    // The exponent of the d.ddd form: 1.5E-6 is digits 15 with Decimal exponent -5.
    const int e = d.exponent - 1;
    if (e < 0)
        out += '-';
    out += std::to_string(std::abs(e));
    return QString::fromLatin1(out);
}

// The sections of a number format, split at ";" outside quotes.
std::vector<QString> splitSections(const QString& format)
{
    // Starting with one section means an empty format still yields one, empty, section; quote
    // characters stay in the section text for scanSection.
    std::vector<QString> sections(1);
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            // A ; outside quotes starts the next section and is not itself kept.
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

struct NumberToken {
    enum Kind { Digit, Point, Literal, Exponent } kind;
    QString text;         // Literal: the text; Exponent: the letter and the sign character
    bool zero = false;    // Digit: "0" rather than "#"
    int exponentDigits{}; // Exponent: minimum digit count
};

struct NumberSection {
    std::vector<NumberToken> tokens;
    // Placeholders (0 or #) before the point; fractionPlaces counts those after it.
    int integerPlaces = 0;
    int fractionPlaces = 0;
    int firstZero = -1; // placeholder index of the first "0", -1 when none
    int lastZero = 0;   // placeholder index after the last "0"
    // Set by a comma anywhere before the exponent; it adds no token.
    bool thousands = false;
    bool scientific = false;
};

NumberSection scanSection(const QString& s)
{
    NumberSection sec;
    bool pointSeen = false;
    int places = 0;
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        // A quoted run becomes one literal without its quotes; an unclosed quote runs to the end,
        // and i = stop lets the loop step past the closing quote.
        if (c == u'\'' || c == u'"') {
            const int end = s.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            sec.tokens.push_back({NumberToken::Literal, s.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (sec.scientific) {
            // Everything after the exponent is literal, placeholders included.
            sec.tokens.push_back({NumberToken::Literal, QString(c)});
        } else if (c == u'0' || c == u'#') {
            // In #0.0# the placeholders are indexed 0 to 3, giving firstZero 1 and lastZero 3.
            if (c == u'0') {
                if (sec.firstZero < 0)
                    sec.firstZero = places;
                sec.lastZero = places + 1;
            }
            sec.tokens.push_back({NumberToken::Digit, {}, c == u'0'});
            ++places;
            if (!pointSeen)
                ++sec.integerPlaces;
        } else if (c == u'.') {
            // Only the first point splits integer from fraction places; later points are dropped.
            if (!pointSeen)
                sec.tokens.push_back({NumberToken::Point, {}});
            pointSeen = true;
        } else if (c == u',') {
            sec.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            NumberToken t{NumberToken::Exponent, QString(c) + s[i + 1]};
            i += 2;
            while (i < n && s[i] == u'0') {
                ++t.exponentDigits;
                ++i;
            }
            // Steps back so the loop's ++i lands on the first character after the zeros.
            --i;
            t.exponentDigits = std::min(t.exponentDigits, 4);
            sec.tokens.push_back(t);
            sec.scientific = true;
        } else {
            sec.tokens.push_back({NumberToken::Literal, QString(c)});
        }
    }
    sec.fractionPlaces = places - sec.integerPlaces;
    // With no 0 at all, no integer placeholder is forced to print a digit.
    if (sec.firstZero < 0)
        sec.firstZero = places;
    return sec;
}

// Writes the digits of `d` into the placeholders of one section. `d` has its sign dropped already.
QString applySection(const NumberSection& sec, Decimal d, bool minus)
{
    int exponentValue = 0;
    if (sec.scientific) {
        // In scientific form the placeholders hold the significant digits: 12345 with 0.00E+00
        // keeps 3 digits, 123.
        roundAt(d, std::max(1, sec.integerPlaces + sec.fractionPlaces));
        if (!d.isZero()) {
            // Moving the exponent puts integerPlaces digits before the point: 12345 (exponent 5)
            // with one integer place shows 1.23 with an exponent of 4, written 1.23E+04.
            exponentValue = d.exponent - sec.integerPlaces;
            d.exponent = sec.integerPlaces;
        }
    } else {
        roundToDecimals(d, sec.fractionPlaces);
    }
    // A value rounded to nothing shows no minus sign.
    QString out = minus && !d.isZero() ? QStringLiteral("-") : QString();

    // Integer digits the value has: 0 for zero or for 0.5 (exponent 0).
    const int intDigits = sec.scientific ? sec.integerPlaces : (d.isZero() ? 0 : std::max(d.exponent, 0));
    // Digits after the point: 12.345 has 3.
    const int fracDigits = d.isZero() ? 0 : std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    // For 12.345 (digits 12345, exponent 2) positions 2, 1 and 0 give 1, 2 and 3; positions
    // outside the digits give 0.
    auto digitAt = [&d](int position) { // position 1 = units, 0 = first decimal, -1 = second decimal...
        const int index = d.exponent - position;
        return index >= 0 && index < static_cast<int>(d.digits.size()) ? QChar::fromLatin1(d.digits[size_t(index)])
                                                                       : QChar(u'0');
    };
    auto putInteger = [&](int position) {
        out += digitAt(position);
        // A separator follows positions 4, 7 and so on: 1234567 with #,##0 gives 1,234,567.
        if (sec.thousands && position > 1 && (position - 1) % 3 == 0)
            out += ThousandSeparator;
    };

    int place = 0;
    bool pointPending = false;
    for (const NumberToken& t : sec.tokens) {
        switch (t.kind) {
        case NumberToken::Digit:
            // Integer digits beyond the placeholders go in front of the first one.
            if (place == 0) {
                // 123.4 with 0.0 has one integer placeholder, so the 1 and 2 are written here
                // before that placeholder writes the 3.
                for (int p = intDigits; p > sec.integerPlaces; --p)
                    putInteger(p);
            }
            if (place < sec.integerPlaces) {
                const int position = sec.integerPlaces - place;
                // A # placeholder shows only a digit the value has; from the first 0 on every
                // placeholder writes, so 0 with #,##0 shows 0 and 5 with 000 shows 005.
                if (position <= intDigits || place >= sec.firstZero)
                    putInteger(position);
            } else {
                const int j = place - sec.integerPlaces + 1;
                // A fraction place writes when the value has a digit there or a 0 placeholder lies
                // at or after it; the point comes only with the first written fraction digit, so 5
                // with 0.## gives 5 and 5.1 gives 5.1.
                if (j <= fracDigits || place < sec.lastZero) {
                    if (pointPending)
                        out += DecimalSeparator;
                    pointPending = false;
                    out += digitAt(1 - j);
                }
            }
            ++place;
            break;
        // The point is held back until a fraction digit is written.
        case NumberToken::Point: pointPending = true; break;
        case NumberToken::Literal: out += t.text; break;
        case NumberToken::Exponent: {
            out += t.text[0];
            // A minus always shows, a plus only for E+: 12345 is 1.23E+04 with 0.00E+00 and 1.23E4
            // with 0.00E-0.
            if (exponentValue < 0)
                out += u'-';
            else if (t.text[1] == u'+')
                out += u'+';
            // Padded with zeros to the count of 0s after the sign, never cut.
            out += QString::number(std::abs(exponentValue)).rightJustified(t.exponentDigits, u'0');
            break;
        }
        }
    }
    return out;
}

// Works on a copy, so the caller keeps the unrounded digits; in scientific form rounding to at
// least one significant digit never empties a value, so only a true zero counts.
bool roundsToZero(const NumberSection& sec, Decimal d)
{
    if (sec.scientific)
        return d.isZero();
    roundToDecimals(d, sec.fractionPlaces);
    return d.isZero();
}

QString formatNumber(const QString& format, const Decimal& value, bool currency)
{
    const std::vector<QString> sections = splitSections(format);
    auto usable = [&sections](int i) {
        return i < static_cast<int>(sections.size()) && !sections[size_t(i)].isEmpty();
    };
    // Section 0 is for positive values, 1 for negative, 2 for zero; a missing or empty one falls
    // back to section 0.
    int used = value.isZero() ? 2 : (value.negative ? 1 : 0);
    if (!usable(used))
        used = 0;
    // With no usable section at all, as with an empty format, currency prints in fixed form and
    // other numbers in the general form.
    if (!usable(used))
        return currency ? fixedText(value) : generalText(value);

    NumberSection sec = scanSection(sections[size_t(used)]);
    Decimal magnitude = value;
    magnitude.negative = false;
    // A value that rounds to zero in the section its sign picks is zero: the zero section shows it when there
    // is one, else the first, with no minus, whichever sign it had (-0.001 is "0.00" with "0.00;(0.00)").
    if (used != 2 && roundsToZero(sec, magnitude)) {
        // A zero section takes over when there is one; otherwise section 0 does.
        used = usable(2) ? 2 : 0;
        sec = scanSection(sections[size_t(used)]);
        magnitude = Decimal{};
    }
    // Too many integer digits for a fixed layout: the class library falls back to the general form.
    if (!sec.scientific && magnitude.exponent > 18)
        return generalText(value);
    // Only the first section adds a minus; a negative section writes its own signs, as in (0.00).
    return applySection(sec, magnitude, value.negative && used == 0);
}

// ---- date and time ----

const std::array<const char*, 7> kShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<const char*, 7> kLongDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
const std::array<const char*, 12> kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<const char*, 12> kLongMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

// The class library's day zero.
const QDate kDayZero(1899, 12, 30);

// mid stops at the text's end, so a word running past it never matches.
bool startsWithCi(const QString& s, int at, const char* word)
{
    const QString w = QString::fromLatin1(word);
    return s.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// "h" gives a 12-hour clock when an am/pm token follows before the next "h"; the first unquoted "a"
// decides, as the class library looks no further.
bool twelveHourAhead(const QString& f, int from)
{
    QChar quote;
    for (int i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'a' || c == u'A') {
            // Only am/pm, a/p or ampm mean twelve hours; another a ends the search with a 24-hour
            // clock.
            return startsWithCi(f, i, "am/pm") || startsWithCi(f, i, "a/p") || startsWithCi(f, i, "ampm");
        } else if (c == u'h' || c == u'H') {
            // An h met first ends the search: that h decides its own clock.
            return false;
        }
    }
    return false;
}

// Pads to width but never cuts: 5 at width 2 is 05, 123 at width 2 stays 123.
QString number(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

void appendDateTime(QString& out, const QString& f, const QDate& date, const QTime& time, int level)
{
    // The last letter token seen; an m coming after an h with no other letter between means
    // minutes, so h:mm gives minutes and m/d/yyyy a month.
    QChar lastToken;
    const int n = static_cast<int>(f.size());
    int i = 0;
    while (i < n) {
        const QChar c = f[i];
        QChar token = c.toUpper();
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        // Consumes the run of the current letter in either case, moves i past it and returns its
        // length.
        auto count = [&]() {
            int k = i + 1;
            while (k < n && f[k].toUpper() == c.toUpper())
                ++k;
            const int run = k - i;
            i = k;
            return run;
        };
        // Expands only while fewer than two levels deep; deeper, the token writes nothing.
        auto nested = [&](const QString& inner) {
            if (level < 2)
                appendDateTime(out, inner, date, time, level + 1);
        };
        switch (token.unicode()) {
        case u'Y': {
            const int run = count();
            // y or yy gives the last two digits of the year, three or more letters all four.
            out += run <= 2 ? number(date.year() % 100, 2) : number(date.year(), 4);
            break;
        }
        case u'M': {
            const int run = count();
            // m and mm give the number, mmm the short name, mmmm or more the long name.
            if (run <= 2)
                out += number(date.month(), run);
            else
                out += QString::fromLatin1((run == 3 ? kShortMonths : kLongMonths)[size_t(date.month() - 1)]);
            break;
        }
        case u'D': {
            const int run = count();
            // dayOfWeek counts Monday 1 to Sunday 7; modulo 7 puts Sunday at 0, where the name
            // tables start.
            const size_t weekday = size_t(date.dayOfWeek() % 7);
            if (run <= 2)
                out += number(date.day(), run);
            else if (run == 3)
                out += QString::fromLatin1(kShortDays[weekday]);
            else if (run == 4)
                out += QString::fromLatin1(kLongDays[weekday]);
            else
                nested(run == 5 ? ShortDateFormat() : LongDateFormat());
            break;
        }
        case u'H': {
            const int run = count();
            // i has already passed the run, so the search starts after this h.
            const bool twelve = twelveHourAhead(f, i);
            int hour = time.hour();
            if (twelve) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            // h gives one or two digits; hh and longer runs give two.
            out += number(hour, std::min(run, 2));
            break;
        }
        case u'N': out += number(time.minute(), std::min(count(), 2)); break;
        case u'S': out += number(time.second(), std::min(count(), 2)); break;
        // zzz or longer gives three digits, z or zz the unpadded milliseconds.
        case u'Z': out += number(time.msec(), count() >= 3 ? 3 : 1); break;
        // t is the short time, tt or more the long time.
        case u'T': nested(count() == 1 ? ShortTimeFormat() : LongTimeFormat()); break;
        case u'C':
            count();
            nested(ShortDateFormat());
            // The time follows only when it is not midnight to the second; milliseconds are not
            // looked at.
            if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
                out += u' ';
                nested(LongTimeFormat());
            }
            break;
        case u'A': {
            const bool pm = time.hour() >= 12;
            if (startsWithCi(f, i, "am/pm")) {
                // The letters come from the format itself, in its case: AM/PM at 14:00 writes PM,
                // am/pm writes pm.
                out += f.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithCi(f, i, "a/p")) {
                // a/p writes the a or the p as it stands in the format.
                out += f[pm ? i + 2 : i];
                i += 3;
            } else if (startsWithCi(f, i, "ampm")) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
            } else {
                // A lone a is copied as it is.
                out += c;
                ++i;
            }
            break;
        }
        case u'/':
            // / writes DateSeparator and : writes TimeSeparator rather than themselves.
            out += DateSeparator;
            ++i;
            break;
        case u':':
            out += TimeSeparator;
            ++i;
            break;
        case u'\'':
        case u'"': {
            // Quoted text is copied without its quotes; an unclosed quote copies to the end.
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            break;
        }
        default:
            // Any other character, including a letter with no meaning here, is copied.
            out += c;
            ++i;
            break;
        }
    }
}

// ---- parsing: the class library's scanners, with the fixed month/day/year order ----

class Scanner {
public:
    // Keeps a reference to the text, so the text must outlive the scanner.
    explicit Scanner(const QString& text) : s_(text) {}

    bool atEnd() const { return pos_ >= s_.size(); }

    void blanks()
    {
        // Only spaces count as blanks, not tabs.
        while (pos_ < s_.size() && s_[pos_] == u' ')
            ++pos_;
    }

    // Up to four digits, after blanks; `length` is the digit count.
    bool number(int& value, int& length)
    {
        blanks();
        int i = pos_;
        int n = 0;
        // Reading stops once the value reaches 1000, so a fifth significant digit is left for the
        // next step; leading zeros do not count toward it.
        while (i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9' && n < 1000) {
            n = n * 10 + (s_[i].unicode() - u'0');
            ++i;
        }
        if (i == pos_)
            return false;
        length = i - pos_;
        value = n;
        pos_ = i;
        return true;
    }

    bool character(QChar c)
    {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool word(const char* w)
    {
        blanks();
        if (startsWithCi(s_, static_cast<int>(pos_), w)) {
            pos_ += static_cast<qsizetype>(qstrlen(w));
            return true;
        }
        return false;
    }

    std::optional<QDate> date()
    {
        int n1 = 0, n2 = 0, n3 = 0, len = 0, yearLen = 0;
        // The first number is the month, the second the day.
        if (!(number(n1, len) && character(DateSeparator) && number(n2, len)))
            return std::nullopt;
        int year = 0;
        if (character(DateSeparator)) {
            if (!number(n3, yearLen))
                return std::nullopt;
            year = n3;
            // One or two digits fall in the hundred years from base, the current year minus 50:
            // with base 1990, 95 becomes 1995 and 30 becomes 2030.
            if (yearLen <= 2) {
                // Two-digit years fall within fifty years either side of the current year.
                const int base = SystemClock::Now().date().year() - 50;
                year += base / 100 * 100;
                if (year < base)
                    year += 100;
            }
        } else {
            // Month and day alone take the current year.
            year = SystemClock::Now().date().year();
        }
        // A separator after the year may end the date.
        character(DateSeparator);
        blanks();
        const QDate d(year, n1, n2);
        // Impossible dates such as 2/30 fail here.
        if (year < 1 || year > 9999 || !d.isValid())
            return std::nullopt;
        return d;
    }

    std::optional<QTime> time()
    {
        int baseHour = -1;
        // AM or PM may come before the hour or after the time.
        if (word("AM"))
            baseHour = 0;
        else if (word("PM"))
            baseHour = 12;
        int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
        if (!number(hour, len))
            return std::nullopt;
        if (character(TimeSeparator)) {
            if (!number(minute, len))
                return std::nullopt;
            if (character(TimeSeparator)) {
                if (!number(second, len))
                    return std::nullopt;
                // Milliseconds may follow the seconds only, after DecimalSeparator.
                if (character(DecimalSeparator) && !number(msec, len))
                    return std::nullopt;
            }
        }
        if (baseHour < 0) {
            if (word("AM"))
                baseHour = 0;
            else if (word("PM"))
                baseHour = 12;
        }
        if (baseHour >= 0) {
            // With AM or PM the hour must be 1 to 12: 12 AM becomes 0, 12 PM 12, 3 PM 15.
            if (hour == 0 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + baseHour;
        }
        blanks();
        // Without AM or PM the hour may be 0 to 23.
        if (hour > 23 || minute > 59 || second > 59 || msec > 999)
            return std::nullopt;
        return QTime(hour, minute, second, msec);
    }

private:
    const QString& s_;
    qsizetype pos_ = 0;
};

[[noreturn]] void fail(const char* what, const QString& text)
{
    // The message quotes the whole text that failed.
    throw ConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QString::fromLatin1(what)));
}

// Sign, digits with at most one ".", an optional exponent; blanks around; no thousands separators.
std::optional<double> parseFloat(const QString& text)
{
    // trimmed drops whitespace of every kind at both ends.
    const QString t = text.trimmed();
    std::string ascii;
    int i = 0;
    const int n = static_cast<int>(t.size());
    bool negative = false;
    // The sign is kept apart and applied at the end; the copied text holds no sign.
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    // intDigits counts integer digits from the first non-zero one, leadingFractionZeros the zeros
    // after the point before any non-zero digit; together they give the order of magnitude when
    // from_chars reports a range error.
    int intDigits = 0, leadingFractionZeros = 0, fractionDigits = 0;
    bool nonZeroSeen = false;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') {
        if (t[i] != u'0' || nonZeroSeen) {
            nonZeroSeen = true;
            ++intDigits;
        }
        ascii += char(t[i++].unicode());
    }
    const int mantissaDigitsBefore = static_cast<int>(ascii.size());
    if (i < n && t[i] == DecimalSeparator) {
        ascii += '.';
        ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            if (t[i] == u'0' && !nonZeroSeen)
                ++leadingFractionZeros;
            else
                nonZeroSeen = true;
            ++fractionDigits;
            ascii += char(t[i++].unicode());
        }
    }
    // At least one digit before or after the point is needed: a lone . or e5 is no number.
    if (mantissaDigitsBefore + fractionDigits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ascii += 'e';
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            expNegative = t[i++] == u'-';
        // from_chars takes no leading +, so only a minus is copied into the exponent.
        if (expNegative)
            ascii += '-';
        const int start = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            // Capping the count keeps a long exponent from overflowing; a capped value is far
            // outside a double's range anyway.
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i].unicode() - u'0');
            ascii += char(t[i++].unicode());
        }
        if (i == start)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    // Anything left over, such as a thousands separator, rejects the text.
    if (i != n)
        return std::nullopt;
    // All digits zero: a signed zero, without calling from_chars.
    if (!nonZeroSeen)
        return negative ? -0.0 : 0.0;
    double value = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Tiny values read as zero; huge ones are no valid number.
        const long order = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
        if (order >= 0)
            return std::nullopt;
        value = 0;
    } else if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

QString FormatFloat(const QString& format, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatNumber(format, toDecimal(value), false);
}

QString FormatCurr(const QString& format, double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatNumber(format, toCurrencyDecimal(value), true);
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    // An invalid value formats as day zero at midnight.
    const QDate date = value.isValid() ? value.date() : kDayZero;
    const QTime time = value.isValid() ? value.time() : QTime(0, 0);
    QString out;
    // An empty format is the "c" form.
    appendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, date, time, 0);
    return out;
}

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return generalText(toDecimal(value));
}

QString CurrToStr(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Fixed form after rounding to four decimals: 1.23456 gives 1.2346.
    return fixedText(toCurrencyDecimal(value));
}

QString DateToStr(const QDate& date) { return FormatDateTime(ShortDateFormat(), QDateTime(date, QTime(0, 0))); }

QString TimeToStr(const QTime& time) { return FormatDateTime(LongTimeFormat(), QDateTime(kDayZero, time)); }

// The c form shows the short date and then the long time, the time only when it is not midnight.
QString DateTimeToStr(const QDateTime& value) { return FormatDateTime(QStringLiteral("c"), value); }

double StrToFloat(const QString& text)
{
    const std::optional<double> v = parseFloat(text);
    if (!v)
        fail("floating point value", text);
    return *v;
}

double StrToCurr(const QString& text)
{
    const std::optional<double> v = parseFloat(text);
    // The currency type holds four decimals within a signed 64-bit count of ten-thousandths.
    if (!v || std::fabs(*v) >= 922337203685477.5807)
        fail("floating point value", text);
    // Ties go to the even count of ten-thousandths, as the currency conversion does.
    const double scaled = *v * 10000;
    double count = std::round(scaled);
    // Exact halves go to the even count: 2.5 ten-thousandths become 2, 3.5 become 4.
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5)
        count = 2 * std::round(scaled / 2);
    return count / 10000;
}

int StrToInt(const QString& text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    // Leading spaces are skipped; a trailing one is a bad digit.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // $ marks hexadecimal digits, after any sign.
    const bool hex = i < n && text[i] == u'$';
    if (hex)
        ++i;
    const int start = i;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].toLower().unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        if (digit < 0)
            fail("integer value", text);
        value = value * (hex ? 16 : 10) + digit;
        // Checked after each digit, so the 64-bit total never overflows; decimal allows up to
        // 2147483648 for the negative limit, hexadecimal any 32-bit value.
        if (value > (hex ? 0xFFFFFFFFLL : 0x80000000LL))
            fail("integer value", text);
    }
    if (i == start)
        fail("integer value", text);
    if (hex) // hexadecimal digits are the 32 bits of the value
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative)
        value = -value;
    // Decimal 2147483648 without a minus fails here; -$80000000 negates to 2147483648 and fails
    // too.
    if (value > 0x7FFFFFFFLL || value < -0x80000000LL)
        fail("integer value", text);
    return static_cast<int>(value);
}

QDate StrToDate(const QString& text)
{
    Scanner sc(text);
    const std::optional<QDate> d = sc.date();
    // The whole text must be the date; date() has already consumed trailing blanks.
    if (!d || !sc.atEnd())
        fail("date", text);
    return *d;
}

QTime StrToTime(const QString& text)
{
    Scanner sc(text);
    const std::optional<QTime> t = sc.time();
    if (!t || !sc.atEnd())
        fail("time", text);
    return *t;
}

QDateTime StrToDateTime(const QString& text)
{
    Scanner sc(text);
    // A date alone, or a date followed by a time, must take the whole text.
    if (const std::optional<QDate> d = sc.date()) {
        if (sc.atEnd())
            return QDateTime(*d, QTime(0, 0));
        if (const std::optional<QTime> t = sc.time(); t && sc.atEnd())
            return QDateTime(*d, *t);
    }
    // A time alone stands on the class library's day zero.
    Scanner timeOnly(text);
    // A fresh scanner, since the failed date attempt moved the first one.
    if (const std::optional<QTime> t = timeOnly.time(); t && timeOnly.atEnd())
        return QDateTime(kDayZero, *t);
    fail("date and time", text);
}

} // namespace kestrum::format
