// Preloaded into a Qt Widgets program by bench_startup: ends the program as soon as its first
// window has been painted, so that the program's CPU time and peak memory are those of its start
// up to the first picture. It changes nothing else in the program it is loaded into.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

// The exit status that tells bench_startup the first paint came.
constexpr int paintedStatus = 0;
// Without a paint in this time the program has stalled.
constexpr int stalledStatus = 3;
constexpr int waitMs = 60'000;

class FirstPaintExit : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window()->isVisible() && !_queued) {
            // Queued behind the paint under way: the whole window is painted and flushed by then.
            _queued = true;
            QMetaObject::invokeMethod(
                this, [] { _exit(paintedStatus); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool _queued = false;
};

void watchFirstPaint()
{
    auto *watcher = new FirstPaintExit;
    QCoreApplication::instance()->installEventFilter(watcher);
    QTimer::singleShot(waitMs, watcher, [] { _exit(stalledStatus); });
}

} // namespace

// Run by Qt inside the application object's constructor.
Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
