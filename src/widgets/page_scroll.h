#pragma once

#include <QScrollArea>

// A screen's content that keeps its size and scrolls inside the window when the window is smaller
// than it is (a 1366 x 768 laptop at 125 %, a 1920 x 1080 screen at 200 %), so that every control
// can be reached by pointer and by keyboard: a control that takes the keyboard focus is scrolled
// into view. When the window is larger, the content fills it and nothing scrolls, so the screen
// looks as it would without the scroll area. The area paints no background: the screen's own
// shows through it.

// The page fills the window, and scrolls once the window is smaller than its minimum size.
QScrollArea *newScrollingPage(QWidget *page);

// The panel keeps its size, centred in the window, and scrolls once the window is smaller.
QScrollArea *newCentredPanelPage(QWidget *panel);
