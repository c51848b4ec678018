#pragma once

#include <QString>
#include <QtGlobal>

// Why a window keeps the session from ending, told to the system so that its own shutdown screen
// shows the reason beside the program's name (Windows). Where the system lists no reasons, or
// refuses one, nothing happens: the program still asks the user itself.
// nativeWindow is the window's handle, as QWidget::winId() gives it.
void setShutdownBlockReason(quintptr nativeWindow, const QString &reason);
// Withdraws the reason set for the window, if any.
void clearShutdownBlockReason(quintptr nativeWindow);
