#pragma once

#include <QWidget>

#include <QCoroTask>

#include <memory>

class AuthService;
class CaixaDeTextoPersonalizado;
class QLineEdit;
class QPushButton;
class QToolButton;
class Slogan;
class Spinner;

// The first screen: e-mail, password and "Login". A successful login opens the reservation
// management screen on top; the link line opens the account creation screen. The login button is
// enabled at all times, so attempts may overlap; each ends on its own.
class Login : public QWidget {
    Q_OBJECT

public:
    // Looks up AuthService in getIt.
    explicit Login(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildBrandPane();
    QWidget *_buildFormPane();

    void _toggleObscureSenha();
    void _showObscureSenha();
    // Sizes the slogan's letters to the brand pane's width.
    void _fitSlogan();
    QCoro::Task<> _login();
    void _setLoading(bool loading);

    QLineEdit *_emailField;
    QLineEdit *_senhaField;
    std::shared_ptr<AuthService> _authService;
    bool _isLoading = false;
    bool _obscureSenha = true;

    QWidget *_brandPane = nullptr;
    Slogan *_slogan = nullptr;
    CaixaDeTextoPersonalizado *_senhaBox = nullptr;
    QToolButton *_eyeButton = nullptr;
    QPushButton *_loginButton = nullptr;
    Spinner *_spinner = nullptr;
};
