#include "pages/login.h"

#include "pages/cadastro.h"
#include "pages/gerenciamentoDeReservas.h"
#include "services/auth_service.h"
#include "services/service_locator.h"
#include "widgets/CaixaDeTextoPersonalizado.h"
#include "widgets/assets.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/icons.h"
#include "widgets/link_line.h"
#include "widgets/outcome_presenter.h"
#include "widgets/screen_stack.h"
#include "widgets/spinner.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QLabel *imageLabel(const QString &assetPath, QSize size, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFixedSize(size);
    label->setPixmap(assetImage(assetPath).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

Login::Login(QWidget *parent)
    : QWidget(parent)
    , _emailField(newTextField(QStringLiteral("emailField")))
    , _senhaField(newTextField(QStringLiteral("senhaField")))
    , _authService(getIt().get<AuthService>())
{
    setObjectName(QStringLiteral("login"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildBrandPane(), 1);
    layout->addWidget(_buildFormPane(), 1);
}

QWidget *Login::_buildBrandPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("brandPane"));
    pane->setAttribute(Qt::WA_StyledBackground);
    brand::follow(pane, [pane] {
        pane->setStyleSheet(QStringLiteral("#brandPane { background: %1; }").arg(brand::css(brand::brandPaneBackground)));
    });
    // Ignore the pane's content width, so that both panes always share the window equally.
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *slogan = new QLabel(pane);
    slogan->setObjectName(QStringLiteral("slogan"));
    slogan->setTextFormat(Qt::RichText);
    slogan->setAlignment(Qt::AlignCenter);
    brand::follow(slogan, [slogan] {
        slogan->setText(QStringLiteral("<div style=\"font-size:36px; font-weight:bold; color:%2;\">"
                                       "Reserve, Conserve, Descubra<br>"
                                       "<span style=\"color:%1;\">Sua Vaga, Sua Pegada</span>, Sua<br>"
                                       "<span style=\"color:%1;\">Ulo</span>Vant</div>")
                            .arg(brand::teal.name(), brand::strongText.name()));
    });

    auto *layout = new QVBoxLayout(pane);
    layout->addStretch(1);
    layout->addWidget(imageLabel(QStringLiteral("assets/images/logoUloVant1.png"), QSize(400, 400),
                                 QStringLiteral("logo"), pane),
                      0, Qt::AlignHCenter);
    layout->addWidget(slogan, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return pane;
}

QWidget *Login::_buildFormPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("formPane"));
    pane->setAttribute(Qt::WA_StyledBackground);
    brand::follow(pane, [pane] {
        pane->setStyleSheet(QStringLiteral("#formPane { background: %1; }").arg(brand::css(brand::surface)));
    });
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *emailBox = new CaixaDeTextoPersonalizado(QStringLiteral("E-mail"), _emailField, false, pane);

    _senhaBox = new CaixaDeTextoPersonalizado(QStringLiteral("Senha"), _senhaField, _obscureSenha, pane);
    _eyeButton = new QToolButton(pane);
    _eyeButton->setObjectName(QStringLiteral("eyeButton"));
    _eyeButton->setFixedSize(40, 40);
    _eyeButton->setIconSize(QSize(24, 24));
    _eyeButton->setAutoRaise(true);
    _eyeButton->setCursor(Qt::PointingHandCursor);
    connect(_eyeButton, &QToolButton::clicked, this, &Login::_toggleObscureSenha);
    // The password row is as wide as the boxes above and below it.
    _senhaBox->setFixedWidth(CaixaDeTextoPersonalizado::defaultWidth - _eyeButton->width() - 8);
    auto *senhaRow = new QWidget(pane);
    senhaRow->setFixedWidth(CaixaDeTextoPersonalizado::defaultWidth);
    auto *senhaLayout = new QHBoxLayout(senhaRow);
    senhaLayout->setContentsMargins(0, 0, 0, 0);
    senhaLayout->setSpacing(8);
    senhaLayout->addWidget(_senhaBox);
    senhaLayout->addWidget(_eyeButton);

    _loginButton = new QPushButton(QStringLiteral("Login"), pane);
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _loginButton->setAccessibleName(QStringLiteral("Login"));
    _loginButton->setFixedSize(350, 45);
    _loginButton->setCursor(Qt::PointingHandCursor);
    brand::follow(_loginButton, [button = _loginButton] {
        button->setStyleSheet(brand::filledButtonStyle({.cornerRadius = 15, .fontPixelSize = 16}));
    });
    connect(_loginButton, &QPushButton::clicked, this, &Login::_login);
    _spinner = new Spinner(brand::onTeal, 24, _loginButton);
    _spinner->setObjectName(QStringLiteral("loginSpinner"));
    _spinner->setAccessibleName(QStringLiteral("Carregando"));
    _spinner->move((_loginButton->width() - _spinner->width()) / 2, (_loginButton->height() - _spinner->height()) / 2);
    _spinner->hide();

    auto *link = new LinkLine(QStringLiteral("Nao possui uma conta? "), QStringLiteral("Cadastre-se"), pane);
    link->setObjectName(QStringLiteral("cadastroLink"));
    connect(link, &LinkLine::clicked, this, [this] { ScreenStack::of(this)->push(new Cadastro); });

    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    QLabel *wordmark = imageLabel(QStringLiteral("Assets/Images/text.png"), QSize(400, 200), QStringLiteral("wordmark"), pane);
    wordmark->setStyleSheet(QStringLiteral("background: %1;").arg(brand::css(brand::wordmarkBackground)));
    layout->addWidget(wordmark, 0, Qt::AlignHCenter);
    layout->addWidget(emailBox, 0, Qt::AlignHCenter);
    layout->addWidget(senhaRow, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(_loginButton, 0, Qt::AlignHCenter);
    layout->addWidget(link, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    brand::follow(_eyeButton, [this] { _showObscureSenha(); });
    return pane;
}

void Login::_toggleObscureSenha()
{
    _obscureSenha = !_obscureSenha;
    _showObscureSenha();
}

void Login::_showObscureSenha()
{
    _senhaBox->setObscureText(_obscureSenha);
    // An open eye while the password is hidden, a crossed-out one while it shows.
    _eyeButton->setIcon(materialIcon(_obscureSenha ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                     brand::fieldIcon));
    const QString action = _obscureSenha ? QStringLiteral("Mostrar senha") : QStringLiteral("Ocultar senha");
    _eyeButton->setAccessibleName(action);
    _eyeButton->setToolTip(action);
}

void Login::_setLoading(bool loading)
{
    _isLoading = loading;
    _loginButton->setText(loading ? QString() : QStringLiteral("Login"));
    _spinner->setVisible(loading);
}

QCoro::Task<> Login::_login()
{
    const QString email = _emailField->text();
    const QString senha = _senhaField->text();
    _setLoading(true);

    // The service outlives this screen; the screen may not outlive the attempt.
    const std::shared_ptr<AuthService> service = _authService;
    QPointer<Login> self(this);
    std::exception_ptr failure;
    try {
        // Named before co_await: see the rule at runOffThread (common/off_thread.h).
        QCoro::Task<> attempt = service->login(email, senha);
        co_await std::move(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure)
        showFailure(this, QStringLiteral("Erro no login: "), failure);
    _setLoading(false);
    if (ScreenStack *stack = ScreenStack::of(this); stack && !failure)
        stack->push(new GerenciamentoDeReserva);
}
