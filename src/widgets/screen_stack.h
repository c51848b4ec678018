#pragma once

#include <QStackedWidget>

// A push-only stack of full-window screens. Every move between screens puts a new screen on top
// of the stack that holds the screen it starts from; nothing is ever taken off, so the screens
// below keep their state and any work under way, and are not drawn.
//
// Usage, from inside a screen:
//     ScreenStack::of(this)->push(new Cadastro);
class ScreenStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit ScreenStack(QWidget *parent = nullptr);

    // The stack the widget lives on: the nearest ScreenStack among its ancestors (the widget
    // itself excluded), or nullptr when it lies on none.
    static ScreenStack *of(const QWidget *widget);

    // Takes ownership of the screen and shows it on top; the screens below stay alive.
    void push(QWidget *screen);

    // The screen on top.
    QWidget *top() const { return currentWidget(); }

signals:
    void pushed(QWidget *screen);
};
