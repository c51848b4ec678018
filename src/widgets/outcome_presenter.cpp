/*
 * Sends an outcome to standard output, if asked, and then to the frame that holds the screen. The
 * console step comes ahead of the early return for a null screen, and showFailure only composes
 * its text before taking the same path.
 */
#include "widgets/outcome_presenter.h"

#include "common/app_exception.h"
#include "widgets/app_frame.h"

#include <cstdio>

void writeConsoleLine(const QString &text)
{
    // Written whole: a NUL inside a backend's text must not cut the line short.
    const QByteArray line = (text + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fflush(stdout);
}

void showOutcome(const QWidget *screen, const QString &text, ConsoleLine console)
{
    if (console == ConsoleLine::Written)
        writeConsoleLine(text);
    if (!screen)
        return;
    if (AppFrame *frame = AppFrame::of(screen))
        frame->showMessage(text);
}

void showFailure(const QWidget *screen, const QString &prefix, const std::exception_ptr &failure, ConsoleLine console)
{
    showOutcome(screen, prefix + textForm(failure), console);
}
