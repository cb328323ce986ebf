#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

namespace kestrum::testing {

// A port for a program that must be given a fixed one (KestrumDesk reads its port from its options), for a test
// to try and to try another when it turns out to be taken. It lies below the range the kernel hands out for
// port 0 and for outgoing connections, so only another fixed-port test can hold it; a test that can listen on
// port 0 itself does so instead.
inline quint16 PortToTry()
{
    int lowestEphemeral = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        lowestEphemeral = QString::fromLatin1(range.readAll()).split(QLatin1Char('\t')).value(0).trimmed().toInt();
    return quint16(QRandomGenerator::global()->bounded(10000, std::max(lowestEphemeral, 10001)));
}

// Who has a socket on a local TCP port: nobody, the process (listening), or someone else.
enum class PortHolder { Nobody, Process, Other };

inline PortHolder HolderOfPort(qint64 pid, quint16 port)
{
    // The sockets on the port first, the process's descriptors after: a socket the process opens in between is
    // then found among its own instead of being taken for someone else's.
    struct Entry {
        QString inode;
        bool listening;
    };
    QList<Entry> entries;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            if (fields.size() >= 10 && fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16) == port)
                entries.append({fields[9], fields[3] == QLatin1String("0A")});
        }
    }
    QSet<QString> own;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const qsizetype open = target.indexOf(QLatin1String("socket:["));
        if (open >= 0)
            own.insert(target.mid(open + 8).chopped(1));
    }
    PortHolder holder = PortHolder::Nobody;
    for (const Entry& entry : std::as_const(entries)) {
        if (own.contains(entry.inode) && entry.listening)
            return PortHolder::Process;
        if (!own.contains(entry.inode))
            holder = PortHolder::Other;
    }
    return holder;
}

} // namespace kestrum::testing
