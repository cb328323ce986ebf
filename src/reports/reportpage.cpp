/*
 * Builds a report's HTML page in memory and writes it out. Escape turns the four markup characters
 * into entities. AddPageHead adds the heading table every report starts with, and Write or Save
 * send the joined lines to a device or a file. Lines come out in the order Add was called, so the
 * head must be added before a report's own rows.
 */
#include "reports/reportpage.h"

#include "platform/error.h"
#include "platform/textfile.h"

#include <QIODevice>

namespace kestrum {

QString ReportPage::Escape(const QString& value)
{
    QString escaped;
    // This reserves only the unescaped size; every entity makes the result longer, and QString
    // grows it as needed.
    escaped.reserve(value.size());
    // Each character is handled once, so `A&B` becomes `A&amp;B`, and text that is already "&lt;"
    // becomes "&amp;lt;".
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

void ReportPage::Write(QIODevice& device) const
{
    const QByteArray bytes = textfile::joinLines(lines);
    // A short write counts as a failure, and the device's own error text goes into the message.
    if (device.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Cannot write the report: %1").arg(device.errorString()));
}

void ReportPage::Save(const QString& path) const
{
    textfile::writeBytes(path, textfile::joinLines(lines), textfile::Access::OwnerOnly);
}

void AddPageHead(ReportPage& page, const PageHeadStyle& style, const QString& companyName,
                 const QString& departmentTitle, const QString& title, const ReportRange& range, bool closeTable)
{
    const QString row = QStringLiteral("<TR BGCOLOR=\"FFFFFF\" HEIGHT=\"15\">");
    // For narrow pages every cell spans three columns. Otherwise only the department cell spans
    // three, and only when departmentSpans is set. With the default style, the company, title and
    // range cells are plain.
    const QString cell =
        style.narrow ? QStringLiteral("<TD ALIGN=\"CENTER\"COLSPAN=\"3\">") : QStringLiteral("<TD ALIGN=\"CENTER\">");
    const QString departmentCell =
        style.departmentSpans || style.narrow ? QStringLiteral("<TD ALIGN=\"CENTER\"COLSPAN=\"3\">") : cell;
    // A rule line goes above and below style.comment in the head.
    const QString rule = QStringLiteral("<!--------------------------------------------->");

    page.Add(QStringLiteral("<HTML><HEAD>"));
    page.Add(rule);
    page.Add(style.comment);
    page.Add(rule);
    page.Add(QStringLiteral("<TITLE>Generated with Kestrum</TITLE>"));
    page.Add(QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"));
    page.Add(style.narrow ? QStringLiteral("<BODY><CENTER>") : QStringLiteral("<BODY>"));
    page.Add(style.narrow ? QStringLiteral("<TABLE WIDTH=\"60%\" BORDER=\"0\">")
                          : QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"0\">"));
    page.Add(row + cell + QStringLiteral("<FONT COLOR=\"#000000\" SIZE=\"4\"><B>") + ReportPage::Escape(companyName) +
             QStringLiteral("</B></FONT></TD></TR>"));
    // The department row appears only when a title is given, so a report on every employee has one
    // row less.
    if (!departmentTitle.isEmpty()) {
        page.Add(row + departmentCell + QStringLiteral("<FONT COLOR=\"#000000\" SIZE=\"3\"><B>") +
                 ReportPage::Escape(departmentTitle) + QStringLiteral("</B></FONT></TD></TR>"));
    }
    page.Add(row + cell + QStringLiteral("<FONT COLOR=\"#000000\" SIZE=\"3\"><B>") + ReportPage::Escape(title) +
             QStringLiteral("</B></FONT></TD></TR>"));
    // The range cell opens on its own line. Its text "[ MM/DD/YYYY to MM/DD/YYYY ]" follows on the
    // next line, and with closeTable that line also closes the table.
    page.Add(row + cell);
    page.Add(
        QStringLiteral("<FONT COLOR=\"#000000\" SIZE=\"3\"><B>[ ") + ReportPage::Escape(range.firstText) +
        QStringLiteral(" to ") + ReportPage::Escape(range.lastText) +
        (closeTable ? QStringLiteral(" ]</B></FONT></TD></TR></TABLE>") : QStringLiteral(" ]</B></FONT></TD></TR>")));
}

} // namespace kestrum
