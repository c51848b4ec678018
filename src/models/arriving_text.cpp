/*
 * Keeps a byte count and a stop flag under one mutex; a change to either wakes the threads in
 * waitFor(), which then test both again.
 */
#include "models/arriving_text.h"

void ArrivingText::arrived(std::size_t bytes)
{
    {
        const std::lock_guard lock(_mutex);
        // After 100, a call with 80 changes nothing and wakes no one.
        if (bytes <= _arrived)
            return;
        _arrived = bytes;
    }
    _changed.notify_all();
}

void ArrivingText::stop()
{
    {
        const std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
}

bool ArrivingText::stopped() const
{
    const std::lock_guard lock(_mutex);
    return _stopped;
}

std::size_t ArrivingText::bytesIn() const
{
    const std::lock_guard lock(_mutex);
    return _arrived;
}

std::size_t ArrivingText::waitFor(std::size_t bytes) const
{
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return _arrived >= bytes || _stopped; });
    return _arrived;
}
