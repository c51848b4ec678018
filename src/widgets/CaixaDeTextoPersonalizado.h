#pragma once

#include "widgets/text_box.h"

// The login screen's text box: 350 x 50, outlined in the brand teal 2 wide with corners of radius
// 15, on white, its field 14 in from the sides and 4 from top and bottom, hint and typed text
// black. The screen flips the password's obscureText with setObscureText.
class CaixaDeTextoPersonalizado : public TextBox {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 350;
    static constexpr int boxHeight = 50;

    CaixaDeTextoPersonalizado(const QString &hintText, QLineEdit *controller, bool obscureText = false,
                              QWidget *parent = nullptr);
};
