#include "pages/gerenciamentoDeReservas.h"

#include "common/app_exception.h"
#include "common/release_off_thread.h"
#include "models/parking_space_order.h"
#include "pages/side_menu_entries.h"
#include "services/backend_clients.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/drop_down.h"
#include "widgets/outcome_presenter.h"
#include "widgets/page_scroll.h"
#include "widgets/space_type_style.h"
#include "widgets/spinner.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int panelSize = 500;
constexpr int panelBorder = 2;
constexpr int panelPadding = 16;
constexpr int legendDotSize = 16;
constexpr int legendDotGap = 8;

// One filled circle of a legend entry.
class LegendDot : public QWidget {
public:
    LegendDot(const QColor &color, QWidget *parent) : QWidget(parent), _color(color)
    {
        setFixedSize(legendDotSize, legendDotSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(rect());
        const QColor outline = brand::spaceTypeOutline;
        if (outline.alpha() > 0) {
            painter.setPen(QPen(outline, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor _color;
};

// Sorts the spaces of every location of a fresh list that the reading has not put in display order
// already; run off the UI thread, where it was read.
void sortLocations(std::vector<LocationModel> &locations)
{
    for (LocationModel &location : locations) {
        if (!location.spacesInDisplayOrder())
            sortParkingSpaces(location.parkingSpaces());
    }
}

} // namespace

GerenciamentoDeReserva::GerenciamentoDeReserva(QWidget *parent)
    : AdminScreen(u"Gerenciamento de reservas"_s, sideMenuEntries(AdminPage::Reservas), parent)
    , _storageService(getIt().get<StorageService>())
    , _vagas(std::make_shared<Vagas>())
    , _vagasEditadas(std::make_shared<PendingEdits>())
{
    setObjectName(u"gerenciamentoDeReserva"_s);

    setBody(newCentredPanelPage(_buildPanel()));
    _redraw();

    _loadEstabelecimentos();
}

QWidget *GerenciamentoDeReserva::_buildPanel()
{
    auto *panel = new QFrame;
    panel->setObjectName(u"reservasPanel"_s);
    panel->setFixedSize(panelSize, panelSize);
    brand::follow(panel, [panel] {
        panel->setStyleSheet(u"#reservasPanel { border: %1px solid %2; background: %3; }"_s.arg(panelBorder)
                                 .arg(brand::css(brand::teal), brand::css(brand::surface)));
    });

    _locationField = new DropDown(panel);
    _locationField->setObjectName(u"locationField"_s);
    _locationField->setAccessibleName(u"Localização"_s);
    _locationField->setPlaceholderText(u"Selecionar localização"_s);
    _locationField->setMinimumHeight(36);
    // Also a choice of the entry already chosen loads it again.
    connect(_locationField, &QComboBox::activated, this, &GerenciamentoDeReserva::_onEstabelecimentoEscolhido);

    _loadingIndicator = new Spinner(brand::teal, 36, panel);
    _loadingIndicator->setObjectName(u"loadingIndicator"_s);
    _loadingIndicator->setAccessibleName(u"Carregando"_s);

    _lista = new ListaDeVagas(_vagas, panel);
    connect(_lista, &ListaDeVagas::vagaEditada, this, &GerenciamentoDeReserva::_onVagaEditada);

    _legenda = _buildLegenda();
    _legenda->setParent(panel);

    _salvarButton = new QPushButton(u"Salvar Alterações"_s, panel);
    _salvarButton->setObjectName(u"salvarAlteracoesButton"_s);
    _salvarButton->setCursor(Qt::PointingHandCursor);
    _salvarButton->setMinimumHeight(40);
    brand::follow(_salvarButton, [button = _salvarButton] {
        button->setStyleSheet(
            brand::filledButtonStyle({.cornerRadius = 6, .fontPixelSize = 14, .horizontalPadding = 24}));
    });
    connect(_salvarButton, &QPushButton::clicked, this, &GerenciamentoDeReserva::_saveChanges);

    auto *column = new QVBoxLayout(panel);
    const int inset = panelBorder + panelPadding;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(12);
    column->addWidget(_locationField);
    column->addWidget(_loadingIndicator, 0, Qt::AlignHCenter);
    column->addWidget(_lista, 1);
    column->addWidget(_legenda);
    column->addWidget(_salvarButton, 0, Qt::AlignHCenter);
    // While loading, the indicator stands under the drop-down and nothing fills the rest.
    column->addStretch(0);
    return panel;
}

QWidget *GerenciamentoDeReserva::_buildLegenda()
{
    auto *row = new QWidget;
    row->setObjectName(u"legenda"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addStretch(1);
    for (const SpaceTypeLegendEntry &entry : spaceTypeLegend())
        layout->addWidget(_buildLegendaItem(entry.color, entry.label));
    layout->addStretch(1);
    return row;
}

QWidget *GerenciamentoDeReserva::_buildLegendaItem(const QColor &color, const QString &label)
{
    auto *item = new QWidget;
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(legendDotGap);
    layout->addWidget(new LegendDot(color, item));
    auto *text = new QLabel(label, item);
    text->setObjectName(u"legendaLabel"_s);
    layout->addWidget(text);
    return item;
}

void GerenciamentoDeReserva::_redraw()
{
    if (_shownLocationCount != _estabelecimentos.size()) {
        _shownLocationCount = _estabelecimentos.size();
        _locationField->clear();
        for (const LocationModel &location : _estabelecimentos)
            _locationField->addItem(location.name());
    }
    _locationField->setCurrentIndex(_estabelecimentoSelecionado ? int(*_estabelecimentoSelecionado) : -1);
    // With no entries there is nothing to open.
    _locationField->setEnabled(!_estabelecimentos.empty());

    _loadingIndicator->setVisible(_isLoading);
    _lista->setVisible(!_isLoading);
    _legenda->setVisible(!_isLoading);
    _salvarButton->setVisible(!_isLoading);
    // The grid comes back from behind the progress indicator at its top.
    if (_shownLoading && !_isLoading)
        _lista->verticalScrollBar()->setValue(0);
    _shownLoading = _isLoading;

    _lista->redraw(_vagas);
}

QCoro::Task<> GerenciamentoDeReserva::_loadEstabelecimentos()
{
    QPointer<GerenciamentoDeReserva> self(this);
    try {
        const ReservaRepository repository = newReservaRepository(_storageService);
        QCoro::Task<std::vector<LocationModel>> call = repository.getLocations();
        std::vector<LocationModel> locations = co_await std::move(call);
        if (!self)
            co_return;
        // The drop-down needs names only; the spaces shown come from the fresh list of each load.
        std::vector<std::vector<ParkingSpaceModel>> unused;
        for (LocationModel &location : locations)
            unused.push_back(std::exchange(location.parkingSpaces(), {}));
        releaseOffThread(std::move(unused));

        _estabelecimentos = std::move(locations);
        _isLoading = false;
        _redraw();
    } catch (...) {
        // A failed load shows nothing: the progress indicator stays.
    }
}

void GerenciamentoDeReserva::_onEstabelecimentoEscolhido(int index)
{
    if (index < 0 || std::size_t(index) >= _estabelecimentos.size())
        return;
    _estabelecimentoSelecionado = std::size_t(index);
    _redraw();
    _loadVagas();
}

QCoro::Task<> GerenciamentoDeReserva::_loadVagas()
{
    _isLoading = true;
    _redraw();

    QPointer<GerenciamentoDeReserva> self(this);
    try {
        const ReservaRepository repository = newReservaRepository(_storageService);
        quint64 arrival = 0;
        auto onAnswer = [self, &arrival] {
            if (self)
                arrival = ++self->_answersArrived;
        };
        QCoro::Task<std::vector<LocationModel>> call = repository.getLocations(std::move(onAnswer), sortLocations);
        std::vector<LocationModel> fresh = co_await std::move(call);
        if (!self || !_estabelecimentoSelecionado)
            co_return;
        if (arrival < _shownAnswer) {
            releaseOffThread(std::move(fresh));
            co_return;
        }

        // The location chosen now, which may differ from the one chosen when this load began.
        const QString &chosenId = _estabelecimentos[*_estabelecimentoSelecionado].id();
        const auto chosen = std::find_if(fresh.begin(), fresh.end(), [&chosenId](const LocationModel &location) {
            return location.id() == chosenId;
        });
        if (chosen == fresh.end()) {
            releaseOffThread(std::move(fresh));
            co_return;
        }
        std::shared_ptr<Vagas> former
            = std::exchange(_vagas, std::make_shared<Vagas>(std::move(chosen->parkingSpaces())));
        releaseOffThread(std::move(fresh));
        _shownAnswer = arrival;
        _isLoading = false;
        _redraw();
        // Only now has the grid let go of the former spaces.
        releaseOffThread(std::move(former));
    } catch (...) {
        // A failed load shows nothing: the progress indicator stays, the former spaces behind it.
    }
}

void GerenciamentoDeReserva::_onVagaEditada(const ParkingSpaceModel &space)
{
    const auto same = std::find_if(_vagas->begin(), _vagas->end(),
                                   [&space](const ParkingSpaceModel &vaga) { return vaga.idView() == space.idView(); });
    if (same != _vagas->end())
        *same = space;
    _vagasEditadas->push_back(space);
    _redraw();
}

QString GerenciamentoDeReserva::unsavedWork() const
{
    // A space edited twice is one space with unsaved changes.
    std::set<QString> spaces;
    for (const ParkingSpaceModel &edit : *_vagasEditadas)
        spaces.insert(edit.id());
    if (spaces.empty())
        return {};
    if (spaces.size() == 1)
        return u"As alterações de 1 vaga ainda não foram salvas."_s;
    return u"As alterações de %1 vagas ainda não foram salvas."_s.arg(spaces.size());
}

QCoro::Task<> GerenciamentoDeReserva::_saveChanges()
{
    // The walk keeps what it needs, so it goes on sending when the screen is gone.
    QPointer<GerenciamentoDeReserva> self(this);
    const std::shared_ptr<PendingEdits> pending = _vagasEditadas;
    const std::shared_ptr<StorageService> storage = _storageService;

    std::exception_ptr failure;
    try {
        const std::size_t length = pending->size();
        for (std::size_t i = 0; i < length; ++i) {
            const ReservaRepository repository = newReservaRepository(storage);
            QCoro::Task<> update = repository.salvarAlteracoes((*pending)[i]);
            co_await std::move(update);
            // An edit added while an update was under way ends the walk, also after the last one.
            if (pending->size() != length)
                throw PlatformError(u"As alterações pendentes mudaram durante o envio"_s);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        // The console line is written even when the screen is gone.
        showFailure(self.data(), u"Erro ao salvar alterações: "_s, failure, ConsoleLine::Written);
        co_return;
    }
    if (!self)
        co_return;
    // A walk removes only what it sent. When another walk has ended first and put a new sequence
    // in place, what that one holds was edited after this walk began, so it stays pending.
    if (_vagasEditadas == pending)
        _vagasEditadas = std::make_shared<PendingEdits>();
    _redraw();
    showOutcome(this, u"Alterações salvas com sucesso!"_s);
}
