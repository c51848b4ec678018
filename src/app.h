#pragma once

#include <QWidget>

class AppFrame;

// The root of the user interface: the outer frame (screen stack and message bar) whose first
// screen is Login. Empty window title, en-US locale; Qt's own texts stay English.
class MyApp : public QWidget {
    Q_OBJECT

public:
    explicit MyApp(QWidget *parent = nullptr);

    AppFrame *frame() const { return _frame; }

private:
    AppFrame *_frame;
};
