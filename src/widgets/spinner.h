#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A spinning progress indicator: an arc that turns while the widget is shown.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(const QColor &color, int diameter = 24, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color;
    QVariantAnimation _turn;
};
