/*
 * Moves bytes from a serial port's reader thread onto the GUI thread and turns them into device
 * lines. The reader thread reads chunks and passes each one to SerialHandOver::Deliver, which
 * queues RunPending on the GUI thread. Deliver then blocks, because the handler reads the reader's
 * own buffer. SerialDevice opens the port, starts the reader and joins complete lines before each
 * is passed to its line handler. Stop ends this in a fixed order so that neither thread waits on
 * the other forever.
 */
#include "clock/serialreader.h"

#include "clock/mainform.h"
#include "platform/application.h"
#include "platform/prompter.h"

#include <QDeadlineTimer>
#include <QLineEdit>

namespace kestrum {

void SerialHandOver::Deliver(const char* ReceiveBuffer)
{
    std::unique_lock lock(mutex_);
    // After a dropping Release, chunks are discarded without being handed over.
    if (dropping_)
        return;
    buffer_ = ReceiveBuffer;
    state_ = State::Waiting;
    QMetaObject::invokeMethod(
        gui_, [self = shared_from_this()] { self->RunPending(); }, Qt::QueuedConnection);
    // The wait ends when the chunk is done or dropped, or after a Release once the handler is
    // running. Before that, the reader must not reuse its buffer.
    handled_.wait(lock, [&] { return state_ == State::Idle || dropping_ || (released_ && state_ == State::Running); });
}

void SerialHandOver::RunPending()
{
    std::unique_lock lock(mutex_);
    // Only a waiting chunk runs. A second queued call, or a call from Stop after the chunk was
    // handled or dropped, does nothing.
    if (state_ != State::Waiting)
        return;
    state_ = State::Running;
    const char* buffer = buffer_;
    // The lock is released before the handler runs, since the handler may open a message box and
    // run a nested event loop.
    lock.unlock();
    struct Done {
        SerialHandOver& self;
        // Done sets the state back to Idle even when the handler throws, so Deliver is always
        // woken.
        ~Done()
        {
            {
                std::lock_guard relock(self.mutex_);
                self.state_ = State::Idle;
                self.buffer_ = nullptr;
            }
            self.handled_.notify_all();
        }
    } done{*this};
    handler_(buffer);
}

void SerialHandOver::Release(bool dropWaiting)
{
    {
        std::lock_guard lock(mutex_);
        // released_ lets a Deliver whose handler is already running return without waiting for the
        // handler to finish.
        released_ = true;
        if (dropWaiting) {
            dropping_ = true;
            if (state_ == State::Waiting) {
                state_ = State::Idle;
                buffer_ = nullptr;
            }
        }
    }
    handled_.notify_all();
}

SerialReadThread::SerialReadThread(SerialPort& port, std::shared_ptr<SerialHandOver> handOver)
    : port_(port), handOver_(std::move(handOver))
{}

void SerialReadThread::Execute()
{
    while (!stop_) {
        const int count = port_.Read(ReceiveBuffer, 50);
        // A count of zero or less delivers nothing, and the loop checks stop_ again.
        if (count > 0) {
            ReceiveBuffer[count] = '\0';
            handOver_->Deliver(ReceiveBuffer);
        }
    }
}

struct SerialDevice::OpenPort {
    SerialPort CommHandle;
    std::shared_ptr<SerialHandOver> handOver;
    std::unique_ptr<SerialReadThread> ReaderThread;
};

SerialDevice::SerialDevice(LineHandler onLine) : onLine_(std::move(onLine)) {}

// Nothing may run any more: what the reader still holds is dropped.
SerialDevice::~SerialDevice() { Stop(std::move(open_), true); }

bool SerialDevice::Open(const QString& portName)
{
    // Reopening stops the old reader first. If the new port fails to open, open_ is left empty and
    // no thread is started.
    Close();
    auto port = std::make_unique<OpenPort>();
    if (!port->CommHandle.Open(portName))
        return false;
    port->handOver = std::make_shared<SerialHandOver>(&gui_, [this](const char* buffer) { HandleSerialChunk(buffer); });
    port->ReaderThread = std::make_unique<SerialReadThread>(port->CommHandle, port->handOver);
    port->ReaderThread->start();
    open_ = std::move(port);
    return true;
}

void SerialDevice::Close() { Stop(std::move(open_), false); }

// The port is taken out first, so a close that a hand-over runs into (through a message box) finds nothing left
// to close and returns.
void SerialDevice::Stop(std::unique_ptr<OpenPort> port, bool dropWaiting)
{
    if (!port)
        return;
    // Stop is requested before the release, so a reader freed from Deliver leaves its loop.
    port->ReaderThread->RequestStop();
    port->handOver->Release(dropWaiting);
    // The reader may be waiting for a hand-over that is queued on this very thread: run it here, or both wait.
    while (!port->ReaderThread->wait(QDeadlineTimer(10)))
        port->handOver->RunPending();
    // The port is closed only after the reader thread has ended.
    port->CommHandle.Close();
}

void SerialDevice::HandleSerialChunk(const char* ReceiveBuffer)
{
    // Append hands back only complete lines; a partial line waits for the next chunk.
    for (const QString& line : ReceivedText_.Append(ReceiveBuffer))
        Guarded([&] { onLine_(line); });
}

void PunchByDeviceLine(ClockWindow& form, const QString& line)
{
    if (line.isEmpty())
        return;
    // Exactly four characters count as a passcode. Any other non-empty line is only shown as a
    // message, built with the HidePasscodes setting.
    if (line.size() == 4) {
        form.EnterDevicePasscode(line);
        return;
    }
    Prompter::instance().ShowMessage(DeviceLineMessage(line, form.HidePasscodes == QLatin1String("1")));
}

} // namespace kestrum
