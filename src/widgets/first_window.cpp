#include "first_window.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect firstWindowGeometry(const QRect &available, const QMargins &frame, const QSize &minimum)
{
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = firstWindowPreferredSize.boundedTo(available.size() - frameExtra).expandedTo(minimum);
    const QSize outer = client + frameExtra;
    // Centred; a window that cannot fit keeps its top-left corner (and so its title bar) on screen.
    const int left = available.left() + std::max(0, (available.width() - outer.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - outer.height()) / 2);
    return QRect(QPoint(left + frame.left(), top + frame.top()), client);
}

void showFirstWindow(QWidget &window)
{
    // Creating the native window first lets window systems that know their frame in advance (as
    // Windows does) report it; elsewhere the frame is known only once a window manager adds it.
    window.winId();
    const QWindow *handle = window.windowHandle();
    const QScreen *screen = handle->screen();
    const QRect geometry = firstWindowGeometry(screen->availableGeometry(), handle->frameMargins(),
                                               window.minimumSizeHint().expandedTo(window.minimumSize()));
    window.setGeometry(geometry);
    window.show();
}
