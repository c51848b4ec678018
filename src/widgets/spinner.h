#pragma once

#include "widgets/brand.h"

#include <QVariantAnimation>
#include <QWidget>

// A spinning progress indicator: an arc that turns while the widget is shown.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(const brand::Role &color, int diameter = 24, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    brand::Role _color; // read at each paint, so that it follows the look
    QVariantAnimation _turn;
};
