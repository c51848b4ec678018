#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;

// The login screen's text box: single line, 350 wide by default, outlined in the brand teal 2
// wide with corners of radius 15, hint and typed text black. The field is the controller that the
// screen holds and reads; the box takes it over as its child. With obscureText each typed
// character shows as "•"; the screen flips it with setObscureText.
class CaixaDeTextoPersonalizado : public QFrame {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 350;
    static constexpr int boxHeight = 50;

    CaixaDeTextoPersonalizado(const QString &hintText, QLineEdit *controller, bool obscureText = false,
                              QWidget *parent = nullptr);

    QLineEdit *controller() const { return _controller; }
    const QString &hintText() const { return _hintText; }
    bool obscureText() const { return _obscureText; }
    void setObscureText(bool obscureText);

private:
    const QString _hintText;
    QLineEdit *_controller;
    bool _obscureText;
};
