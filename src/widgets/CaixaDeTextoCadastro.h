#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;

// A form box of the account and location forms: 315 x 50, a 1-pixel grey border with corners of
// radius 15, and centred in it a borderless single-line field with an inner margin of 8 whose
// placeholder is hintText. The field is the controller that the owning screen holds and reads;
// the box takes it over as its child. With obscureText each typed character shows as "•".
//
// Usage:
//     _emailField = new QLineEdit;
//     layout->addWidget(new CaixaDeTextoCadastro(u"E-mail"_s, _emailField), 0, Qt::AlignHCenter);
//     auto *nome = new CaixaDeTextoCadastro(u"Nome"_s, _nomeField);
//     nome->setFixedWidth(150);   // a narrower box of the same build
class CaixaDeTextoCadastro : public QFrame {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 315;
    static constexpr int boxHeight = 50;

    CaixaDeTextoCadastro(const QString &hintText, QLineEdit *controller, bool obscureText = false,
                         QWidget *parent = nullptr);

    QLineEdit *controller() const { return _controller; }
    const QString &hintText() const { return _hintText; }
    bool obscureText() const { return _obscureText; }

private:
    const QString _hintText;
    QLineEdit *_controller;
    const bool _obscureText;
};
