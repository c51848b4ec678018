#pragma once

#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ArrivingBody;
class TokenSource;
struct BackendAnswer;

// The most body bytes a location list may have; a longer one fails the load as a transport
// failure, as soon as it is known. The backend writes about 105 bytes a space, so a list of
// 1,000,000 spaces is about 105 MB; this leaves room for more than twice that.
constexpr qint64 maxLocationListBytes = qint64(256) * 1024 * 1024;

// The backend client of the parking space management: lists the locations with their spaces and
// sends the changed values of one space. It holds no data between calls, and a call keeps what it
// needs, so it may still be under way when the repository is gone. Every call reads the token
// anew; without one it fails with "Usuário não autenticado" and sends nothing. Every other
// failure arrives wrapped: "Erro na comunicação com a API: " + its text form.
class ReservaRepository {
public:
    // baseUrl has no trailing "/"; the endpoint paths begin with one.
    ReservaRepository(QString baseUrl, std::shared_ptr<TokenSource> storageService);

    // POST baseUrl + "/Location/list" with {"locationIds":[],"includeParkingSpaces":true}. Status
    // 200 only: the answer must be an array of location objects, read strictly and in order; one
    // bad location or space fails the whole list. A long list of spaces may come in display order
    // already, as its location tells (spacesInDisplayOrder). The answer is read off the UI thread.
    // An answer beyond maxLocationListBytes fails.
    // onAnswer, when given, is called on the UI thread as soon as a whole answer of status 200 is
    // in, before it is read: the order in which overlapping calls get their answers. whenRead,
    // when given, is called with the list as read, off the UI thread and on the same thread as
    // the reading, before the list is handed back; what it throws fails the call.
    using ReadListWork = std::function<void(std::vector<LocationModel> &)>;
    QCoro::Task<std::vector<LocationModel>> getLocations(std::function<void()> onAnswer = {},
                                                         ReadListWork whenRead = {}) const;

    // PATCH baseUrl + "/ParkingSpace?id=" + the space's id, percent-encoded as a query value, with
    // {"floor","parkingSpaceName","parkingSpaceType","isOccupied"}. Status 201 only.
    QCoro::Task<> salvarAlteracoes(ParkingSpaceModel space) const;

    const QString &baseUrl() const { return _baseUrl; }

private:
    // The code an update sends for a space type: the known type's code (models/space_types.h), and
    // for any other text the code of unknownSpaceTypeSentAs ("Pcd", 2).
    static int _getParkingSpaceType(const QString &type);

    std::shared_ptr<TokenSource> _storageService;
    QString _baseUrl;
};

// A location list read while its answer arrives: given to the call (sendRequest's `ahead`), a long
// list is read in pieces as its bytes come in, and readLocationList takes the records from here.
class LocationListAhead {
public:
    LocationListAhead();

    const std::shared_ptr<ArrivingBody> &body() const { return _body; }
    // Waits for the reading to end. The records it read, when it was of `answer`'s body itself,
    // whole, and that body could be read in pieces; nullopt otherwise.
    std::optional<std::vector<LocationModel>> take(const BackendAnswer &answer);

private:
    std::shared_ptr<std::optional<std::vector<LocationModel>>> _read;
    std::shared_ptr<ArrivingBody> _body;
};

// Decodes a location-list answer by its charset and reads it into records: what getLocations does
// off the UI thread. The answer's body is let go once decoded, so a large list is not held twice.
// With `ahead`, the records read while the answer arrived are taken when they are of this body.
std::vector<LocationModel> readLocationList(BackendAnswer answer, LocationListAhead *ahead = nullptr);
