/*
 * Adds a pushed screen to the stacked widget, makes it current and only then emits pushed, so
 * slots find it on top.
 */
#include "widgets/screen_stack.h"

#include "widgets/ancestor.h"

ScreenStack::ScreenStack(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("screenStack"));
}

ScreenStack *ScreenStack::of(const QWidget *widget)
{
    return nearestAncestor<ScreenStack>(widget);
}

void ScreenStack::push(QWidget *screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    emit pushed(screen);
}
