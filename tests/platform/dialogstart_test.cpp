/*
 * Checks the pure function that picks where a file dialog opens: it takes the given name, the last
 * folder used, the documents folder and a home fallback, and each case in the table goes through
 * one loop.
 */
#include "platform/prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DialogStartPath, StartsInTheLastFolderOrTheDocumentsNeverTheWorkingDirectory)
{
    QTemporaryDir root;
    const QString last = root.filePath(QStringLiteral("last"));
    const QString documents = root.filePath(QStringLiteral("Documents"));
    const QString home = root.path();
    QDir().mkpath(last);
    QDir().mkpath(documents);
    // "gone" is never created, so it stands for a remembered folder that no longer exists, and the
    // cases that use it expect the next choice down.
    const QString gone = root.filePath(QStringLiteral("gone"));
    struct Case {
        QString given;
        QString lastFolder;
        QString documents;
        QString expected;
    } cases[] = {
        {{}, {}, documents, documents},
        {QStringLiteral("Kestrum_12142026"), {}, documents, documents + QStringLiteral("/Kestrum_12142026")},
        {{}, last, documents, last},
        {QStringLiteral("report.html"), last, documents, last + QStringLiteral("/report.html")},
        {{}, gone, documents, documents},
        {QStringLiteral("a.ddx"), gone, gone, home + QStringLiteral("/a.ddx")},
        {{}, QStringLiteral("relative"), {}, home},
        {QStringLiteral("/srv/backups/Kestrum_1.bck"), last, documents, QStringLiteral("/srv/backups/Kestrum_1.bck")},
    };
    // The table bears out these rules. An empty name yields the chosen folder itself, and a bare
    // name is joined to it. An absolute name is returned as given. When both last and documents
    // are "gone", home is used, as in home + "/a.ddx". A relative last folder is passed over, and
    // home is used.
    for (const Case& c : cases)
        EXPECT_EQ(kestrum::DialogStartPath(c.given, c.lastFolder, c.documents, home), c.expected)
            << c.given.toStdString() << " / " << c.lastFolder.toStdString();
}

} // namespace
