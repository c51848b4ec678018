#pragma once

#include <QString>
#include <QWidget>

class MessageBar;
class ScreenStack;

// A screen stack with its message bar laid over the bottom edge. MyApp holds the outer frame,
// whose first screen is Login; a screen that needs a stack of its own (the prize page) holds a
// nested frame, and the screens on it report into that frame's message bar.
//
// Screens report outcomes through showOutcome and showFailure (widgets/outcome_presenter.h), which
// find the frame's message bar. Usage, from inside a screen:
//     AppFrame::of(this)->push(new Cadastro);   // same as ScreenStack::of(this)->push(...)
class AppFrame : public QWidget {
    Q_OBJECT

public:
    explicit AppFrame(QWidget *parent = nullptr);

    // The nearest frame among the widget's ancestors (the widget itself excluded), or nullptr.
    static AppFrame *of(const QWidget *widget);

    ScreenStack *stack() const { return _stack; }
    MessageBar *messageBar() const { return _messageBar; }

    // Puts the screen on top of this frame's stack (see ScreenStack::push).
    void push(QWidget *screen);
    // Shows the text in the message bar for 4 seconds, after the messages already waiting.
    void showMessage(const QString &text);

private:
    ScreenStack *_stack;
    MessageBar *_messageBar;
};

// A widget that is nothing but a frame: the window's root (MyApp) and the prize page. The class
// that derives from it pushes the frame's first screen.
class FrameHost : public QWidget {
    Q_OBJECT

public:
    AppFrame *frame() const { return _frame; }

protected:
    explicit FrameHost(QWidget *parent = nullptr);

private:
    AppFrame *_frame;
};
