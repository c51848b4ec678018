#include "widgets/editar_vaga_dialog.h"

#include "models/floor_text.h"
#include "widgets/drop_down.h"
#include "widgets/space_type_style.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QColor dimming = QColor::fromRgba(0x8A000000);

// A check-box row: the label at the left, the box at the right; a click anywhere on the row
// acts like a click on the box.
class CheckBoxRow : public QWidget {
public:
    CheckBoxRow(QCheckBox *box, const QString &title, QWidget *parent) : QWidget(parent), _box(box)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 8);
        auto *label = new QLabel(title, this);
        label->setObjectName(u"ocupadaLabel"_s);
        layout->addWidget(label);
        layout->addStretch();
        layout->addWidget(box);
        box->setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _box->click();
    }

private:
    QCheckBox *_box;
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    return QIcon(pixmap);
}

} // namespace

EditarVagaDialog::EditarVagaDialog(QWidget *anyWidgetOfTheWindow, ParkingSpaceModel space, OnSalvar onSalvar)
    : QWidget(anyWidgetOfTheWindow->window())
    , _space(std::move(space))
    , _onSalvar(std::move(onSalvar))
    , _type(_space.type())
    , _floor(_space.floor())
    , _occupied(_space.isOccupied())
    , _panel(new QFrame(this))
    , _typeField(new DropDown(_panel))
    , _floorField(newTextField(u"floorField"_s, _panel))
    , _occupiedBox(new QCheckBox(_panel))
    , _cancelarButton(new QPushButton(u"Cancelar"_s, _panel))
    , _salvarButton(new QPushButton(u"Salvar"_s, _panel))
{
    setObjectName(u"editarVagaDialog"_s);
    setAccessibleName(u"Editar Vaga"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    _panel->setObjectName(u"editarVagaPanel"_s);
    _panel->setAutoFillBackground(true);
    _panel->setFrameShape(QFrame::NoFrame);
    _panel->setFixedWidth(panelWidth);

    auto *title = new QLabel(u"Editar Vaga"_s, _panel);
    title->setObjectName(u"editarVagaTitle"_s);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    title->setFont(titleFont);

    _typeField->setObjectName(u"typeField"_s);
    _typeField->setAccessibleName(u"Tipo da vaga"_s);
    _typeField->setPlaceholderText(u"Andar"_s);
    for (const SpaceTypeLegendEntry &entry : spaceTypeLegend())
        _typeField->addItem(swatch(entry.color), entry.type);
    connect(_typeField, &QComboBox::activated, this, [this](int index) {
        _type = _typeField->itemText(index);
        _redraw();
    });

    _floorField->setAccessibleName(u"Andar"_s);
    _floorField->setPlaceholderText(u"Andar"_s);
    _floorField->setText(QString::number(_floor));
    connect(_floorField, &QLineEdit::textChanged, this, [this](const QString &text) {
        _floor = readFloorText(text);
        _redraw();
    });

    _occupiedBox->setObjectName(u"occupiedBox"_s);
    _occupiedRow = new CheckBoxRow(_occupiedBox, u"Ocupada"_s, _panel);
    _occupiedRow->setObjectName(u"occupiedRow"_s);
    // Toggled, not clicked: a screen reader's toggle action changes the box without a click.
    connect(_occupiedBox, &QCheckBox::toggled, this, [this](bool checked) {
        _occupied = checked;
        _redraw();
    });

    _cancelarButton->setObjectName(u"cancelarButton"_s);
    _salvarButton->setObjectName(u"salvarButton"_s);
    connect(_cancelarButton, &QPushButton::clicked, this, &EditarVagaDialog::_cancelar);
    connect(_salvarButton, &QPushButton::clicked, this, &EditarVagaDialog::_salvar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancelarButton);
    buttons->addWidget(_salvarButton);

    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(_typeField);
    column->addWidget(_floorField);
    column->addWidget(_occupiedRow);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(_typeField, _floorField);
    setTabOrder(_floorField, _occupiedBox);
    setTabOrder(_occupiedBox, _cancelarButton);
    setTabOrder(_cancelarButton, _salvarButton);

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
    _typeField->setFocus(Qt::OtherFocusReason);
    for (QWidget *behind : parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (behind != this && behind->isEnabled()) {
            behind->setEnabled(false);
            _disabledBehind.append(behind);
        }
    }
}

void EditarVagaDialog::_redraw()
{
    _typeField->setCurrentIndex(_typeField->findText(_type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    _occupiedBox->setChecked(_occupied);
}

void EditarVagaDialog::_cancelar()
{
    _close();
}

void EditarVagaDialog::_salvar()
{
    if (_closed)
        return;
    ParkingSpaceModel::Fields fields = _space.fields();
    fields.floor = _floor;
    fields.isOccupied = _occupied;
    fields.type = _type;
    const ParkingSpaceModel edited(std::move(fields));
    _close();
    if (_onSalvar)
        _onSalvar(edited);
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
    if (_focusBefore)
        _focusBefore->setFocus(Qt::OtherFocusReason);
    close();
}

void EditarVagaDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), dimming);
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
    const QList<QWidget *> chain = {_typeField, _floorField, _occupiedBox, _cancelarButton, _salvarButton};
    const qsizetype current = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype target = current < 0 ? 0 : (current + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
