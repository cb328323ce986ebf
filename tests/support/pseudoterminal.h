#pragma once

#include "platform/registry.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <iterator>
#include <map>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kestrum::testing {

// A real pseudo-terminal standing in for a serial device: the program opens its terminal side by a COM name, the
// test writes what the device sends into the other side.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (::openpty(&device_, &terminal_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path_ = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        hangUp();
        ::close(terminal_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString path() const { return path_; }
    // The device sends these bytes.
    void send(const QByteArray& bytes) const
    {
        if (::write(device_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            throw std::runtime_error("write to the pseudo-terminal failed");
    }
    // Waits until the terminal side holds `count` unread bytes (the kernel passes them on asynchronously).
    bool waitUnread(int count) const
    {
        for (int i = 0; i < 500; ++i) {
            int unread = 0;
            if (::ioctl(terminal_, FIONREAD, &unread) == 0 && unread >= count)
                return true;
            ::usleep(10000);
        }
        return false;
    }
    // Waits until whoever has the terminal open has read everything sent to it.
    bool waitAllRead() const
    {
        for (int i = 0; i < 6000; ++i) {
            int unread = 0;
            if (::ioctl(terminal_, FIONREAD, &unread) == 0 && unread == 0)
                return true;
            ::usleep(10000);
        }
        return false;
    }
    // The device goes away.
    void hangUp()
    {
        if (device_ >= 0)
            ::close(device_);
        device_ = -1;
    }
    termios settings() const
    {
        termios t{};
        ::tcgetattr(terminal_, &t);
        return t;
    }

private:
    int device_ = -1;
    int terminal_ = -1; // kept open, so the settings can be read while nobody else has the terminal
    QString path_;
};

inline bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// Maps COM1 to COM9 in the registry: the given names to their devices, every other name to a device that is not
// there, so no test ever touches the machine's own serial ports.
inline void MapPorts(const std::map<QString, QString>& devices)
{
    Registry registry;
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        const auto it = devices.find(name);
        registry.WriteString(QLatin1String(SerialPort::PortsKey), name,
                             it != devices.end() ? it->second : QStringLiteral("/dev/kestrum-no-such-port"));
    }
}

} // namespace kestrum::testing
