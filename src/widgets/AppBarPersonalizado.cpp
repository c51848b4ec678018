/*
 * Lays out a bar of fixed height with the menu button and title on the left and the two-part brand
 * mark on the right, over a background it paints itself. The constructor builds the child widgets,
 * which the bar owns as their parent, and puts their colours in callbacks handed to brand::follow,
 * apart from the sizes and texts that do not depend on the look. A click on the button leaves the
 * bar as its own menuPressed signal.
 */
#include "widgets/AppBarPersonalizado.h"

#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/icons.h"
#include "widgets/menu_toggle_button.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

AppBarPersonalizado::AppBarPersonalizado(const QString &titulo, QWidget *parent)
    : QWidget(parent)
    , _titulo(titulo)
    , _menuButton(new MenuToggleButton(this))
{
    setObjectName(QStringLiteral("appBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);

    _menuButton->setObjectName(QStringLiteral("menuButton"));
    _menuButton->setAccessibleName(QStringLiteral("Abrir menu"));
    _menuButton->setToolTip(QStringLiteral("Abrir menu"));
    brand::follow(_menuButton, [button = _menuButton] {
        button->setIcon(materialIcon(QStringLiteral("menu"), brand::onTeal, 24));
        // The radius of 24 is half the button's fixed 48, so the hover and pressed backgrounds are
        // circles.
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 24px; background: transparent; }"
                           "QToolButton:hover { background: %1; }"
                           "QToolButton:pressed { background: %2; }")
                .arg(brand::css(brand::onTealHover), brand::css(brand::onTealPressed)));
    });
    _menuButton->setIconSize(QSize(24, 24));
    _menuButton->setFixedSize(48, 48);
    _menuButton->setAutoRaise(true);
    _menuButton->setCursor(Qt::PointingHandCursor);
    // Joins signal to signal, so whoever listens to the bar needs no access to the button.
    connect(_menuButton, &QToolButton::clicked, this, &AppBarPersonalizado::menuPressed);

    auto *title = new QLabel(titulo, this);
    title->setObjectName(QStringLiteral("appBarTitle"));
    // Plain text keeps a title containing "<" or "&" from being read as markup.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    brand::follow(title, [title] {
        QPalette titlePalette = title->palette();
        titlePalette.setColor(QPalette::WindowText, brand::onTeal);
        title->setPalette(titlePalette);
    });

    // "ULO" white 20 normal, then "VANT" bold 18 in the label's text colour: the palette's plain
    // text in the brand look (greyed while the window is disabled), the text on the highlight in
    // the system look, where the bar is the highlight.
    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("appBarBrand"));
    mark->setTextFormat(Qt::RichText);
    brand::follow(mark, [mark] {
        mark->setText(QStringLiteral("<span style=\"color:%1; font-size:20px; font-weight:normal;\">ULO</span>"
                                     "<span style=\"font-size:18px; font-weight:bold;\">VANT</span>")
                          .arg(brand::onTeal.name()));
        // Starts from the application's palette, not the label's own, so that a colour set here
        // for the system look does not linger when the callback runs for another look.
        QPalette markPalette = QGuiApplication::palette();
        if (brand::look() == brand::Look::System) {
            // Each group takes its own highlighted text colour, so the disabled state keeps the
            // shade the palette gives it.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                markPalette.setColor(group, QPalette::WindowText, markPalette.color(group, QPalette::HighlightedText));
        }
        mark->setPalette(markPalette);
    });
    mark->setAccessibleName(QStringLiteral("ULOVANT"));

    auto *layout = new QHBoxLayout(this);
    // The margins of 4 above and below the 48-pixel button add up to the bar's height of 56.
    layout->setContentsMargins(4, 4, 16, 4);
    layout->setSpacing(16);
    layout->addWidget(_menuButton);
    layout->addWidget(title);
    // The stretch takes the spare width, which holds the title beside the button and the mark at
    // the right edge.
    layout->addStretch(1);
    layout->addWidget(mark);
}

QSize AppBarPersonalizado::sizeHint() const
{
    // The width comes from the layout's contents; the height is the constant, whatever the
    // children ask for.
    return QSize(QWidget::sizeHint().width(), barHeight);
}

QSize AppBarPersonalizado::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), barHeight);
}

void AppBarPersonalizado::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is read at each paint, so nothing about the background is stored in the widget.
    painter.fillRect(rect(), brand::teal);
}
