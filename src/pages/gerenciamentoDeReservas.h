#pragma once

#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "widgets/admin_screen.h"
#include "widgets/unsaved_work.h"

#include <QColor>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class DropDown;
class ListaDeVagas;
class QPushButton;
class Spinner;
class StorageService;

// The working screen: choose a location, see its spaces in the grid, edit them and send the edits.
// Every backend operation uses a ReservaRepository of its own. Loads fail silently and leave the
// progress indicator; a save walks the pending edits one update after the other and reports its
// outcome in the message bar. Edits not yet saved are unsaved work: the window asks before it
// closes over them.
class GerenciamentoDeReserva : public AdminScreen, public UnsavedWork {
    Q_OBJECT

public:
    explicit GerenciamentoDeReserva(QWidget *parent = nullptr);

    // "As alterações de N vaga(s) ainda não foram salvas.", N the spaces with pending edits.
    QString unsavedWork() const override;

private:
    using Vagas = std::vector<ParkingSpaceModel>;
    using PendingEdits = std::vector<ParkingSpaceModel>;

    QCoro::Task<> _loadEstabelecimentos();
    QCoro::Task<> _loadVagas();
    void _onEstabelecimentoEscolhido(int index);
    void _onVagaEditada(const ParkingSpaceModel &space);
    QCoro::Task<> _saveChanges();

    QWidget *_buildPanel();
    QWidget *_buildLegenda();
    QWidget *_buildLegendaItem(const QColor &color, const QString &label);
    // Shows the state: the drop-down's entries and choice, the progress indicator or the grid,
    // legend and button, and the grid's spaces.
    void _redraw();

    std::shared_ptr<StorageService> _storageService;
    std::vector<LocationModel> _estabelecimentos;
    // The chosen location, as its position in _estabelecimentos, which is filled once.
    std::optional<std::size_t> _estabelecimentoSelecionado;
    // The chosen location's spaces in display order, shared with the grid, which shows them and
    // only reads them. An edit replaces its space here and then redraws the grid.
    std::shared_ptr<Vagas> _vagas;
    // Shared with the saves that walk it: a save goes over the sequence it started with, and a
    // successful one puts a new empty sequence in its place when that sequence is still the
    // pending one, so that no edit made after the save began is dropped unsent.
    std::shared_ptr<PendingEdits> _vagasEditadas;
    bool _isLoading = true;
    // Loads of spaces are numbered by the arrival of their answers; the spaces shown are those of
    // the answer numbered _shownAnswer. Reading and sorting run off the UI thread, so a load whose
    // answer came first can end last: it is then dropped, and the last answer to arrive decides.
    quint64 _answersArrived = 0;
    quint64 _shownAnswer = 0;

    DropDown *_locationField = nullptr;
    Spinner *_loadingIndicator = nullptr;
    ListaDeVagas *_lista = nullptr;
    QWidget *_legenda = nullptr;
    QPushButton *_salvarButton = nullptr;
    bool _shownLoading = true;
    std::size_t _shownLocationCount = 0;
};
