#include "repositories/gerenciamentoDeReservasRepository.h"

#include "common/off_thread.h"
#include "models/location_list_pieces.h"
#include "models/space_types.h"
#include "models/strict_json.h"
#include "platform/memory_tuning.h"
#include "repositories/arriving_body.h"
#include "repositories/backend_answer.h"
#include "repositories/backend_call.h"
#include "repositories/body_charset.h"
#include "repositories/token_source.h"

#include <nlohmann/json.hpp>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const BackendEndpoint locationListEndpoint{"POST", 200, u"Erro ao obter localizações da API: "_s,
                                           u"Erro desconhecido"_s, maxLocationListBytes};
// An accepted update is its 201 alone: a body after it, however long or broken, cannot fail it.
const BackendEndpoint updateEndpoint{.method = "PATCH",
                                     .successStatus = 201,
                                     .errorPrefix = u"Erro ao salvar alterações: "_s,
                                     .fallbackText = u"Erro desconhecido"_s,
                                     .successBodyRead = false,
                                     .lostAnswerNote = u": a alteração pode ou não ter sido aplicada"_s};

QByteArray locationListBody()
{
    nlohmann::ordered_json body;
    body["locationIds"] = nlohmann::ordered_json::array();
    body["includeParkingSpaces"] = true;
    return compactJsonBody(body);
}

QByteArray updateBody(const ParkingSpaceModel &space, int typeCode)
{
    nlohmann::ordered_json body;
    body["floor"] = space.floor();
    body["parkingSpaceName"] = space.name().toStdString();
    body["parkingSpaceType"] = typeCode;
    body["isOccupied"] = space.isOccupied();
    return compactJsonBody(body);
}

// Every awaited task and off-thread work is named first: see scripts/check-coroutines.
QCoro::Task<std::vector<LocationModel>> fetchLocations(QUrl url, QString token, std::function<void()> onAnswer,
                                                       ReservaRepository::ReadListWork whenRead)
{
    auto ahead = std::make_shared<LocationListAhead>();
    QCoro::Task<BackendAnswer> sending
        = callEndpoint(locationListEndpoint, std::move(url), locationListBody(), std::move(token), ahead->body());
    BackendAnswer answer = co_await std::move(sending);
    if (onAnswer)
        onAnswer();
    auto read = [answer = std::move(answer), ahead = std::move(ahead), whenRead = std::move(whenRead)]() mutable {
        std::vector<LocationModel> locations = readLocationList(std::move(answer), ahead.get());
        if (whenRead)
            whenRead(locations);
        return locations;
    };
    QCoro::Task<std::vector<LocationModel>> reading = runOffThread(std::move(read));
    co_return co_await std::move(reading);
}

QCoro::Task<> sendUpdate(QUrl url, ParkingSpaceModel space, int typeCode, QString token)
{
    QCoro::Task<BackendAnswer> sending
        = callEndpoint(updateEndpoint, std::move(url), updateBody(space, typeCode), std::move(token));
    co_await std::move(sending);
}

} // namespace

ReservaRepository::ReservaRepository(QString baseUrl, std::shared_ptr<TokenSource> storageService)
    : _storageService(std::move(storageService))
    , _baseUrl(std::move(baseUrl))
{
}

QCoro::Task<std::vector<LocationModel>> ReservaRepository::getLocations(std::function<void()> onAnswer,
                                                                        ReadListWork whenRead) const
{
    // Everything the call needs is taken before its first wait.
    const QUrl url = joinUrl(_baseUrl, u"/Location/list"_s);
    const std::shared_ptr<TokenSource> storage = _storageService;
    QCoro::Task<QString> reading = requireToken(*storage);
    QString token = co_await std::move(reading);
    QCoro::Task<std::vector<LocationModel>> call
        = wrapCommunicationFailures(fetchLocations(url, std::move(token), std::move(onAnswer), std::move(whenRead)));
    co_return co_await std::move(call);
}

QCoro::Task<> ReservaRepository::salvarAlteracoes(ParkingSpaceModel space) const
{
    // The id is data from the backend: encoded as a query value, so an "&" or "=" in it cannot
    // change what the query says. Letters, digits, "-", "_", "." and "~" stay as they are.
    const QUrl url
        = joinUrl(_baseUrl, u"/ParkingSpace?id="_s + QString::fromLatin1(QUrl::toPercentEncoding(space.id())));
    const int typeCode = _getParkingSpaceType(space.type());
    const std::shared_ptr<TokenSource> storage = _storageService;
    QCoro::Task<QString> reading = requireToken(*storage);
    QString token = co_await std::move(reading);
    QCoro::Task<> call = wrapCommunicationFailures(sendUpdate(url, std::move(space), typeCode, std::move(token)));
    co_await std::move(call);
}

int ReservaRepository::_getParkingSpaceType(const QString &type)
{
    const QByteArray name = type.toUtf8();
    const SpaceTypeEntry *known = findSpaceType(std::string_view(name.constData(), std::size_t(name.size())));
    return (known ? *known : spaceTypeEntry(unknownSpaceTypeSentAs)).updateCode;
}

LocationListAhead::LocationListAhead()
    : _read(std::make_shared<std::optional<std::vector<LocationModel>>>())
    // A list whose index the parser keeps from one reading to the next gains nothing from pieces.
    , _body(std::make_shared<ArrivingBody>(
          qint64(strict_json::keptParserCapacity),
          [read = _read](std::string_view text, const ArrivingText &arriving, const std::function<void()> &giveBack) {
              *read = readLocationListInPieces(text, locationListPieceBytes, &arriving, SpaceOrder::Display, giveBack);
          }))
{
}

std::optional<std::vector<LocationModel>> LocationListAhead::take(const BackendAnswer &answer)
{
    // A body declared UTF-8 is its text as it came once read whole in pieces, each of which was read
    // as UTF-8; the reading may have given its bytes back by then. Any other is looked at first: its
    // reading keeps it.
    if (charsetOfContentType(answer.contentType) != BodyCharset::Utf8 && !bodyIsItsText(answer))
        return std::nullopt;
    if (!_body->readWhole(answer.body))
        return std::nullopt;
    return std::move(*_read);
}

std::vector<LocationModel> readLocationList(BackendAnswer answer, LocationListAhead *ahead)
{
    // Read while it arrived, when the body is where it arrived and is its text as it came.
    if (ahead && answer.bodyOwner) {
        std::optional<std::vector<LocationModel>> readAhead = ahead->take(answer);
        if (readAhead)
            return std::move(*readAhead);
    }
    std::string decoded;
    const simdjson::padded_string_view text = paddedBodyText(answer, decoded);
    // Nothing reads the text again once its records are read, unless another holder of the body
    // still needs it.
    const bool readOnce = text.data() == decoded.data() || answer.body.isDetached();
    // A list whose index the parser keeps from one reading to the next gains nothing from pieces.
    if (text.size() > strict_json::keptParserCapacity) {
        const auto giveBack = [&text, readOnce] {
            if (readOnce)
                releasePages(const_cast<char *>(text.data()), text.size());
        };
        std::optional<std::vector<LocationModel>> read
            = readLocationListInPieces(text, locationListPieceBytes, nullptr, SpaceOrder::Display, giveBack);
        if (read)
            return std::move(*read);
    }
    if (text.data() == decoded.data()) {
        // Only the decoded copy is read from here on.
        answer.body = QByteArray();
        answer.bodyOwner.reset();
    }
    // What the reader has left behind is let go as it goes.
    std::optional<strict_json::ReadOnceText> readOnceText;
    if (readOnce)
        readOnceText.emplace(std::string_view(text.data(), text.size()));
    std::vector<LocationModel> locations;
    strict_json::readObjectArray(text, "lista de localizações", [&locations](JsonObject &object) {
        locations.push_back(LocationModel::fromJson(object));
    });
    return locations;
}
