#pragma once

namespace kestrum {

// Holds the one instance of a replaceable service (prompter, shell, clock...). Tests put a double in place
// with ScopedInstance; everything else uses the default the service provides.
template <class T> class InstanceSlot {
public:
    static T* override() { return current(); }
    static void set(T* instance) { current() = instance; }

private:
    static T*& current()
    {
        static T* instance = nullptr;
        return instance;
    }
};

template <class T> class ScopedInstance {
public:
    explicit ScopedInstance(T& instance) : previous_(InstanceSlot<T>::override()) { InstanceSlot<T>::set(&instance); }
    ~ScopedInstance() { InstanceSlot<T>::set(previous_); }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

private:
    T* previous_;
};

} // namespace kestrum
