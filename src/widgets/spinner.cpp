/*
 * Draws a three-quarter arc whose start angle follows an endless animation of one second per turn,
 * each new value asking for a repaint. The animation runs only from show to hide, so a hidden
 * spinner costs no repaints.
 */
#include "widgets/spinner.h"

#include <QPainter>

Spinner::Spinner(const brand::Role &color, int diameter, QWidget *parent) : QWidget(parent), _color(color)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _turn.setStartValue(0);
    _turn.setEndValue(360);
    _turn.setDuration(1000);
    _turn.setLoopCount(-1);
    connect(&_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::showEvent(QShowEvent *)
{
    _turn.start();
}

void Spinner::hideEvent(QHideEvent *)
{
    _turn.stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Diameter 24 gives a pen of 3; insetting the circle by that keeps the stroke inside the
    // widget.
    const int pen = qMax(2, width() / 8);
    painter.setPen(QPen(_color.color(), pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    const int angle = _turn.currentValue().toInt();
    // Qt counts angles counter-clockwise in sixteenths of a degree; turn clockwise.
    painter.drawArc(circle, -angle * 16, 270 * 16);
}
