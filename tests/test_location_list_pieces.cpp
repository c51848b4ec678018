// Reading a location list in pieces against reading it whole: whatever the document, the pieces
// give exactly the records the whole reading gives, or give way to it.

#include "common/app_exception.h"
#include "models/LocationModel.h"
#include "models/arriving_text.h"
#include "models/location_list_pieces.h"
#include "models/parking_space_order.h"
#include "models/strict_json.h"
#include "repositories/backend_answer.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include "support/wire_json.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

using wire_json::replaced;

namespace {

using Reading = std::variant<std::vector<LocationModel>, QString>; // the records, or the failure text

Reading readWhole(std::string json)
{
    std::vector<LocationModel> locations;
    try {
        strict_json::readObjectArray(json, "lista de localizações", [&locations](JsonObject &object) {
            locations.push_back(LocationModel::fromJson(object));
        });
    } catch (const PlatformError &e) {
        return e.textForm();
    }
    return locations;
}

Reading readAnswer(const std::string &json)
{
    BackendAnswer answer;
    answer.status = 200;
    answer.contentType = QByteArray("application/json; charset=utf-8");
    answer.body = QByteArray::fromStdString(json);
    try {
        return readLocationList(std::move(answer));
    } catch (const PlatformError &e) {
        return e.textForm();
    }
}

wire_json::Space space(int i)
{
    static const char *const types[] = {"Electric", "Combustion", "Pcd", "Van"};
    return {.id = "s-" + std::to_string(i),
            .floor = i % 5 - 2,
            .name = "Vaga " + std::to_string(i),
            .isOccupied = i % 2 == 0,
            .type = types[i % 4]};
}

wire_json::Location location(const std::string &id, int from, int count)
{
    wire_json::Location made{.id = id};
    for (int i = from; i < from + count; ++i)
        made.parkingSpaces.push_back(space(i));
    return made;
}

// Long enough that pieces of about one space each are read by several threads (one for each 32
// pieces, as many as there are processors).
const std::string oneLocation = wire_json::locationList({location("l-1", 0, 200)});
const std::string threeLocations
    = wire_json::locationList({location("l-1", 0, 10), location("l-2", 0, 0), location("l-3", 10, 12)});
// Short lists that are many pieces together, so that threads read the lists of several locations.
const std::string manyLocations = [] {
    std::vector<wire_json::Location> locations;
    for (int l = 0; l < 40; ++l)
        locations.push_back(location("l-" + std::to_string(l), l * 5, l % 7 == 3 ? 0 : 5));
    return wire_json::locationList(locations);
}();

// A space whose last key, one no record names, holds objects nested `levels` deep.
std::string withNestedSpace(int levels)
{
    std::string nested = "{}";
    for (int level = 1; level < levels; ++level)
        nested = "{\"y\":" + nested + "}";
    return replaced(oneLocation, "\"type\":\"Pcd\"}", "\"type\":\"Pcd\",\"x\":" + nested + "}");
}

// The text copied into its buffer a few bytes at a time while it is read in pieces there; with
// `stopsHalfway`, the copying stops at half the text.
std::optional<std::vector<LocationModel>> readWhileArriving(const std::string &json, std::size_t pieceBytes,
                                                            bool stopsHalfway, SpaceOrder order = SpaceOrder::AsSent)
{
    std::string buffer(json.size(), '\0');
    ArrivingText arriving;
    std::optional<std::vector<LocationModel>> read;
    {
        const std::jthread reader([&] { read = readLocationListInPieces(buffer, pieceBytes, &arriving, order); });
        const std::size_t end = stopsHalfway ? json.size() / 2 : json.size();
        for (std::size_t at = 0; at < end; at += 7) {
            const std::size_t to = std::min(end, at + 7);
            std::copy(json.begin() + std::ptrdiff_t(at), json.begin() + std::ptrdiff_t(to),
                      buffer.begin() + std::ptrdiff_t(at));
            arriving.arrived(to);
            std::this_thread::yield();
        }
        if (stopsHalfway)
            arriving.stop();
    }
    return read;
}

// A location whose spaces are named by their numbers in no order.
wire_json::Location shuffledLocation(const std::string &id, int count, unsigned seed)
{
    wire_json::Location made = location(id, 0, count);
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        made.parkingSpaces[i].name = "Vaga " + std::to_string(numbers[i]);
    return made;
}

// The spaces in display order, as the management screen sorts them; nothing when that fails.
std::optional<std::vector<ParkingSpaceModel>> displayed(std::vector<ParkingSpaceModel> spaces)
{
    try {
        sortParkingSpaces(spaces);
    } catch (const NameOrderError &) {
        return std::nullopt;
    }
    return spaces;
}

// A location read in display order holds what the document's gives: in that order when it says
// so, and otherwise spaces that sort as the document's do.
bool holdsTheSameSpaces(const LocationModel &read, const LocationModel &asSent)
{
    if (read.spacesInDisplayOrder())
        return read.parkingSpaces() == displayed(asSent.parkingSpaces());
    return displayed(read.parkingSpaces()) == displayed(asSent.parkingSpaces());
}

// Every size of piece the tests cut with: each up to two spaces' length, so that a cut falls on
// every place of a space, then several spaces and the client's.
const std::vector<std::size_t> pieceSizes = [] {
    std::vector<std::size_t> sizes;
    for (std::size_t size = 1; size <= 160; ++size)
        sizes.push_back(size);
    sizes.insert(sizes.end(), {400, 1000, locationListPieceBytes});
    return sizes;
}();
// Pieces of this size and more hold a whole space of these documents but the deeply nested one.
constexpr std::size_t holdsASpace = 150;
// No size of piece must read the document: its pieces may give way to the whole reading.
constexpr std::size_t mayGiveWay = 0;

} // namespace

class TestLocationListPieces : public QObject {
    Q_OBJECT

private slots:
    void piecesReadAsTheWholeDocument_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<bool>("wholeReads"); // whether the whole document reads
        // Pieces of this size and more must read it, unless mayGiveWay.
        QTest::addColumn<std::size_t>("cutsFrom");

        QTest::newRow("one location, many spaces") << oneLocation << true << holdsASpace;
        QTest::newRow("several locations, an empty list among them") << threeLocations << true << holdsASpace;
        QTest::newRow("many short lists") << manyLocations << true << holdsASpace;
        QTest::newRow("blanks in an empty list")
            << replaced(threeLocations, "\"parkingSpaces\":[]", "\"parkingSpaces\": [ \n ]") << true << holdsASpace;
        QTest::newRow("blanks around the lists and after commas") << replaced(
            replaced(replaced(oneLocation, "\"parkingSpaces\":[", "\"parkingSpaces\" : [\n "), "},{", "},\n {"), "}]}",
            "} \n]}") << true << holdsASpace;
        QTest::newRow("spaces before the location's other keys")
            << "[{\"parkingSpaces\":[" + wire_json::space(space(1)) + "," + wire_json::space(space(2)) + "],"
                   + replaced(wire_json::location({.id = "l-9"}), ",\"parkingSpaces\":[]}", "}").substr(1) + "]"
            << true << holdsASpace;
        QTest::newRow("escapes and texts beyond Latin-1")
            << replaced(replaced(oneLocation, "Vaga 3\"", "Vaga \\\"3\\\" \\u00e9\""), "Vaga 17\"",
                        "Vaga 17 \xe8\xbb\x8a\xe4\xbd\x8d\"")
            << true << holdsASpace;
        QTest::newRow("the spaces' key nested deeper in a location")
            << replaced(oneLocation, "\"address\":", "\"extra\":{\"parkingSpaces\":[1,2]},\"address\":") << true
            << holdsASpace;
        QTest::newRow("the spaces' key in a space")
            << replaced(oneLocation, "\"type\":\"Pcd\"", "\"type\":\"Pcd\",\"parkingSpaces\":[{\"a\":[]}]") << true
            << mayGiveWay;
        QTest::newRow("a name holding the marks of a cut")
            << replaced(oneLocation, "Vaga 12\"", "Vaga },{\\\"a\\\":]\"") << true << mayGiveWay;
        QTest::newRow("blanks before the commas between spaces")
            << replaced(oneLocation, "},{", "}\n,{") << true << mayGiveWay;
        QTest::newRow("the spaces' key written with an escape")
            << replaced(oneLocation, "\"parkingSpaces\"", "\"parking\\u0053paces\"") << true << mayGiveWay;
        QTest::newRow("nesting at the limit") << withNestedSpace(252) << true << locationListPieceBytes;

        QTest::newRow("nesting beyond the limit") << withNestedSpace(253) << false << mayGiveWay;
        // The last space the longest, so that one size of piece ends right after the stray comma.
        QTest::newRow("a stray comma before a list's end")
            << replaced(replaced(oneLocation, "Vaga 199\"", "Vaga 199, a mais longa de todas\""), "}]}", "},]}")
            << false << mayGiveWay;
        QTest::newRow("two commas between spaces") << replaced(oneLocation, "},{", "},,{") << false << mayGiveWay;
        QTest::newRow("no comma between spaces") << replaced(oneLocation, "},{", "}{") << false << mayGiveWay;
        QTest::newRow("a number among the spaces") << replaced(oneLocation, "},{", "},7,{") << false << mayGiveWay;
        QTest::newRow("a space in the first run without its name")
            << replaced(oneLocation, ",\"name\":\"Vaga 27\"", "") << false << mayGiveWay;
        QTest::newRow("a space in a middle run without its name")
            << replaced(oneLocation, ",\"name\":\"Vaga 100\"", "") << false << mayGiveWay;
        QTest::newRow("a space in the last run without its name")
            << replaced(oneLocation, ",\"name\":\"Vaga 190\"", "") << false << mayGiveWay;
        QTest::newRow("a space without its name in a late short list")
            << replaced(manyLocations, ",\"name\":\"Vaga 197\"", "") << false << mayGiveWay;
        QTest::newRow("a bad space in a later location")
            << replaced(threeLocations, "\"floor\":-1,\"name\":\"Vaga 21\"", "\"floor\":\"-1\",\"name\":\"Vaga 21\"")
            << false << mayGiveWay;
        QTest::newRow("the spaces twice in one location")
            << replaced(oneLocation, "\"parkingSpaces\":[", "\"parkingSpaces\":[],\"parkingSpaces\":[") << false
            << mayGiveWay;
        QTest::newRow("null for the spaces")
            << replaced(threeLocations, "\"parkingSpaces\":[]", "\"parkingSpaces\":null") << false << mayGiveWay;
        QTest::newRow("a byte that is no UTF-8 in a name")
            << replaced(oneLocation, "Vaga 20", "Vaga \xff") << false << mayGiveWay;
        QTest::newRow("an unclosed string in a name")
            << replaced(oneLocation, "Vaga 29\"", "Vaga 29") << false << mayGiveWay;
        QTest::newRow("an unclosed list") << oneLocation.substr(0, oneLocation.size() - 3) << false << mayGiveWay;
        QTest::newRow("text after the list") << oneLocation + " x" << false << mayGiveWay;
        QTest::newRow("a second list after the first") << oneLocation + oneLocation << false << mayGiveWay;
        QTest::newRow("a location that is a list") << std::string("[[1]]") << false << mayGiveWay;
        QTest::newRow("a list of no locations") << std::string("[]") << true << holdsASpace;
    }

    void piecesReadAsTheWholeDocument()
    {
        QFETCH(std::string, json);
        QFETCH(bool, wholeReads);
        QFETCH(std::size_t, cutsFrom);

        const Reading whole = readWhole(json);
        QCOMPARE(std::holds_alternative<std::vector<LocationModel>>(whole), wholeReads);
        for (const std::size_t pieceBytes : pieceSizes) {
            const std::optional<std::vector<LocationModel>> pieces = readLocationListInPieces(json, pieceBytes);
            if (pieces) {
                QVERIFY2(wholeReads, qPrintable(QString::number(pieceBytes)));
                QVERIFY2(*pieces == std::get<std::vector<LocationModel>>(whole),
                         qPrintable(QString::number(pieceBytes)));
            }
            if (cutsFrom != mayGiveWay && pieceBytes >= cutsFrom)
                QVERIFY2(pieces, qPrintable(QString::number(pieceBytes)));
        }
    }

    // Asked for display order, every document gives what it gives read whole, with the spaces of
    // a location that says so in display order and the others in an order that sorts alike, or
    // gives way to the whole reading.
    void displayOrderKeepsTheRecords_data() { piecesReadAsTheWholeDocument_data(); }

    void displayOrderKeepsTheRecords()
    {
        QFETCH(std::string, json);

        const Reading whole = readWhole(json);
        for (const std::size_t pieceBytes : pieceSizes) {
            const std::optional<std::vector<LocationModel>> read
                = readLocationListInPieces(json, pieceBytes, nullptr, SpaceOrder::Display);
            if (!read)
                continue;
            const QByteArray row = QByteArray::number(qulonglong(pieceBytes));
            const auto *asSent = std::get_if<std::vector<LocationModel>>(&whole);
            QVERIFY2(asSent && asSent->size() == read->size(), row.constData());
            for (std::size_t l = 0; l < read->size(); ++l)
                QVERIFY2(holdsTheSameSpaces((*read)[l], (*asSent)[l]), row.constData());
        }
    }

    // Once the reading says it has read its text, it reads it no more: spoiled there, the text
    // gives the records it gives kept. A reading that gives nothing never says so.
    void nothingReadsTheTextOnceItIsRead_data() { piecesReadAsTheWholeDocument_data(); }

    void nothingReadsTheTextOnceItIsRead()
    {
        QFETCH(std::string, json);

        for (const std::size_t pieceBytes : pieceSizes) {
            for (const SpaceOrder order : {SpaceOrder::AsSent, SpaceOrder::Display}) {
                const QByteArray row
                    = QByteArray::number(qulonglong(pieceBytes)) + (order == SpaceOrder::Display ? " display" : "");
                const std::optional<std::vector<LocationModel>> kept
                    = readLocationListInPieces(json, pieceBytes, nullptr, order);
                std::string text = json;
                int told = 0;
                const std::optional<std::vector<LocationModel>> spoiled
                    = readLocationListInPieces(text, pieceBytes, nullptr, order, [&text, &told] {
                          ++told;
                          std::fill(text.begin(), text.end(), '\0');
                      });
                QVERIFY2(spoiled == kept, row.constData());
                QVERIFY2(told == (kept ? 1 : 0), row.constData());
            }
        }
    }

    // Read while it arrives, a few bytes at a time into its buffer, a document gives what it gives
    // read in pieces when it is all there; stopped before its end, it gives nothing.
    void piecesReadWhileTheTextArrives_data() { piecesReadAsTheWholeDocument_data(); }

    void piecesReadWhileTheTextArrives()
    {
        QFETCH(std::string, json);

        for (const std::size_t pieceBytes : {std::size_t(1), std::size_t(40), holdsASpace, locationListPieceBytes}) {
            for (const bool stopsHalfway : {false, true}) {
                const std::optional<std::vector<LocationModel>> read
                    = readWhileArriving(json, pieceBytes, stopsHalfway);
                const QByteArray row = QByteArray::number(qulonglong(pieceBytes)) + (stopsHalfway ? " stopped" : "");
                if (stopsHalfway)
                    QVERIFY2(!read, row.constData());
                else
                    QVERIFY2(read == readLocationListInPieces(json, pieceBytes), row.constData());
            }
        }
    }

    // A list long enough to be read in pieces gives what it gives read whole, and its flaws fail it
    // with the texts they fail it with read whole.
    void longListReadsAsWhole_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<bool>("readInPieces"); // or given way to the whole reading

        std::vector<wire_json::Location> locations;
        for (int l = 0; l < 2; ++l)
            locations.push_back(location("l-" + std::to_string(l), l * 30000, 30000));
        const std::string list = wire_json::locationList(locations);
        QVERIFY(list.size() > strict_json::keptParserCapacity);

        QTest::newRow("whole") << list << true;
        QTest::newRow("a name holding the marks of a cut, near the end")
            << replaced(list, "Vaga 59990\"", "Vaga },{]\"") << false;
        QTest::newRow("a space without its name, near the end")
            << replaced(list, ",\"name\":\"Vaga 59990\"", "") << false;
        QTest::newRow("text after the list") << list + "]" << false;
    }

    void longListReadsAsWhole()
    {
        QFETCH(std::string, json);
        QFETCH(bool, readInPieces);

        QCOMPARE(readLocationListInPieces(json, locationListPieceBytes).has_value(), readInPieces);
        const Reading whole = readWhole(json);
        const Reading answered = readAnswer(json);
        QCOMPARE(answered.index(), whole.index());
        if (const auto *failure = std::get_if<QString>(&whole))
            QCOMPARE(std::get<QString>(answered), *failure);
        else
            QVERIFY(std::get<std::vector<LocationModel>>(answered) == std::get<std::vector<LocationModel>>(whole));
    }

    // Asked for display order, a list read in several batches whose names all carry a number comes
    // in that order, and its location says so; every other list sorts as the document's does. The
    // same while the text arrives.
    void listsReadInBatchesComeInDisplayOrder_data()
    {
        QTest::addColumn<std::string>("json");
        // For each location, whether it comes in display order read in pieces of about a space.
        QTest::addColumn<QList<bool>>("ordered");

        // One name in many places, so that equal names must keep the order they come in.
        wire_json::Location large = shuffledLocation("l-1", 2000, 3);
        for (std::size_t i = 0; i < large.parkingSpaces.size(); i += 37)
            large.parkingSpaces[i].name = "Vaga 7";
        wire_json::Location unnumbered = large;
        unnumbered.parkingSpaces[1500].name = "Coberta";
        QTest::newRow("names with numbers in no order") << wire_json::locationList({large}) << QList<bool>{true};
        QTest::newRow("a name without a number") << wire_json::locationList({unnumbered}) << QList<bool>{false};
        // The short list is read after enough pieces for several threads, in one batch of its own.
        QTest::newRow("long lists around a short one")
            << wire_json::locationList({large, shuffledLocation("l-2", 3, 4), shuffledLocation("l-3", 1200, 5)})
            << QList<bool>{true, false, true};
    }

    void listsReadInBatchesComeInDisplayOrder()
    {
        QFETCH(std::string, json);
        QFETCH(QList<bool>, ordered);

        const std::vector<LocationModel> asSent = std::get<std::vector<LocationModel>>(readWhole(json));
        for (const std::size_t pieceBytes : {holdsASpace, std::size_t(1000), locationListPieceBytes}) {
            for (const bool arrives : {false, true}) {
                const QByteArray row = QByteArray::number(qulonglong(pieceBytes)) + (arrives ? " arriving" : "");
                const std::optional<std::vector<LocationModel>> read
                    = arrives ? readWhileArriving(json, pieceBytes, false, SpaceOrder::Display)
                              : readLocationListInPieces(json, pieceBytes, nullptr, SpaceOrder::Display);
                QVERIFY2(read && read->size() == asSent.size(), row.constData());
                for (std::size_t l = 0; l < asSent.size(); ++l) {
                    const LocationModel &got = (*read)[l];
                    // Whole documents of a few batches are read in one: nothing to order there.
                    if (pieceBytes == holdsASpace)
                        QVERIFY2(got.spacesInDisplayOrder() == ordered[qsizetype(l)], row.constData());
                    if (pieceBytes == locationListPieceBytes)
                        QVERIFY2(!got.spacesInDisplayOrder(), row.constData());
                    QVERIFY2(holdsTheSameSpaces(got, asSent[l]), row.constData());
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLocationListPieces)
#include "test_location_list_pieces.moc"
