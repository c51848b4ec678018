#include "widgets/screen_stack.h"

ScreenStack::ScreenStack(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("screenStack"));
}

ScreenStack *ScreenStack::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<ScreenStack *>(w))
            return stack;
    }
    return nullptr;
}

void ScreenStack::push(QWidget *screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    emit pushed(screen);
}
