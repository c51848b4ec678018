/*
 * Covers a screen with a dimming layer and slides a panel of entries in from the left. _open holds
 * what was last asked for, while _openness, from 0 to 1, says how far the panel has come; open and
 * close set the first and start _slide, whose ticks drive the second. An event filter on the
 * screen keeps the cover at its size, and Tab is held among the entries. A clicked entry is only
 * reported by its index: the menu does not close itself for it.
 */
#include "widgets/side_menu.h"

#include "widgets/brand.h"
#include "widgets/look.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

// The screen must not be null: it is the parent whose size the menu takes and whose resize events
// it filters.
SideMenu::SideMenu(QWidget *screen) : QWidget(screen), _panel(new QWidget(this))
{
    setObjectName(QStringLiteral("sideMenu"));
    // Lets the menu itself hold the focus when it has no entries, so that Escape still reaches
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    _panel->setObjectName(QStringLiteral("sideMenuPanel"));
    _panel->setAccessibleName(title());
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setAutoFillBackground(true);
    // Clicks on the panel's empty part must not count as clicks outside it.
    _panel->setAttribute(Qt::WA_NoMousePropagation);
    brand::follow(_panel, [panel = _panel] {
        panel->setStyleSheet(
            u"#sideMenuPanel { background: %2; }"
            u"#sideMenuHeader { background: %1; }"
            u"#sideMenuHeaderText { color: %3; font-size: 24px; }"
            u"QPushButton { text-align: left; padding: 0 16px; border: none; background: transparent; }"
            u"QPushButton:hover { background: %4; }"
            u"QPushButton:pressed { background: %5; }"
            u"QPushButton:focus { background: %6; }"_s.arg(brand::css(brand::teal), brand::css(brand::surface),
                                                           brand::css(brand::onTeal), brand::css(brand::rowHover),
                                                           brand::css(brand::rowPressed), brand::css(brand::rowFocus)));
    });

    auto *header = new QWidget(_panel);
    header->setObjectName(QStringLiteral("sideMenuHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(160);
    auto *headerText = new QLabel(title(), header);
    headerText->setObjectName(QStringLiteral("sideMenuHeaderText"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 8);
    headerLayout->addWidget(headerText, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    _entryLayout = new QVBoxLayout;
    _entryLayout->setContentsMargins(0, 8, 0, 8);
    _entryLayout->setSpacing(0);
    panelLayout->addLayout(_entryLayout);
    panelLayout->addStretch(1);

    _slide.setDuration(slideMs);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpenness(value.toReal()); });
    connect(&_slide, &QVariantAnimation::finished, this, [this] {
        // The signal follows opening slides too, so only one that ends with the menu closed hides
        // it.
        if (!_open)
            hide();
    });

    screen->installEventFilter(this);
    hide();
}

QString SideMenu::title()
{
    return QStringLiteral("Outras Páginas");
}

void SideMenu::addEntry(const QString &label)
{
    auto *entry = new QPushButton(label, _panel);
    // Object names count from 1 but entryClicked counts from 0: the first entry is sideMenuEntry1
    // and reports index 0.
    entry->setObjectName(QStringLiteral("sideMenuEntry%1").arg(_entries.size() + 1));
    entry->setAccessibleName(label);
    entry->setFlat(true);
    entry->setMinimumHeight(48);
    entry->setCursor(Qt::PointingHandCursor);
    const int index = int(_entries.size());
    connect(entry, &QPushButton::clicked, this, [this, index] { emit entryClicked(index); });
    _entries.append(entry);
    _entryLayout->addWidget(entry);
}

void SideMenu::setOpenness(qreal openness)
{
    _openness = openness;
    // At 0 the panel lies just off the left edge, at 1 flush with it. Were panelWidth 300, an
    // openness of 0.25 would put it at -225. The update repaints the dimming, which follows the
    // same value.
    _panel->move(qRound((openness - 1) * panelWidth), 0);
    update();
}

void SideMenu::open()
{
    // Opening an open menu raises it and moves the focus to its first entry again, but openChanged
    // is not repeated.
    const bool wasOpen = std::exchange(_open, true);
    _cover();
    // Comes before the focus is set, because a hidden widget cannot take it.
    show();
    raise();
    if (_entries.isEmpty())
        setFocus(Qt::PopupFocusReason);
    else
        _entries.first()->setFocus(Qt::PopupFocusReason);
    _animateTo(1);
    if (!wasOpen)
        emit openChanged(true);
}

void SideMenu::close()
{
    if (!_open)
        return;
    // Cleared before the slide starts, because the finished handler reads it to decide on hiding.
    _open = false;
    _animateTo(0);
    emit openChanged(false);
}

void SideMenu::_animateTo(qreal target)
{
    _slide.stop();
    // Starts from where the panel is now, so a menu closed halfway through opening turns back
    // without a jump.
    _slide.setStartValue(_openness);
    _slide.setEndValue(target);
    _slide.start();
}

void SideMenu::_cover()
{
    setGeometry(parentWidget()->rect());
    // Uses the current openness, so a resize during a slide leaves the panel at its place in the
    // movement.
    _panel->setGeometry(qRound((_openness - 1) * panelWidth), 0, panelWidth, height());
}

bool SideMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _cover();
    return QWidget::eventFilter(watched, event);
}

void SideMenu::mousePressEvent(QMouseEvent *event)
{
    // The panel takes its own clicks; what reaches this widget fell on the dimmed screen.
    close();
    // Keeps the press that closes the menu from going on to the screen beneath.
    event->accept();
}

void SideMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SideMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor dim = brand::scrim;
    // Scales the scrim's own alpha, so the dimming fades with the slide: an alpha of 128 is 64
    // halfway.
    dim.setAlpha(qRound(dim.alpha() * _openness));
    painter.fillRect(rect(), dim);
}

// QWidget hands Tab from a child up to its parent, so presses on the entries arrive here.
// Returning true even without entries keeps the focus from moving to the covered screen.
bool SideMenu::focusNextPrevChild(bool next)
{
    if (_entries.isEmpty())
        return true;
    const qsizetype count = _entries.size();
    const qsizetype current = _entries.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    // Wraps at both ends: of three entries, Tab on the last gives (2 + 1) % 3 = 0 and Shift+Tab on
    // the first gives (0 + 2) % 3 = 2. Adding count - 1 instead of subtracting 1 avoids a negative
    // remainder. With no entry focused, Tab starts at the first and Shift+Tab at the last.
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    _entries[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
