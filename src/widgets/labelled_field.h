#pragma once

#include <QWidget>

class QLineEdit;

// A single-line free-text field with its label set into an outline in the brand colour; the
// outline thickens while the field has the focus.
class LabelledField : public QWidget {
    Q_OBJECT

public:
    explicit LabelledField(const QString &label, QWidget *parent = nullptr);

    QString label() const { return _label; }
    QLineEdit *lineEdit() const { return _lineEdit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString _label;
    QFont _labelFont;
    QLineEdit *_lineEdit;
};
