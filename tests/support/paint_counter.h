#pragma once

// Counts the paints of a widget: a window whose event loop is free keeps painting what animates.

#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints() const { return _paints; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++_paints;
        return false;
    }

private:
    int _paints = 0;
};
