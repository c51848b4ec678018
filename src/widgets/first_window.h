#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The window the program opens first: its preferred size, but never larger than the work area of
// the screen it opens on (a 1366x768 laptop, or a 1920x1080 screen at 150 %, has less room than
// that), and centred there.
inline constexpr QSize firstWindowPreferredSize{1280, 800};

// Where the window's client area goes, given the screen's available area, the frame the window
// system adds around the client area, and the smallest client size the window's layout accepts.
// The frame, title bar included, stays inside the available area whenever the minimum allows.
QRect firstWindowGeometry(const QRect &available, const QMargins &frame, const QSize &minimum);

// Sizes and places the top-level window on its screen, then shows it.
void showFirstWindow(QWidget &window);
