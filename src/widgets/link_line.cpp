#include "widgets/link_line.h"

#include "widgets/brand.h"
#include "widgets/look.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

LinkLine::LinkLine(const QString &question, const QString &action, QWidget *parent)
    : QAbstractButton(parent)
    , _question(question)
    , _action(action)
    , _label(new QLabel(this))
{
    setObjectName(QStringLiteral("linkLine"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(question + action);
    QAbstractButton::setText(question + action);

    _label->setTextFormat(Qt::RichText);
    _label->setAlignment(Qt::AlignCenter);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    brand::follow(_label, [label = _label, question, action] {
        label->setText(
            QStringLiteral("<b><span style=\"color:%1;\">%2</span><span style=\"color:%3;\">%4</span></b>")
                .arg(brand::linkQuestion.name(), question.toHtmlEscaped(), brand::teal.name(), action.toHtmlEscaped()));
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LinkLine::sizeHint() const
{
    return _label->sizeHint() + QSize(8, 8);
}

void LinkLine::resizeEvent(QResizeEvent *)
{
    _label->setGeometry(rect());
}

void LinkLine::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
