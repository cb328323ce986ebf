#include "platform/serialport.h"

#include "platform/registry.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kestrum {

namespace {

// A terminal that no one else holds, opened for reading and writing without making it our controlling terminal.
int openTerminal(const QString& portName)
{
    const auto path = SerialPort::DevicePathOf(portName);
    if (!path)
        return -1;
    // Only a character device is opened at all: opening a FIFO or another kind of file can have effects of its own.
    const QByteArray device = path->toLocal8Bit();
    struct stat info {};
    if (::stat(device.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return -1;
    const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The exclusive-mode flag does not stop root, so a lock on the device keeps out a second Kestrum as well.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<QString> SerialPort::DevicePathOf(const QString& portName)
{
    if (portName.size() != 4 || !portName.startsWith(QLatin1String("COM")) || portName[3] < QLatin1Char('1') ||
        portName[3] > QLatin1Char('9'))
        return std::nullopt;
    const QString mapped = Registry().ReadString(QLatin1String(PortsKey), portName);
    if (!mapped.isEmpty())
        return mapped;
    return QStringLiteral("/dev/ttyS%1").arg(portName[3].digitValue() - 1);
}

bool SerialPort::CanOpen(const QString& portName)
{
    const int fd = openTerminal(portName);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const QString& portName)
{
    Close();
    const int fd = openTerminal(portName);
    if (fd < 0)
        return false;
    if (::tcgetattr(fd, &saved_) != 0) {
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    termios raw = saved_;
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    raw.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    raw.c_cflag |= CS8 | CREAD | CLOCAL;
    // poll() does the waiting; a read takes what is there.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);
    fd_ = fd;
    return true;
}

int SerialPort::Read(char* buffer, int size)
{
    const auto start = std::chrono::steady_clock::now();
    pollfd wait{fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, ReadTimeoutMs);
    if (ready == 0)
        return 0;
    if (ready > 0 && (wait.revents & POLLIN)) {
        const ssize_t count = ::read(fd_, buffer, static_cast<size_t>(size));
        if (count > 0)
            return static_cast<int>(count);
        if (count < 0 && errno == EAGAIN)
            return 0;
    }
    // Hung up, gone or failing: wait out the time-out so the caller's retries do not keep the processor busy.
    const auto rest = std::chrono::milliseconds(ReadTimeoutMs) - (std::chrono::steady_clock::now() - start);
    if (rest > std::chrono::milliseconds::zero())
        std::this_thread::sleep_for(rest);
    return 0;
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ::close(fd_);
    fd_ = -1;
}

} // namespace kestrum
