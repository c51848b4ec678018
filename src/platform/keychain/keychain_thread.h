#pragma once

#include <functional>

// The thread every keychain job runs on. qtkeychain queues its jobs in one process-wide object
// that only works while every job runs in the thread that object was made in, and while that
// thread keeps running its event loop (a pool thread that ends, or a caller blocked in a wait,
// would stall the queue for good). So every job runs on one thread of its own, which lives until
// the application object is destroyed.
//
// Calls start(finished) on that thread and waits until the job it starts calls finished(). When
// the application object is destroyed first, the wait ends with StoreError, and so does every
// later call at once: no caller stays blocked on a job that can no longer end, and the exit is
// not held up by one. Any thread but the keychain thread may call it.
void runOnKeychainThread(std::function<void(std::function<void()> finished)> start);
