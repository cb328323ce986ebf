#pragma once

#include <QString>
#include <optional>
#include <termios.h>

namespace kestrum {

// A serial port by its Windows name, "COM1" to "COM9". "COMn" is the terminal /dev/ttyS(n-1) unless the registry
// section software\KestrumDesk\Ports maps the name to another device (a USB scanner is /dev/ttyACM0 or
// /dev/ttyUSB0). Only terminals are opened, exclusively; the port runs raw at 9600 8N1, and the settings it had
// are put back when it closes.
class SerialPort {
public:
    static constexpr const char* PortsKey = "software\\KestrumDesk\\Ports";
    static constexpr int ReadTimeoutMs = 100;

    // The device a port name stands for; nothing for a name other than "COM1" to "COM9".
    static std::optional<QString> DevicePathOf(const QString& portName);
    // True when the port could be opened now: it names a terminal that nobody holds.
    static bool CanOpen(const QString& portName);

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // False when the name is not a port, the device is not a terminal, or it cannot be had for ourselves.
    bool Open(const QString& portName);
    bool IsOpen() const { return fd_ >= 0; }
    // Reads what has arrived, up to `size` bytes, waiting at most ReadTimeoutMs for the first. Returns the count,
    // 0 when nothing came; a failed read (a device gone) also returns 0, after waiting out the time-out, so a
    // reader that retries never spins. Safe to call from another thread while the port stays open.
    int Read(char* buffer, int size);
    // Puts the old settings back and closes; nothing happens when the port is not open.
    void Close();

private:
    int fd_ = -1;
    termios saved_{};
};

} // namespace kestrum
