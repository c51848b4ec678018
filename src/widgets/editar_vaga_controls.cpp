#include "widgets/editar_vaga_controls.h"

#include "models/floor_text.h"
#include "widgets/drop_down.h"
#include "widgets/space_type_style.h"
#include "widgets/text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <array>

using namespace Qt::StringLiterals;

namespace {

using Fields = ParkingSpaceModel::Fields;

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

// The type: one entry per known type; a type that is none of them chooses no entry and shows the
// hint "Andar".
EditarVagaControl typeControl(Fields &working, const std::function<void()> &changed, QWidget *parent)
{
    auto *field = new DropDown(parent);
    field->setObjectName(u"typeField"_s);
    field->setAccessibleName(u"Tipo da vaga"_s);
    field->setPlaceholderText(u"Andar"_s);
    for (const SpaceTypeLegendEntry &entry : spaceTypeLegend())
        field->addItem(swatch(entry.color), entry.type);
    QObject::connect(field, &QComboBox::activated, field, [field, &working, changed](int index) {
        working.type = field->itemText(index);
        changed();
    });
    return {field, field, [field](const Fields &shown) {
                field->setCurrentIndex(field->findText(shown.type, Qt::MatchExactly | Qt::MatchCaseSensitive));
            }};
}

// The floor, typed: any text is kept as typed, and one that is no integer counts as 0.
EditarVagaControl floorControl(Fields &working, const std::function<void()> &changed, QWidget *parent)
{
    QLineEdit *field = newTextField(u"floorField"_s, parent);
    field->setAccessibleName(u"Andar"_s);
    field->setPlaceholderText(u"Andar"_s);
    field->setText(QString::number(working.floor));
    QObject::connect(field, &QLineEdit::textChanged, field, [&working, changed](const QString &text) {
        working.floor = readFloorText(text);
        changed();
    });
    return {field, field, {}};
}

// "Ocupada": a check-box row.
EditarVagaControl occupiedControl(Fields &working, const std::function<void()> &changed, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(u"occupiedBox"_s);
    auto *row = new CheckBoxRow(box, u"Ocupada"_s, parent);
    row->setObjectName(u"occupiedRow"_s);
    // Toggled, not clicked: a screen reader's toggle action changes the box without a click.
    QObject::connect(box, &QCheckBox::toggled, box, [&working, changed](bool checked) {
        working.isOccupied = checked;
        changed();
    });
    return {row, box, [box](const Fields &shown) { box->setChecked(shown.isOccupied); }};
}

constexpr std::array<EditarVagaControlMaker, 3> controls{typeControl, floorControl, occupiedControl};

} // namespace

std::span<const EditarVagaControlMaker> editarVagaControls()
{
    return controls;
}
