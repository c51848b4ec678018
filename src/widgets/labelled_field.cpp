#include "widgets/labelled_field.h"

#include "widgets/brand.h"
#include "widgets/text_field.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int labelInset = 12;  // where the label starts along the top edge
constexpr int labelPadding = 4; // gap in the outline on either side of the label
} // namespace

LabelledField::LabelledField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , _label(label)
    , _labelFont(font())
    , _lineEdit(newTextField(QString()))
{
    _labelFont.setPixelSize(12);
    _lineEdit->setFrame(false);
    _lineEdit->setAccessibleName(label);
    _lineEdit->setStyleSheet(QStringLiteral("background: transparent;"));
    _lineEdit->installEventFilter(this);
    setFocusProxy(_lineEdit);

    const int labelHeight = QFontMetrics(_labelFont).height();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(labelInset, labelHeight / 2 + 10, labelInset, 10);
    layout->addWidget(_lineEdit);
}

bool LabelledField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _lineEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void LabelledField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFontMetrics metrics(_labelFont);
    const int top = metrics.height() / 2;
    const qreal penWidth = _lineEdit->hasFocus() ? 2.0 : 1.0;
    const QRectF outline = QRectF(rect()).adjusted(penWidth / 2, top + penWidth / 2, -penWidth / 2, -penWidth / 2);

    // The outline leaves a gap on its top edge for the label.
    const int labelWidth = qMin(metrics.horizontalAdvance(_label), width() - 2 * (labelInset + labelPadding));
    QPainterPath border;
    border.addRoundedRect(outline, 4, 4);
    QPainterPath gap;
    gap.addRect(labelInset - labelPadding, 0, labelWidth + 2 * labelPadding, top + penWidth + 1);
    QPainterPath whole;
    whole.addRect(rect());
    painter.setClipPath(whole.subtracted(gap));
    painter.setPen(QPen(brand::teal.color(), penWidth));
    painter.drawPath(border);
    painter.setClipping(false);

    painter.setFont(_labelFont);
    painter.setPen(_lineEdit->hasFocus() ? brand::focusedLabel : brand::secondaryText);
    // One pixel of slack: the advance is rounded, and eliding at the exact width cuts the last letter.
    const QRect labelRect(labelInset, 0, labelWidth + 1, metrics.height());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(_label, Qt::ElideRight, labelWidth + 1));
}
