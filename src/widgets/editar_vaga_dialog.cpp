/*
 * Edits one parking space in a child widget laid over the whole top-level window. The controls
 * write into the shared _working record and then call _redraw(), which shows that record in them
 * again. After construction, open() places the dialog, takes the focus and disables the widgets
 * behind; _close() undoes this once, whether a button, Esc or a press outside the panel led to it.
 * Saving copies the record before closing and emits it afterwards.
 */
#include "widgets/editar_vaga_dialog.h"

#include "widgets/brand.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

EditarVagaDialog::EditarVagaDialog(QWidget *anyWidgetOfTheWindow, const ParkingSpaceModel &space)
    : QWidget(anyWidgetOfTheWindow->window())
    , _working(space.fields())
    , _panel(new QFrame(this))
{
    setObjectName(u"editarVagaDialog"_s);
    setAccessibleName(u"Editar Vaga"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    _panel->setObjectName(u"editarVagaPanel"_s);
    // A child widget paints no background by default; without this the dimming layer would show
    // through the panel.
    _panel->setAutoFillBackground(true);
    _panel->setFrameShape(QFrame::NoFrame);
    _panel->setFixedWidth(panelWidth);

    auto *title = new QLabel(u"Editar Vaga"_s, _panel);
    title->setObjectName(u"editarVagaTitle"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    title->setFont(titleFont);

    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    for (const EditarVagaControlMaker make : editarVagaControls()) {
        // The control keeps a reference to _working, so the record must stay a member that lives
        // as long as the controls.
        _controls.append(make(
            _working, [this] { _redraw(); }, _panel));
        column->addWidget(_controls.last().row);
        _tabChain.append(_controls.last().focus);
    }

    auto *cancelarButton = new QPushButton(u"Cancelar"_s, _panel);
    auto *salvarButton = new QPushButton(u"Salvar"_s, _panel);
    cancelarButton->setObjectName(u"cancelarButton"_s);
    salvarButton->setObjectName(u"salvarButton"_s);
    connect(cancelarButton, &QPushButton::clicked, this, &EditarVagaDialog::_cancelar);
    connect(salvarButton, &QPushButton::clicked, this, &EditarVagaDialog::_salvar);
    _tabChain << cancelarButton << salvarButton;

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelarButton);
    buttons->addWidget(salvarButton);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    for (qsizetype i = 1; i < _tabChain.size(); ++i)
        setTabOrder(_tabChain[i - 1], _tabChain[i]);

    // No layout manages the dialog, so it watches the window's resize events to keep covering it.
    parentWidget()->installEventFilter(this);
    _redraw();
}

void EditarVagaDialog::open()
{
    _focusBefore = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    _panel->adjustSize();
    _panel->move((width() - _panel->width()) / 2, (height() - _panel->height()) / 2);
    // The focus moves in before the widgets behind are disabled; otherwise Qt would itself move it
    // away from a focused widget being disabled.
    _tabChain.first()->setFocus(Qt::OtherFocusReason);
    for (QWidget *behind : parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only widgets enabled until now are remembered, so closing does not enable one that was
        // already disabled. Direct children are enough, as disabling a widget disables its
        // descendants.
        if (behind != this && behind->isEnabled()) {
            behind->setEnabled(false);
            _disabledBehind.append(behind);
        }
    }
}

void EditarVagaDialog::_redraw()
{
    // This runs inside the controls' own change callbacks, so showing a value must not report a
    // change again. It ends because setChecked() emits toggled only for a real change and
    // setCurrentIndex() does not emit activated.
    for (const EditarVagaControl &control : std::as_const(_controls)) {
        if (control.show)
            control.show(_working);
    }
}

void EditarVagaDialog::_cancelar()
{
    _close();
}

void EditarVagaDialog::_salvar()
{
    if (_closed)
        return;
    // Receivers of edited find the window enabled again and the focus restored, because the signal
    // follows _close(). The dialog still exists then: deletion on close is deferred to the event
    // loop.
    const ParkingSpaceModel space(_working);
    _close();
    emit edited(space);
}

void EditarVagaDialog::_close()
{
    if (std::exchange(_closed, true))
        return;
    parentWidget()->removeEventFilter(this);
    for (const QPointer<QWidget> &behind : std::as_const(_disabledBehind)) {
        if (behind)
            behind->setEnabled(true);
    }
    // The widgets behind must be enabled first, since a disabled widget cannot take the focus. The
    // pointer is null if the widget was deleted meanwhile.
    if (_focusBefore)
        _focusBefore->setFocus(Qt::OtherFocusReason);
    close();
}

void EditarVagaDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), brand::scrim);
    const QColor outline = brand::dialogOutline;
    if (outline.alpha() > 0) {
        painter.setPen(QPen(outline, 2));
        // A 2 pixel pen is centred on its line, so moving the rectangle out by 1 puts the whole
        // outline just outside the panel.
        painter.drawRect(QRectF(_panel->geometry()).adjusted(-1, -1, 1, 1));
    }
}

void EditarVagaDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel's empty parts reach here too; only one outside it closes the dialog.
    if (!_panel->geometry().contains(event->position().toPoint()))
        _cancelar();
    event->accept();
}

void EditarVagaDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _cancelar();
        return;
    }
    // Nothing typed here may reach the screen behind.
    event->accept();
}

void EditarVagaDialog::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool EditarVagaDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        _panel->move((width() - _panel->width()) / 2, (height() - _panel->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

bool EditarVagaDialog::focusNextPrevChild(bool next)
{
    // Tab and Backtab go round the dialog's controls and never into the window behind.
    const qsizetype current = _tabChain.indexOf(QApplication::focusWidget());
    const qsizetype count = _tabChain.size();
    // Adding count - 1 steps back without going negative: with five widgets, Backtab from 0 gives
    // (0 + 4) % 5 = 4, and Tab from 4 gives 0. Focus outside the chain starts at the first
    // control.
    const qsizetype target = current < 0 ? 0 : (current + (next ? 1 : count - 1)) % count;
    _tabChain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
