#pragma once

#include "clock/devicelines.h"
#include "platform/serialport.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kestrum {

class ClockWindow;

// The reader's blocking call into the GUI thread. It is queued there, and the reader waits until it has run. The
// GUI thread can always end the wait when it closes the port: a hand-over still queued then runs at once, and one
// that is running (the close came from inside it, through a message box) lets the reader go.
class SerialHandOver : public std::enable_shared_from_this<SerialHandOver> {
public:
    using Handler = std::function<void(const char* ReceiveBuffer)>;

    // `gui` lives on the GUI thread and outlives the reader.
    SerialHandOver(QObject* gui, Handler handler) : gui_(gui), handler_(std::move(handler)) {}

    // Reader thread: hands the buffer over and returns when it has been handled or let go.
    void Deliver(const char* ReceiveBuffer);
    // GUI thread: handles the buffer that waits, if any.
    void RunPending();
    // GUI thread, once the reader is asked to stop: no more waiting. With `dropWaiting` a buffer that waits is let
    // go unhandled (for a teardown, when nothing may run any more).
    void Release(bool dropWaiting);

private:
    enum class State { Idle, Waiting, Running };

    QObject* gui_;
    Handler handler_;
    std::mutex mutex_;
    std::condition_variable handled_;
    State state_ = State::Idle;
    const char* buffer_ = nullptr;
    bool released_ = false;
    bool dropping_ = false;
};

// The reader thread: reads up to 50 bytes at a time from the port and hands each read to the GUI thread.
class SerialReadThread : public QThread {
public:
    SerialReadThread(SerialPort& port, std::shared_ptr<SerialHandOver> handOver);

    void RequestStop() { stop_ = true; }
    void Execute();

protected:
    void run() override { Execute(); }

private:
    SerialPort& port_;
    std::shared_ptr<SerialHandOver> handOver_;
    std::atomic<bool> stop_{false};
    char ReceiveBuffer[100] = {};
};

// The serial clock device: the open port with its reader, and the text received so far. Every line the device
// sends is passed to the line handler on the GUI thread.
class SerialDevice {
public:
    using LineHandler = std::function<void(const QString& line)>;

    explicit SerialDevice(LineHandler onLine);
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Closes the port that is open, then opens this one and starts its reader. False when it cannot be opened.
    bool Open(const QString& portName);
    // Stops the reader, handling what it already read, then restores the port and closes it. Does nothing when
    // no port is open.
    void Close();
    bool IsOpen() const { return open_ != nullptr; }

    // GUI thread: one read's bytes, up to the first zero byte.
    void HandleSerialChunk(const char* ReceiveBuffer);
    const DeviceLines& ReceivedText() const { return ReceivedText_; }

private:
    struct OpenPort;
    void Stop(std::unique_ptr<OpenPort> port, bool dropWaiting);

    LineHandler onLine_;
    DeviceLines ReceivedText_;
    QObject gui_;
    std::unique_ptr<OpenPort> open_;
};

// A device line takes the main keypad's road: four characters go into the passcode box and through its Enter key;
// any other line is shown in a message box and punches nobody. An empty line is ignored.
void PunchByDeviceLine(ClockWindow& form, const QString& line);

} // namespace kestrum
