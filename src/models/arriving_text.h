#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// How much of a text has arrived in its buffer, told by the one thread that writes it to the
// threads that read it meanwhile. Bytes told as arrived are in place and never change again.
class ArrivingText {
public:
    // The first `bytes` bytes are in place (never fewer than told before).
    void arrived(std::size_t bytes);
    // No more bytes will come: a wait for bytes that have not arrived ends.
    void stop();
    bool stopped() const;
    // How many bytes have arrived.
    std::size_t bytesIn() const;

    // Waits until at least `bytes` bytes have arrived, or no more will; returns how many have.
    std::size_t waitFor(std::size_t bytes) const;

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::size_t _arrived = 0;
    bool _stopped = false;
};
