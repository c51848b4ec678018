#pragma once

#include "widgets/text_box.h"

// A form box of the account and location forms: 315 x 50, a 1-pixel grey border with corners of
// radius 15, its field 8 in from every side.
//
// Usage:
//     _emailField = new QLineEdit;
//     layout->addWidget(new CaixaDeTextoCadastro(u"E-mail"_s, _emailField), 0, Qt::AlignHCenter);
//     auto *nome = new CaixaDeTextoCadastro(u"Nome"_s, _nomeField);
//     nome->setFixedWidth(150);   // a narrower box of the same build
class CaixaDeTextoCadastro : public TextBox {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 315;
    static constexpr int boxHeight = 50;

    CaixaDeTextoCadastro(const QString &hintText, QLineEdit *controller, bool obscureText = false,
                         QWidget *parent = nullptr);
};
