/*
 * Registers and withdraws the reason text Windows shows while a window holds up shutdown; neither
 * call's result is checked.
 */
#include "platform/shutdown_block.h"

#include <windows.h>

#include <string>

void setShutdownBlockReason(quintptr nativeWindow, const QString &reason)
{
    const std::wstring text = reason.toStdWString();
    ShutdownBlockReasonCreate(reinterpret_cast<HWND>(nativeWindow), text.c_str());
}

void clearShutdownBlockReason(quintptr nativeWindow)
{
    ShutdownBlockReasonDestroy(reinterpret_cast<HWND>(nativeWindow));
}
