/*
 * Loads and saves the program's option files into MainFormState and gives the file helpers their
 * error rules: a missing file is nothing, empty or an error depending on the helper. Opt64File
 * works on key=value lines. Complete fills in missing keys with their defaults and writes the file
 * back, Read then maps the completed lines onto the state, and WriteKeys changes single keys in
 * place. Opt32File addresses lines by index. Padded brings a file up to fourteen lines, Read
 * copies the padded lines into the state, and WriteLines sets lines by index and rewrites the
 * whole file.
 */
#include "clock/optionfiles.h"

#include "clock/mainformstate.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/installcheck.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

// Only a ConvertError from StrToInt becomes nothing; any other exception still reaches the caller.
std::optional<int> TryWholeNumber(const QString& text)
{
    try {
        return format::StrToInt(text);
    } catch (const ConvertError&) {
        return std::nullopt;
    }
}

void ClearFileAttributes(const QString& path)
{
    // Only the installation's own file: never the target of a link put in its place, nor another user's file,
    // which root could change but no user can.
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the path itself, so a symbolic link is seen as a link and fails the S_ISREG
    // test.
    struct stat st {};
    // Every failure is ignored: neither call's result is checked. The existing mode bits are kept
    // and owner read and write are added, so 0444 becomes 0644.
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        ::fchmodat(AT_FDCWD, name.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
}

// The folder counts as present exactly when FolderFault reports no fault text.
bool DirectoryPresent(const QString& path) { return installcheck::FolderFault(path).isEmpty(); }

// An empty path is absent without any look at the file system.
bool FilePresent(const QString& path) { return !path.isEmpty() && textfile::exists(path); }

std::optional<QStringList> ReadLinesIfPresent(const QString& path) { return textfile::readOwnLines(path); }

QStringList ReadLinesOrFail(const QString& path)
{
    // A missing file comes back as nothing and becomes the FileError below; read errors are thrown
    // by readOwnLines itself.
    auto lines = textfile::readOwnLines(path);
    if (!lines)
        throw FileError(QStringLiteral("Cannot open the file %1").arg(path));
    return *lines;
}

// A present file is returned as read and is not rewritten.
QStringList CreateEmptyIfMissing(const QString& path)
{
    if (auto lines = ReadLinesIfPresent(path))
        return std::move(*lines);
    // Writing an empty list creates the file, so the next call finds it present.
    textfile::writeLines(path, {});
    return {};
}

// Every path is appDir plus a fixed name, so appDir "/opt/k" gives EmployeesDir
// "/opt/k/Employees".
void SetInstallPaths(MainFormState& state, const QString& appDir)
{
    state.AppDir = appDir;
    state.EmployeesDir = appDir + QStringLiteral("/Employees");
    state.Opt32Path = appDir + QStringLiteral("/opt32.dll");
    state.Opt64Path = appDir + QStringLiteral("/opt64.dll");
    state.DepartmentsPath = appDir + QStringLiteral("/dept.dll");
    state.ReportOptionsPath = appDir + QStringLiteral("/rpMem.dll");
    state.CompanyInfoPath = appDir + QStringLiteral("/compinf.dll");
    state.AdminLogPath = appDir + QStringLiteral("/admin.txt");
}

namespace {

// Only exactly "1" stays "1"; any other text, such as "2" or " 1", becomes "0".
QString flag(const QString& value) { return value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// The order matters: Complete seeds a new file with the first eight entries, from alcked to
// extdev, and appends missing keys in this order.
QList<Opt64File::Key> Opt64File::Keys(const QString& startDate)
{
    return {
        {QStringLiteral("alcked"), QStringLiteral("0")},
        {QStringLiteral("hdpscd"), QStringLiteral("0")},
        {QStringLiteral("editemp"), QStringLiteral("1")},
        {QStringLiteral("lcktime"), QStringLiteral("0")},
        {QStringLiteral("hrrnd"), QStringLiteral("0")},
        {QStringLiteral("dirrnd"), QStringLiteral("0")},
        {QStringLiteral("otthresh"), QStringLiteral("40")},
        {QStringLiteral("extdev"), QStringLiteral("0")},
        {QStringLiteral("fdte"), startDate},
        {QStringLiteral("trkday"), startDate},
        {QStringLiteral("dysleft"), QStringLiteral("-180")},
        {QStringLiteral("lckexit"), QStringLiteral("0")},
    };
}

QStringList Opt64File::Complete(const QString& path, const QString& startDate)
{
    const QList<Key> keys = Keys(startDate);
    QStringList lines;
    // An existing file keeps its lines and their order; keys are only ever appended after them.
    if (auto present = ReadLinesIfPresent(path)) {
        lines = std::move(*present);
    } else {
        // A new file starts with the first eight keys; the rest are appended below.
        for (int i = 0; i < 8; ++i)
            lines.append(keys[i].name + QLatin1Char('=') + keys[i].defaultValue);
    }
    // For a new file this appends the last four keys, from fdte to lckexit. An old file holding
    // only "alcked=1" gets the other eleven keys. A key already present is never duplicated.
    for (const Key& key : keys) {
        if (keyvalue::IndexOfName(lines, key.name) < 0)
            lines.append(key.name + QLatin1Char('=') + key.defaultValue);
    }
    // The file is written back even when no key was missing.
    Write(path, lines);
    return lines;
}

void Opt64File::WriteKeys(const QString& path, const QList<std::pair<QString, QString>>& values)
{
    // Unlike Complete, a missing file throws here instead of being created.
    QStringList lines = ReadLinesOrFail(path);
    for (const auto& [key, value] : values)
        keyvalue::SetValue(lines, key, value);
    Write(path, lines);
}

void Opt64File::Write(const QString& path, const QStringList& lines) { textfile::rewriteLines(path, lines); }

void Opt64File::Read(const QStringList& lines, MainFormState& state)
{
    auto value = [&](const char* key) { return keyvalue::Value(lines, QLatin1String(key)); };
    // DesktopLocked is only ever set to true here, never back to false, so a lock set before the
    // read survives it.
    if (value("alcked") == QLatin1String("1"))
        state.DesktopLocked = true;
    state.HidePasscodes = flag(value("hdpscd"));
    state.ProtectEditEmployee = flag(value("editemp"));
    state.LockSystemTime = flag(value("lcktime"));
    // RoundingMode and RoundingMinutes are references into Reporting, so these assignments change
    // the report settings.
    state.RoundingMode = value("dirrnd");
    const QString rounding = value("hrrnd");
    // "0" skips the conversion; any other text must be a whole number or StrToInt throws.
    state.RoundingMinutes = rounding == QLatin1String("0") ? 0 : format::StrToInt(rounding);
    // Any value but exactly "40" becomes "8", so "37" reads as "8".
    state.OvertimeBasis = value("otthresh") == QLatin1String("40") ? QStringLiteral("40") : QStringLiteral("8");
    state.LockExit = flag(value("lckexit"));
    state.ExternalDevice = value("extdev");
    state.ArchiveFromDate = value("fdte");
    state.ArchiveDaysLeft = format::StrToInt(value("dysleft"));
}

QStringList Opt32File::Padded(QStringList lines)
{
    // Example: a single line becomes ["x", "0", "", "0", …] with fourteen entries. The password
    // slot gets an empty line only when it is the one being appended. A list of fourteen or more
    // lines comes back unchanged.
    while (lines.size() < LineCount)
        lines.append(lines.size() == PasswordLine ? QString() : QStringLiteral("0"));
    return lines;
}

bool Opt32File::FirstRunDue(const QStringList& linesAsRead)
{
    // A size of two or less means the password line is not there at all.
    return linesAsRead.size() <= PasswordLine || linesAsRead[PasswordLine].isEmpty();
}

// The indices below require padded lines; fewer than fourteen would index past the end.
void Opt32File::Read(const QStringList& padded, MainFormState& state)
{
    state.ProtectAddEmployee = padded[4];
    state.ProtectRemoveEmployee = padded[5];
    state.ProtectReports = padded[6];
    state.ProtectImport = padded[7];
    state.CommPortName = padded[SerialPortLine];
    state.ServerPort = padded[ServerPortLine];
    state.ShowGettingStarted = format::StrToInt(padded[13]) == 0;
}

void Opt32File::Write(const QString& path, const QStringList& lines)
{
    // It holds the administrator password.
    textfile::rewriteLines(path, lines, textfile::Access::OwnerOnly);
}

void Opt32File::WriteLine(const QString& path, int index, const QString& value) { WriteLines(path, {{index, value}}); }

void Opt32File::WriteLines(const QString& path, const QList<std::pair<int, QString>>& values)
{
    // Padding first keeps the password slot empty when the file was short.
    QStringList lines = Padded(ReadLinesOrFail(path));
    for (const auto& [index, value] : values) {
        while (lines.size() <= index)
            lines.append(QStringLiteral("0"));
        lines[index] = value;
    }
    Write(path, lines);
}

QString CompanyNameOf(const QStringList& companyLines) { return keyvalue::Value(companyLines, QStringLiteral("name")); }

std::optional<quint16> ListenPortOf(const QString& serverPort)
{
    const auto port = TryWholeNumber(serverPort);
    // The range check comes before the cast, so "70000" and "0" give nothing instead of a wrapped
    // port; "8080" gives 8080.
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return static_cast<quint16>(*port);
}

} // namespace kestrum
