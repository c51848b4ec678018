#pragma once

#include "models/ParkingSpaceModel.h"
#include "widgets/editar_vaga_controls.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QPushButton;

// The dialog "Editar Vaga": type, floor and occupancy of one space. It lies over the whole
// top-level window, whatever stack the screen that opened it is on, dims it and takes all input;
// a click outside its panel, or Esc, closes it like "Cancelar". "Salvar" emits edited with a new
// record: the clicked one with the working values of the controls, even when nothing changed.
// While it is open the rest of the window is disabled, so that nothing behind it can be pressed,
// not even through a screen reader's actions. The dialog deletes itself once closed.
class EditarVagaDialog : public QWidget {
    Q_OBJECT

public:
    // The dialog belongs to the top-level window of `anyWidgetOfTheWindow`.
    EditarVagaDialog(QWidget *anyWidgetOfTheWindow, const ParkingSpaceModel &space);

    // Shows the dialog over the window and puts the keyboard focus into it; returns at once.
    void open();

    static constexpr int panelWidth = 320;

signals:
    // "Salvar" was pressed; emitted once at most, as the dialog closes.
    void edited(const ParkingSpaceModel &space);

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

    // The clicked record with the working values: each control changes only its own field.
    ParkingSpaceModel::Fields _working;
    QList<EditarVagaControl> _controls;
    // The controls' focus widgets, then "Cancelar" and "Salvar".
    QList<QWidget *> _tabChain;

    QFrame *_panel;
    QPointer<QWidget> _focusBefore;
    QList<QPointer<QWidget>> _disabledBehind;
    bool _closed = false;
};
