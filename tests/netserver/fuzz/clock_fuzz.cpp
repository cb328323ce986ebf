// Feeds arbitrary bytes, in arbitrary pieces, through the message cutter and the dispatcher, with the remote
// reports reading a real employee table.
#include "clock/mainformstate.h"
#include "netserver/clockdispatcher.h"
#include "netserver/messagecutter.h"
#include "netserver/remotereports.h"
#include "netserver/replysink.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "platform/table.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

using kestrum::Table;

struct Fixture {
    Fixture()
    {
        const QString path = dir.path() + QStringLiteral("/trkddx.db");
        const kestrum::installer::TableLayout layout = kestrum::installer::Tables().first();
        Table::Create(path, layout.fields, layout.indexed);
        state.employees.SetFileName(path);
        state.employees.Open(Table::OpenMode::Exclusive);
        struct Employee {
            const char *passcode, *data, *vacSic, *schedule, *schOn, *vacation;
        } employees[] = {
            {"1234", "i080001052026\r\no170001052026\r\ni080001062026\r\n", "v080001052026\r\ns004501062026\r\n",
             "M0800-1700T0900-1730W0800-1700H0800-1700F0800-1200SNNNN-NNNNU1200-0030", "ON", "4000"},
            {"2345", "o1700\r\nxx\r\n", "vxx00\r\n\r\nv0800", "M0800-17", "ON", "1"},
            {"3456", "", "", "", "OFF", ""},
        };
        for (const Employee& e : employees) {
            state.employees.Append();
            state.employees.SetFieldByName(QStringLiteral("Name"),
                                           QStringLiteral("Employee ") + QLatin1String(e.passcode));
            state.employees.SetFieldByName(QStringLiteral("Passcode"), QLatin1String(e.passcode));
            state.employees.SetFieldByName(QStringLiteral("Data"), QLatin1String(e.data));
            state.employees.SetFieldByName(QStringLiteral("VacSic"), QLatin1String(e.vacSic));
            state.employees.SetFieldByName(QStringLiteral("Schedule"), QLatin1String(e.schedule));
            state.employees.SetFieldByName(QStringLiteral("SchOn"), QLatin1String(e.schOn));
            state.employees.SetFieldByName(QStringLiteral("Vacation"), QLatin1String(e.vacation));
            state.employees.SetFieldByName(QStringLiteral("SSN"), QStringLiteral("--"));
            state.employees.Post();
        }
    }
    QTemporaryDir dir;
    kestrum::MainFormState state;
    kestrum::RemoteReports reports{state};
};

class CheckingSink : public kestrum::ReplySink {
public:
    void Write(const QByteArray& line) override
    {
        if (!line.endsWith("&ZQ"))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    // Punches are the table's own business; here they only answer, so the run is not held up by the disk.
    kestrum::ClockDispatcher dispatcher(
        fixture.reports,
        [](const QString& passcode) {
            return passcode == QLatin1String("1234") ? QStringLiteral("18:00am#Employee 1234")
                                                     : QStringLiteral("58:00am#");
        },
        // A fault in the data ends a reply; any other error here is a fault of the server.
        [](const std::exception& error) {
            if (!dynamic_cast<const kestrum::ConvertError*>(&error))
                std::abort();
        });
    kestrum::MessageCutter cutter;
    CheckingSink sink;
    // The first byte sets the size of the pieces the rest arrives in.
    const std::size_t piece = size > 0 ? 1 + data[0] % 32 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
        const bool withinLimit = cutter.Append(
            QByteArrayView(reinterpret_cast<const char*>(data) + at, qsizetype(std::min(piece, size - at))));
        while (const auto message = cutter.Next())
            dispatcher.Dispatch(*message, QStringLiteral("127.0.0.1"), sink);
        if (!withinLimit)
            break;
    }
    return 0;
}
