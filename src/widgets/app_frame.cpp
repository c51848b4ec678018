/*
 * Joins a screen stack and a message bar in one widget and forwards push and showMessage to them.
 * FrameHost fills itself with one such frame, and of() lets a widget deep inside find the frame
 * around it.
 */
#include "widgets/app_frame.h"

#include "widgets/ancestor.h"
#include "widgets/message_bar.h"
#include "widgets/screen_stack.h"

#include <QVBoxLayout>

AppFrame::AppFrame(QWidget *parent) : QWidget(parent), _stack(new ScreenStack(this)), _messageBar(new MessageBar(this))
{
    setObjectName(QStringLiteral("appFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    // Kept out of the layout: the bar lies over the screen instead of shrinking it.
    _messageBar->raise();
}

AppFrame *AppFrame::of(const QWidget *widget)
{
    // With nested frames the innermost one answers, since the walk goes upwards from the parent.
    return nearestAncestor<AppFrame>(widget);
}

void AppFrame::push(QWidget *screen)
{
    _stack->push(screen);
}

void AppFrame::showMessage(const QString &text)
{
    _messageBar->showMessage(text);
}

FrameHost::FrameHost(QWidget *parent) : QWidget(parent), _frame(new AppFrame(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);
}
