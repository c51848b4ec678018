#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class DropDown;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

// The dialog "Editar Vaga": type, floor and occupancy of one space. It lies over the whole
// top-level window, whatever stack the screen that opened it is on, dims it and takes all input;
// a click outside its panel, or Esc, closes it like "Cancelar". "Salvar" hands a new record with
// the clicked space's id and name and the working values to onSalvar, even when nothing changed.
// While it is open the rest of the window is disabled, so that nothing behind it can be pressed,
// not even through a screen reader's actions. The dialog deletes itself once closed.
class EditarVagaDialog : public QWidget {
    Q_OBJECT

public:
    using OnSalvar = std::function<void(const ParkingSpaceModel &)>;

    // The dialog belongs to the top-level window of `anyWidgetOfTheWindow`.
    EditarVagaDialog(QWidget *anyWidgetOfTheWindow, ParkingSpaceModel space, OnSalvar onSalvar);

    // Shows the dialog over the window and puts the keyboard focus into it; returns at once.
    void open();

    static constexpr int panelWidth = 320;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _cancelar();
    void _salvar();
    void _close();
    // Shows the working values in the controls; the floor field keeps the text as typed.
    void _redraw();

    const ParkingSpaceModel _space;
    OnSalvar _onSalvar;
    QString _type;
    qint64 _floor;
    bool _occupied;

    QFrame *_panel;
    DropDown *_typeField;
    QLineEdit *_floorField;
    QWidget *_occupiedRow;
    QCheckBox *_occupiedBox;
    QPushButton *_cancelarButton;
    QPushButton *_salvarButton;
    QPointer<QWidget> _focusBefore;
    QList<QPointer<QWidget>> _disabledBehind;
    bool _closed = false;
};
