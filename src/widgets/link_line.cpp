#include "widgets/link_line.h"

#include "widgets/brand.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
constexpr int padding = 4; // around the text, room for the focus frame
} // namespace

LinkLine::LinkLine(const QString &question, const QString &action, QWidget *parent)
    : QAbstractButton(parent)
    , _question(question)
    , _action(action)
{
    setObjectName(QStringLiteral("linkLine"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(question + action);
    QAbstractButton::setText(question + action);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont LinkLine::_boldFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize LinkLine::sizeHint() const
{
    const QFontMetrics metrics(_boldFont());
    return QSize(metrics.horizontalAdvance(text()), metrics.height()) + QSize(2 * padding, 2 * padding);
}

// Two runs of plain text drawn side by side, centred: the same line a rich-text label would lay
// out, without building a document for it.
void LinkLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont bold = _boldFont();
    const QFontMetrics metrics(bold);
    painter.setFont(bold);
    const int questionWidth = metrics.horizontalAdvance(_question);
    const int x = (width() - questionWidth - metrics.horizontalAdvance(_action)) / 2;
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(brand::linkQuestion.color());
    painter.drawText(x, baseline, _question);
    painter.setPen(brand::teal.color());
    painter.drawText(x + questionWidth, baseline, _action);

    if (!hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
