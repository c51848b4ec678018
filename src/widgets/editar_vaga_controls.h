#pragma once

#include "models/ParkingSpaceModel.h"

#include <functional>
#include <span>

class QWidget;

// One control of the dialog "Editar Vaga" and the record field it edits. It is made showing the
// field's working value; every change the user makes goes into the working record, and then to
// `changed`, so that the dialog can show its working values again.
struct EditarVagaControl {
    QWidget *row;   // what stands in the dialog's column
    QWidget *focus; // what takes the keyboard focus, in tab order
    // Shows the working value again; empty for a control that keeps its text as typed.
    std::function<void(const ParkingSpaceModel::Fields &working)> show;
};

using EditarVagaControlMaker
    = EditarVagaControl (*)(ParkingSpaceModel::Fields &working, const std::function<void()> &changed, QWidget *parent);

// The dialog's controls, in the order of its column and of its tab order. The dialog builds,
// orders and reads its controls from this list alone: a new field of the record is one entry here.
std::span<const EditarVagaControlMaker> editarVagaControls();
