#pragma once

#include <QWidget>

class QLineEdit;

// The account creation form. Nothing typed here is read, checked or sent: "Cadastrar" opens the
// location form on top, and the link line opens a new login screen on top.
class Cadastro : public QWidget {
    Q_OBJECT

public:
    explicit Cadastro(QWidget *parent = nullptr);

private:
    QLineEdit *_nomeField;
    QLineEdit *_sobrenomeField;
    QLineEdit *_idGestorField;
    QLineEdit *_emailField;
    QLineEdit *_senhaField;
    QLineEdit *_confirmarSenhaField;
};
