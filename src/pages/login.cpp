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
#include "widgets/page_scroll.h"
#include "widgets/screen_stack.h"
#include "widgets/slogan.h"
#include "widgets/spinner.h"
#include "widgets/text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Below this the slogan would no longer be read at a glance; a pane that narrow scrolls instead.
constexpr int smallestSloganPixelSize = 12;

// The largest letter size, down to the smallest, at which the slogan is no wider than the room.
// Its width grows about in proportion to its letters, so the full size's width gives a first guess
// that is then corrected a size at a time.
int fittingSloganPixelSize(const Slogan &slogan, int room)
{
    constexpr int full = Slogan::fullPixelSize;
    const int fullWidth = slogan.widthAt(full);
    if (fullWidth <= room)
        return full;
    const auto fits = [&](int pixelSize) { return slogan.widthAt(pixelSize) <= room; };
    int pixelSize = std::clamp(full * std::max(room, 0) / std::max(fullWidth, 1), smallestSloganPixelSize, full - 1);
    if (fits(pixelSize)) {
        while (pixelSize + 1 < full && fits(pixelSize + 1))
            ++pixelSize;
        return pixelSize;
    }
    while (pixelSize > smallestSloganPixelSize) {
        --pixelSize;
        if (fits(pixelSize))
            break;
    }
    return pixelSize;
}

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

    // Both panes scroll together when the window is smaller than they are.
    auto *page = new QWidget;
    auto *panes = new QHBoxLayout(page);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(_buildBrandPane(), 1);
    panes->addWidget(_buildFormPane(), 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newScrollingPage(page));
}

bool Login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _brandPane && event->type() == QEvent::Resize)
        _fitSlogan();
    return QWidget::eventFilter(watched, event);
}

void Login::_fitSlogan()
{
    // The slogan keeps its three lines; in a pane narrower than the slogan its letters shrink.
    const QMargins margins = _brandPane->layout()->contentsMargins();
    const int room = _brandPane->width() - margins.left() - margins.right();
    _slogan->setPixelSize(fittingSloganPixelSize(*_slogan, room));
}

QWidget *Login::_buildBrandPane()
{
    auto *pane = new QWidget;
    _brandPane = pane;
    pane->setObjectName(QStringLiteral("brandPane"));
    brand::fillBackground(pane, brand::brandPaneBackground);
    // Ignore the pane's content width, so that both panes always share the window equally.
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // Its letters follow the pane's width (_fitSlogan).
    _slogan = new Slogan(pane);
    _slogan->setObjectName(QStringLiteral("slogan"));

    auto *layout = new QVBoxLayout(pane);
    layout->addStretch(1);
    QLabel *logo
        = imageLabel(QStringLiteral("assets/images/logoUloVant1.png"), QSize(400, 400), QStringLiteral("logo"), pane);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(_slogan, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Narrower than the logo, the page scrolls sideways rather than cut it.
    const QMargins margins = layout->contentsMargins();
    pane->setMinimumWidth(logo->width() + margins.left() + margins.right());
    pane->installEventFilter(this);
    return pane;
}

QWidget *Login::_buildFormPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("formPane"));
    brand::fillBackground(pane, brand::surface);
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
    QLabel *wordmark
        = imageLabel(QStringLiteral("Assets/Images/text.png"), QSize(400, 200), QStringLiteral("wordmark"), pane);
    brand::fillBackground(wordmark, brand::wordmarkBackground);
    layout->addWidget(wordmark, 0, Qt::AlignHCenter);
    layout->addWidget(emailBox, 0, Qt::AlignHCenter);
    layout->addWidget(senhaRow, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(_loginButton, 0, Qt::AlignHCenter);
    layout->addWidget(link, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The panes share the window equally whatever their content, but never below what it needs.
    pane->setMinimumWidth(layout->minimumSize().width());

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
        // Named before co_await: see scripts/check-coroutines.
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
