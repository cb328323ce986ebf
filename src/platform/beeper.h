#pragma once

namespace kestrum {

class Beeper {
public:
    virtual ~Beeper() = default;
    static Beeper& instance();
    static void Beep() { instance().beep(); }

    virtual void beep() = 0;
};

class SpeakerBeeper : public Beeper {
public:
    void beep() override;
};

// Counts beeps instead of making them; installs itself for its lifetime.
class RecordingBeeper : public Beeper {
public:
    RecordingBeeper();
    ~RecordingBeeper() override;
    void beep() override { ++count; }
    int count = 0;

private:
    Beeper* previous_;
};

} // namespace kestrum
