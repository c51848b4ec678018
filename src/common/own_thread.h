#pragma once

class QObject;
class QString;

// Starts a thread of the application's own that runs its event loop, and returns an object that
// lives on it, to which work is posted (QMetaObject::invokeMethod). Neither is ever destroyed:
// work may still be under way on that thread as the process ends.
QObject *startOwnThread(const QString &name);

// Ends the event loop of the thread that context lives on and waits for the thread, at most 5 s:
// work stuck in a call that blocks does not hold up the exit.
void stopOwnThread(QObject &context);
