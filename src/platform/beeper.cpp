/*
 * Beeper::instance returns the override a RecordingBeeper installed, else one shared
 * SpeakerBeeper; each RecordingBeeper restores the previous override on destruction, so nested
 * ones unwind correctly.
 */
#include "platform/beeper.h"

#include "platform/instanceslot.h"

#include <QApplication>

namespace kestrum {

Beeper& Beeper::instance()
{
    if (Beeper* b = InstanceSlot<Beeper>::override())
        return *b;
    static SpeakerBeeper speaker;
    return speaker;
}

void SpeakerBeeper::beep() { QApplication::beep(); }

RecordingBeeper::RecordingBeeper() : previous_(InstanceSlot<Beeper>::override()) { InstanceSlot<Beeper>::set(this); }

RecordingBeeper::~RecordingBeeper() { InstanceSlot<Beeper>::set(previous_); }

} // namespace kestrum
