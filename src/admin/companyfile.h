#pragma once

#include <QString>
#include <QStringList>

namespace kestrum::companyfile {

// The company details of compinf.dll, key=value lines with keys matched without regard to case.
struct Details {
    QString name;
    QString address;
    QString address2;
    QString city;
    QString state;
    QString zip;
};

// A missing key reads as an empty detail.
Details Read(const QStringList& lines);
// Each detail's line keeps its place; an empty detail removes its line, a detail without a line is appended in
// the order of Details. Lines of other keys stay as they are.
void Put(QStringList& lines, const Details& details);

} // namespace kestrum::companyfile
