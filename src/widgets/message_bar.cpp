/*
 * Shows queued messages one at a time: showMessage adds a text to _waiting, and _showNext takes
 * the oldest one, either at once or when the single-shot timer runs out. The running timer is what
 * marks a message as on display. When it runs out with nothing waiting, the bar is emptied and
 * hidden. An event filter on the parent keeps a visible bar along the bottom edge.
 */
#include "widgets/message_bar.h"

#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/message_bar_accessible.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The text as the bar shows it: at most maxShownLength characters, never half of a surrogate pair.
QString shownText(const QString &text)
{
    if (text.size() <= MessageBar::maxShownLength)
        return text;
    // One place is kept for the ellipsis: a text of 5000 characters becomes 3999 plus "…", or 3998
    // plus "…" if the cut would split a surrogate pair.
    qsizetype length = MessageBar::maxShownLength - 1;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

} // namespace

MessageBar::MessageBar(QWidget *parent) : QFrame(parent), _label(new QLabel(this))
{
    installMessageBarAccessibility();
    setObjectName(QStringLiteral("messageBar"));
    _label->setObjectName(QStringLiteral("messageBarText"));
    _label->setWordWrap(true);
    _label->setTextFormat(Qt::PlainText);
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    brand::follow(this, [this] {
        setStyleSheet(QStringLiteral("#messageBar { background: %1; }"
                                     "#messageBarText { color: %2; font-size: 14px; }")
                          .arg(brand::css(brand::messageBarBackground), brand::css(brand::messageBarText)));
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 14);
    layout->addWidget(_label);

    _timer.setSingleShot(true);
    _timer.setInterval(displayMs);
    connect(&_timer, &QTimer::timeout, this, &MessageBar::_showNext);
    hide();
    if (parent)
        parent->installEventFilter(this);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bar needs no placing here, since _showNext places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        _place();
    return QFrame::eventFilter(watched, event);
}

void MessageBar::_place()
{
    const QWidget *frame = parentWidget();
    if (!frame)
        return;
    const int width = frame->width();
    // The label wraps its words, so the height depends on both the width and the text; _showNext
    // must set the text before it calls _place.
    const int height = layout()->totalHeightForWidth(width);
    setGeometry(0, frame->height() - height, width, height);
    raise();
}

void MessageBar::showMessage(const QString &text)
{
    _waiting.enqueue(text);
    if (!_timer.isActive())
        _showNext();
}

QString MessageBar::currentText() const
{
    return isHidden() ? QString() : _label->text();
}

void MessageBar::_showNext()
{
    if (_waiting.isEmpty()) {
        _label->clear();
        hide();
        return;
    }
    const QString text = shownText(_waiting.dequeue());
    _label->setText(text);
    _place();
    show();
    // Started before the announcement and the signal, so that a slot calling showMessage finds the
    // timer active and its text waits its turn.
    _timer.start();
    announceMessage(this, text);
    emit shown(text);
}
