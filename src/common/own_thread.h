#pragma once

class QObject;
class QString;

// Which event loop a thread runs. Where Qt runs its loops on GLib (Linux), the default one also
// serves GLib's own sources, which libraries such as libsecret need; but it wakes its thread with a
// system call for every event posted to it, even one posted while the thread is awake. Qt's own
// loop wakes a thread once until it has run: a thread that Qt's network thread posts to at every
// few kilobytes of an answer receives a large one about a tenth sooner.
enum class EventLoop { Default, QtOwn };

// Starts a thread of the application's own that runs its event loop, and returns an object that
// lives on it, to which work is posted (QMetaObject::invokeMethod). Neither is ever destroyed:
// work may still be under way on that thread as the process ends.
QObject *startOwnThread(const QString &name, EventLoop loop = EventLoop::Default);

// Ends the event loop of the thread that context lives on and waits for the thread, at most 5 s:
// work stuck in a call that blocks does not hold up the exit.
void stopOwnThread(QObject &context);
