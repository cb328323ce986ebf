#pragma once

#include <QDateTime>
#include <QString>

namespace kestrum {

// The date and time read once when the start-up begins (or when the program closes), in the texts the
// start-up needs. Every part is zero-padded; the hour is on the 24-hour clock.
class StartupTime {
public:
    explicit StartupTime(const QDateTime& now);

    // "HH:MM:SS on MM/DD/YYYY", the time text of the activity log.
    QString LogText() const;
    // Today as MMDDYYYY.
    QString StartDate() const;
    // The main clock caption: "12:05am", "08:05am", "12:30pm", "01:30pm".
    QString ClockCaption() const;

private:
    QDateTime now_;
};

} // namespace kestrum
