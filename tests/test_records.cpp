/*
 * Checks how parking spaces and locations are read from JSON text, how their texts are kept in
 * memory, and which input the reader refuses. Most tests come in pairs: a _data method lists rows
 * of JSON with the expected outcome, and the method it is named after reads each row and compares.
 * Rows mostly start from one valid object held as a list of members, change the bytes of a member,
 * and are joined into text again before fromJson sees them. A refusal travels as a PlatformError,
 * which failureOf turns into an optional message that the tests can inspect. The remaining tests
 * look at storage: type texts and text blocks shared between records, and pages given back while a
 * long list is read.
 */
#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "models/strict_json.h"
#include "models/text_blocks.h"

#include "support/wire_json.h"

#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// QCOMPARE finds this overload by argument-dependent lookup to print a space that differs, so it
// has to stay outside the unnamed namespace below. The caller owns the returned characters;
// QCOMPARE frees them.
char *toString(const ParkingSpaceModel &space)
{
    // Each arg() fills the lowest-numbered marker still left, so the calls must follow the order
    // of the numbers.
    return QTest::toString(QStringLiteral("{id %1, floor %2, name %3, occupied %4, type %5}")
                               .arg(space.id())
                               .arg(space.floor())
                               .arg(space.name())
                               .arg(space.isOccupied())
                               .arg(space.type()));
}

namespace {

// A JSON object written member by member, so that a row can change the bytes of one member of a
// valid object by hand: those bytes are the point. The valid objects are written by wire_json.
using Members = std::vector<std::pair<std::string, std::string>>;

// Keys and values go in as raw bytes, with no escaping and no check, so a malformed value or an
// escaped key reaches the reader exactly as a row wrote it. The pair floor and 2 becomes
// {"floor":2}; an empty list becomes {}.
std::string objectText(const Members &members)
{
    std::string text = "{";
    for (const auto &[key, value] : members) {
        // A size of 1 means only the brace is there, so the first member gets no comma before it.
        if (text.size() > 1)
            text += ',';
        text += '"' + key + "\":" + value;
    }
    return text + '}';
}

Members with(Members members, const std::string &key, const std::string &value)
{
    for (auto &member : members) {
        if (member.first == key) {
            member.second = value;
            return members;
        }
    }
    members.emplace_back(key, value);
    return members;
}

// Also works on a copy. A key that is not there leaves the list unchanged.
Members without(Members members, const std::string &key)
{
    std::erase_if(members, [&key](const auto &member) { return member.first == key; });
    return members;
}

// The members of an object as wire_json writes it (no blanks, keys without escapes), each value as
// its bytes.
Members membersOf(const std::string &object)
{
    Members members;
    // At the top of each round this is the position of a key's opening quote. For
    // {"floor":2,"name":... the round starts at 1, finds the closing quote at 7 and the value at
    // 9, stops at the comma at 10 and goes on at 11.
    std::size_t at = 1; // after "{"
    // After the last member the position equals the size of the text, which ends the loop; {}
    // never enters it.
    while (at + 1 < object.size()) {
        const std::size_t keyEnd = object.find('"', at + 1);
        std::string key = object.substr(at + 1, keyEnd - at - 1);
        const std::size_t valueStart = keyEnd + 2; // after ":"
        std::size_t end = valueStart;
        int depth = 0;
        bool inText = false;
        // Finds the end of the value: the first comma or closing bracket that lies outside any
        // text and outside any nested array or object.
        for (; end < object.size(); ++end) {
            const char c = object[end];
            if (inText) {
                // Skips the byte after a backslash, so that an escaped quote does not end the text
                // early.
                if (c == '\\')
                    ++end;
                else if (c == '"')
                    inText = false;
            } else if (c == '"') {
                inText = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && depth-- == 0) {
                // A closing bracket at depth 0 is the brace of the object itself and ends its last
                // value. Otherwise the comparison also steps one level out: in [1,{"a":2}] the
                // depth goes 1, 2, 1, 0, and the comma inside the array is passed over at depth 1.
                break;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        members.emplace_back(std::move(key), object.substr(valueStart, end - valueStart));
        at = end + 1;
    }
    return members;
}

// The id and isOccupied are left to the defaults of wire_json::space; the rows below expect them
// to be s-1 and false. A change of those defaults changes what most rows must expect.
const Members validSpace = membersOf(wire_json::space({.floor = 2, .name = "A-01", .type = "Electric"}));

// Must stay in step with validLocationRecord, which spells out the values expected from reading
// this object.
const Members validLocation = membersOf(wire_json::location({.id = "loc-1", .address = "Rua A, 10"}));

// Reads one JSON object text with Record::fromJson.
template<typename Record>
Record readRecord(const std::string &json)
{
    // padded_string copies the text and adds the spare bytes simdjson may read past its end. The
    // document and the object read lazily from the parser and this copy, so both must outlive
    // them. All of them end with this function, so the returned record must not point into any of
    // them.
    simdjson::padded_string text(json);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    strict_json::check(parser.iterate(text).get(document));
    JsonObject object;
    strict_json::check(document.get_object().get(object.object));
    return Record::fromJson(object);
}

// The failure text of reading, or nothing when it succeeds.
template<typename Read>
std::optional<QString> failureOf(Read read)
{
    // Only PlatformError counts as a refusal. Any other exception passes through, so an error of
    // the wrong type cannot pass for the failure a row expects.
    try {
        read();
    } catch (const PlatformError &e) {
        return e.textForm();
    }
    return std::nullopt;
}

// Plain values to compare with the getters of a LocationModel, so an expectation does not depend
// on the class being tested.
struct ExpectedLocation {
    QString id;
    QString name;
    QString address;
    qint64 reservationGraceInMinutes;
    qint64 cancellationFeeRate;
    qint64 reservationFeeRate;
    qint64 hourlyParkingRate;
    // Compared in order, so it must list the spaces as the array in the JSON does.
    std::vector<ParkingSpaceModel> parkingSpaces;
};

// Filled by position: grace 15, cancellation fee 10, reservation fee 5, hourly rate 12. All four
// have the same type, so swapping two would still compile; their different values make a mix-up of
// fields show in the comparison.
const ExpectedLocation validLocationRecord{
    QStringLiteral("loc-1"), QStringLiteral("Centro"), QStringLiteral("Rua A, 10"), 15, 10, 5, 12, {}};

// Texts are decoded as UTF-8, so rows can write non-ASCII names as plain literals.
ParkingSpaceModel space(const char *id, qint64 floor, const char *name, bool occupied, const char *type)
{
    return ParkingSpaceModel({.id = QString::fromUtf8(id),
                              .floor = floor,
                              .name = QString::fromUtf8(name),
                              .isOccupied = occupied,
                              .type = QString::fromUtf8(type)});
}

} // namespace

// addColumn and QFETCH carry values through Qt's meta-type system and do not compile for a type it
// has not been told of. The macro specialises a template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::string)
using MaybeSpace = std::optional<ParkingSpaceModel>;
// In this column and the location one, an optional without a value marks a row whose reading must
// fail.
Q_DECLARE_METATYPE(MaybeSpace)
using MaybeLocation = std::optional<ExpectedLocation>;
Q_DECLARE_METATYPE(MaybeLocation)

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. Test mode moves the QStandardPaths locations
    // away from the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before parkingSpaceFromJson and then runs that method once for each row.
    // The rows that fail also name the text their message must contain, usually the key in quotes.
    void parkingSpaceFromJson_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<MaybeSpace>("expected");
        QTest::addColumn<QString>("failureNames"); // a text the failure must contain

        const auto good = [](const char *row, const Members &members, const ParkingSpaceModel &expected) {
            QTest::newRow(row) << objectText(members) << MaybeSpace(expected) << QString();
        };
        // Takes finished text rather than members, because the rows with a key written twice
        // splice bytes into the joined object.
        const auto bad = [](const char *row, const std::string &json, const char *failureNames) {
            QTest::newRow(row) << json << MaybeSpace() << QString::fromUtf8(failureNames);
        };

        good("all five fields", validSpace, space("s-1", 2, "A-01", false, "Electric"));
        good("occupied, Combustion", with(with(validSpace, "isOccupied", "true"), "type", "\"Combustion\""),
             space("s-1", 2, "A-01", true, "Combustion"));
        // The type is neither corrected nor matched to a known one by ignoring case.
        good("lower-case electric kept as sent", with(validSpace, "type", "\"electric\""),
             space("s-1", 2, "A-01", false, "electric"));
        good("empty type kept", with(validSpace, "type", "\"\""), space("s-1", 2, "A-01", false, ""));
        good("unknown keys of every kind ignored",
             with(with(with(validSpace, "extra", R"({"a":[1,2.5,null,true,"x"],"b":{}})"), "note", "null"), "n",
                  "1e300"),
             space("s-1", 2, "A-01", false, "Electric"));
        // Hand-made bytes: the key order is the point.
        QTest::newRow("keys in another order")
            << std::string(R"({"type":"Pcd","isOccupied":true,"name":"B","floor":-1,"id":"x"})")
            << MaybeSpace(space("x", -1, "B", true, "Pcd")) << QString();
        good("escaped and non-ASCII texts",
             with(with(validSpace, "id", "\"a\\\"b\\\\c\\u00e9\""), "name", "\"Vaga çã\""),
             space("a\"b\\cé", 2, "Vaga çã", false, "Electric"));
        good("escaped key", without(with(validSpace, "\\u0066loor", "7"), "floor"),
             space("s-1", 7, "A-01", false, "Electric"));
        // Values under unknown keys are checked for their syntax but never have to fit a number
        // type: 1e400 is beyond the largest double, about 1.8e308, and -9223372036854775809 is one
        // below the smallest 64-bit integer.
        good("unknown numbers beyond 64 bits and beyond a double's range",
             with(with(with(with(validSpace, "big", "100000000000000000000"), "huge", "1e400"), "tiny", "-1e400"),
                  "nested", "[-9223372036854775809,{\"x\":18446744073709551616e999}]"),
             space("s-1", 2, "A-01", false, "Electric"));
        // Names must match as a whole: neither a longer key, a shorter one nor one that ends in
        // "id" may be taken for a field, and their values have types the real fields would refuse.
        good("keys that begin or end like named ones",
             with(with(with(validSpace, "floors", "\"x\""), "flo", "[]"), "xid", "1"),
             space("s-1", 2, "A-01", false, "Electric"));
        // Hand-made bytes: the blanks are the point.
        QTest::newRow("blanks around every token")
            << std::string(" {\n \"id\" : \"s-1\" ,\t\"floor\"\r\n: 2 , \"name\":\"A-01\"  , \"isOccupied\" : false "
                           ",\"type\" : \"Pcd\" \n} ")
            << MaybeSpace(space("s-1", 2, "A-01", false, "Pcd")) << QString();
        // The escaped quote stands right before the closing one, so a reader that took the first
        // for the end would lose a character or trip over the rest.
        good("text ending in an escaped quote", with(validSpace, "name", "\"A \\\"B\\\"\""),
             space("s-1", 2, "A \"B\"", false, "Electric"));
        good("known type written with an escape", with(validSpace, "type", "\"\\u0045lectric\""),
             space("s-1", 2, "A-01", false, "Electric"));
        // The temporary strings live until the end of the statement, long enough for space to
        // decode what c_str points to.
        good("texts longer than a shared block takes",
             with(with(validSpace, "id", "\"" + std::string(5000, 'i') + "\""), "type",
                  "\"" + std::string(3000, 't') + "\""),
             space(std::string(5000, 'i').c_str(), 2, "A-01", false, std::string(3000, 't').c_str()));
        // Only the spelling without a point is an integer; -0.0 is refused below.
        good("floor -0 is the integer 0", with(validSpace, "floor", "-0"), space("s-1", 0, "A-01", false, "Electric"));
        good("largest floor", with(validSpace, "floor", "9223372036854775807"),
             space("s-1", 9223372036854775807LL, "A-01", false, "Electric"));
        // Written as a subtraction because 9223372036854775808 does not fit a long long, and the
        // minus sign is applied only after the literal is read.
        good("smallest floor", with(validSpace, "floor", "-9223372036854775808"),
             space("s-1", -9223372036854775807LL - 1, "A-01", false, "Electric"));

        // An integer is judged by its spelling, not its value: 3.0, 1e2 and -0.0 are whole
        // numbers, yet the point or the exponent makes them fail.
        bad("floor 3.0", objectText(with(validSpace, "floor", "3.0")), "\"floor\"");
        bad("floor 1e2", objectText(with(validSpace, "floor", "1e2")), "\"floor\"");
        bad("floor -0.0", objectText(with(validSpace, "floor", "-0.0")), "\"floor\"");
        bad("floor as text", objectText(with(validSpace, "floor", "\"3\"")), "\"floor\"");
        // One past the largest value accepted above; the next row is one past the smallest.
        // Neither may wrap around or be clamped.
        bad("floor above int64", objectText(with(validSpace, "floor", "9223372036854775808")), "\"floor\"");
        bad("floor below int64", objectText(with(validSpace, "floor", "-9223372036854775809")), "\"floor\"");
        bad("floor true", objectText(with(validSpace, "floor", "true")), "\"floor\"");
        bad("isOccupied 1", objectText(with(validSpace, "isOccupied", "1")), "\"isOccupied\"");
        bad("isOccupied as text", objectText(with(validSpace, "isOccupied", "\"true\"")), "\"isOccupied\"");
        bad("type null", objectText(with(validSpace, "type", "null")), "\"type\"");
        bad("type number", objectText(with(validSpace, "type", "2")), "\"type\"");
        bad("name array", objectText(with(validSpace, "name", "[\"A\"]")), "\"name\"");
        bad("id object", objectText(with(validSpace, "id", "{}")), "\"id\"");
        // Position 1 is just behind the opening brace, so the object holds "floor":1 and later
        // "floor":2. Both values are valid by themselves; the repetition is what fails. The
        // function with could not build this, as it replaces a key it finds.
        bad("key written twice", objectText(validSpace).insert(1, "\"floor\":1,"), "\"floor\"");
        // The raw bytes of the two keys differ, so the repetition shows only once the key is
        // decoded, and the message must give the plain name.
        bad("key written twice, once escaped", objectText(validSpace).insert(1, "\"\\u0066loor\":1,"), "\"floor\"");
        // Ignoring a key does not excuse its value from being valid JSON.
        bad("malformed unknown value", objectText(with(validSpace, "extra", "tru")), "");
        // JSON allows no leading zero, no plus sign, no hexadecimal, and no point or exponent
        // without digits after it. Each is put inside an array, so the check has to reach nested
        // values too.
        for (const char *number : {"01", "1.", ".5", "-", "1e", "1e+", "+1", "0x10", "1.5.2", "--1"}) {
            const std::string row = std::string("malformed unknown number ") + number;
            bad(row.c_str(), objectText(with(validSpace, "extra", std::string("[") + number + "]")), "");
        }
        // After a backslash JSON knows only the quote, the backslash, the slash, b, f, n, r, t and
        // u.
        bad("malformed string escape", objectText(with(validSpace, "name", R"("a\x")")), "");
        // The brackets match, but 2000 open levels are beyond simdjson's default depth limit of
        // 1024.
        bad("unknown value nested too deep",
            objectText(with(validSpace, "extra", std::string(2000, '[') + std::string(2000, ']'))), "");
        // Taking the keys from the valid object gives each member an absent and a null row, so a
        // member added to it is covered as well. Both failures must name the key.
        for (const auto &[key, value] : validSpace) {
            const std::string absent = "absent " + key;
            const std::string null = "null " + key;
            bad(absent.c_str(), objectText(without(validSpace, key)), ('"' + key + '"').c_str());
            bad(null.c_str(), objectText(with(validSpace, key, "null")), ('"' + key + '"').c_str());
        }
    }

    void parkingSpaceFromJson()
    {
        QFETCH(std::string, json);
        QFETCH(MaybeSpace, expected);
        QFETCH(QString, failureNames);

        std::optional<ParkingSpaceModel> read;
        // Nothing is assigned when reading throws, so the record stays empty exactly when there is
        // a failure.
        const auto failure = failureOf([&] { read = readRecord<ParkingSpaceModel>(json); });
        if (expected) {
            // QVERIFY2 leaves the method when it fails, so the next line reaches into the optional
            // only when a record was read.
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
            QCOMPARE(*read, *expected);
        } else {
            QVERIFY2(failure, "read although it should fail");
            QVERIFY2(failure->contains(failureNames), qPrintable(*failure));
        }
    }

    // A list can hold a million spaces: the known types share one text instead of a copy each.
    void knownTypesShareTheirText()
    {
        // Two separate reads, each with a parser and a text of its own, so what they share must
        // live outside both.
        const auto first = readRecord<ParkingSpaceModel>(objectText(validSpace));
        const auto second = readRecord<ParkingSpaceModel>(objectText(with(validSpace, "id", "\"s-2\"")));
        QCOMPARE(first.type(), QStringLiteral("Electric"));
        // Compares addresses, not characters: equal pointers mean that both QStrings use the same
        // buffer.
        QCOMPARE(first.type().constData(), second.type().constData());
    }

    // A record gives back the fields it was made of, and so does a copy of it.
    void recordKeepsItsFields_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("known type") << u"s-1"_s << u"Vaga 1"_s << u"Pcd"_s;
        // A type outside the known ones must come back as its own text.
        QTest::newRow("type no one knows") << u"s-2"_s << u"A7"_s << u"Coberta"_s;
        QTest::newRow("empty texts") << QString() << QString() << QString();
        // The é alone would fit Latin-1; the euro sign and the car do not, and the car takes two
        // UTF-16 units.
        QTest::newRow("beyond Latin-1") << u"\u00e9-\u20ac"_s << u"Vaga \U0001F697"_s << u"El\u00e9trico"_s;
        QTest::newRow("long texts") << QString(5000, u'x') << QString(3000, u'y') << u"electric"_s;
    }

    void recordKeepsItsFields()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const ParkingSpaceModel::Fields fields{.id = id, .floor = -7, .name = name, .isOccupied = true, .type = type};
        // Held in an optional so that the original can be destroyed before its copy is read. The
        // copy then has to keep the texts alive by itself; without the reset below, the
        // comparisons would pass even if it leaned on the original.
        std::optional<ParkingSpaceModel> space(std::in_place, fields);
        const ParkingSpaceModel copy = *space;
        space.reset();
        QCOMPARE(copy.fields(), fields);
        QCOMPARE(copy.idView(), id);
        QCOMPARE(copy.nameView(), name);
        QCOMPARE(copy.typeView(), type);
        QCOMPARE(copy, ParkingSpaceModel(fields));
        // Differs from the copy in isOccupied alone, so equality must look beyond the texts.
        QVERIFY(!(copy == ParkingSpaceModel({.id = id, .floor = -7, .name = name, .isOccupied = false, .type = type})));
    }

    // Texts kept in shared blocks read back as written once the blocks are filled and their writer
    // is gone: one record after the other, a record too long to share in a block of its own,
    // Latin-1 texts one byte a character and a record with a text beyond Latin-1 in UTF-16.
    void textBlocksKeepTexts()
    {
        std::vector<std::string> written;
        // Gives i % 40 letters followed by the number: 41 gives "p41", and 1039 gives 39 letters
        // and four digits, the longest at 43 characters. The lengths vary, so texts start at
        // uneven places, and the number makes each text unique.
        for (int i = 0; i < 3000; ++i)
            written.push_back(std::string(std::size_t(i % 40), char('a' + i % 26)) + std::to_string(i));
        written.push_back("");
        written.push_back(std::string(9000, 'x'));
        written.push_back("Vaga \xC3\xA9");         // é, within Latin-1
        written.push_back("Vaga \xF0\x9F\x9A\x97"); // beyond Latin-1

        std::vector<TextBlocks::Placed> placed;
        {
            // The inner scope destroys the writer before anything is read back. From then on only
            // the block held in each Placed can keep its text alive.
            TextBlocks blocks;
            for (const std::string &text : written) {
                const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0; });
                const TextBlocks::Utf8 utf8{text, ascii};
                // A call places the texts of one record together. Here each record has a single
                // text, so lengths[0] below is its length.
                placed.push_back(blocks.place({&utf8, 1}));
            }
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            const TextBlocks::Placed &kept = placed[i];
            // The view needs the flag as well as start and length: wide tells whether the
            // characters are one-byte Latin-1 or UTF-16.
            QCOMPARE(kept.block.view(kept.start, kept.lengths[0], kept.wide).toString(),
                     QString::fromUtf8(written[i].data(), qsizetype(written[i].size())));
        }
        // The first text is "0", one character long, so the second must start one character after
        // it, with no gap.
        QCOMPARE(placed[1].start, placed[0].start + placed[0].lengths[0]);
        // The last but one text is the one with é: two bytes in UTF-8, but still one Latin-1
        // character, so it must not be widened.
        QVERIFY(!placed[written.size() - 2].wide);
        QVERIFY(placed.back().wide);
    }

    // A large list read once gives its pages back behind the reader: its records read as they do
    // from a text kept whole, and a flaw near its end still fails where it lies.
    void readOnceTextLetsGoBehindTheReader_data()
    {
        QTest::addColumn<bool>("flawAtEnd");
        QTest::newRow("whole list") << false;
        QTest::newRow("flaw in the last space") << true;
    }

    void readOnceTextLetsGoBehindTheReader()
    {
        QFETCH(bool, flawAtEnd);
        // About 10 MiB of text: pages go back in 2 MiB steps on 2 MiB bounds, the first step short
        // by where the text begins within it, so a text this long lets at least two whole steps go.
        constexpr int spaceCount = 100000;
        // With a flaw, only the very last floor is wrong, so nearly all the text has been passed
        // before the failure, and the message must be made without the pages already let go.
        std::string spaces;
        for (int i = 0; i < spaceCount; ++i) {
            const bool flawed = flawAtEnd && i == spaceCount - 1;
            spaces
                += (i ? "," : "")
                   + objectText(with(with(validSpace, "id", "\"space-" + std::to_string(i) + "-of-a-large-car-park\""),
                                     "floor", flawed ? "\"x\"" : std::to_string(i % 7)));
        }
        // A list of one location that holds all the spaces, so the reader stays inside a single
        // object for almost the whole text.
        const std::string document = "[" + objectText(with(validLocation, "parkingSpaces", "[" + spaces + "]")) + "]";
        // Takes the text by value: reading it once destroys its contents, and the other call needs
        // them intact.
        const auto readList = [](std::string text, bool once) {
            // simdjson may read up to SIMDJSON_PADDING bytes past the end. The reserve has to come
            // before ReadOnceText is set up, since it can move the buffer.
            text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
            std::optional<strict_json::ReadOnceText> readOnce;
            if (once)
                readOnce.emplace(text);
            std::vector<LocationModel> locations;
            const std::optional<QString> failure = failureOf([&] {
                strict_json::readObjectArray(text, "lista", [&locations](JsonObject &object) {
                    locations.push_back(LocationModel::fromJson(object));
                });
            });
            // The document holds no zero bytes, so each one found after reading lies in a page
            // that was given back. The count must be taken here, while the text still exists.
            const auto zeros = std::count(text.begin(), text.end(), '\0');
            return std::tuple(locations, failure, zeros);
        };
        const auto [kept, keptFailure, keptZeros] = readList(document, false);
        const auto [readOnce, readOnceFailure, readOnceZeros] = readList(document, true);
        // Both ways must agree to the letter, whether on success or on the message; the next line
        // then settles which of the two the row expects.
        QCOMPARE(readOnceFailure, keptFailure);
        QCOMPARE(readOnceFailure.has_value(), flawAtEnd);
        if (!flawAtEnd) {
            QCOMPARE(readOnce, kept);
            QCOMPARE(readOnce.front().parkingSpaces().size(), std::size_t(spaceCount));
        }
        QCOMPARE(keptZeros, 0);
#ifdef Q_OS_LINUX
        // Here the system hands pages given back out again as zeros: at least a 2 MiB step went.
        QVERIFY2(readOnceZeros >= 2 * 1024 * 1024, qPrintable(QString::number(readOnceZeros)));
#endif
    }

    // A location's spaces keep their ids and names in blocks shared among them.
    void locationSpacesShareTextBlocks()
    {
        const auto location = readRecord<LocationModel>(
            objectText(with(validLocation, "parkingSpaces",
                            "[" + objectText(validSpace) + "," + objectText(with(validSpace, "id", "\"s-2\"")) + "]")));
        // References into the location, which therefore has to outlive them.
        const ParkingSpaceModel &first = location.parkingSpaces()[0];
        const ParkingSpaceModel &second = location.parkingSpaces()[1];
        // The address just behind a text. It counts in bytes, so it holds for one-byte and UTF-16
        // texts alike.
        const auto end = [](QAnyStringView text) { return static_cast<const char *>(text.data()) + text.size_bytes(); };
        // The order in a block is id, name, then the next space's id, with no gap. If "s-1" starts
        // at byte 0, "A-01" starts at 3 and "s-2" at 7.
        QCOMPARE(first.nameView().data(), end(first.idView()));
        QCOMPARE(second.idView().data(), end(first.nameView()));
        QCOMPARE(second.id(), QStringLiteral("s-2"));
    }

    void locationFromJson_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<MaybeLocation>("expected");
        QTest::addColumn<QString>("failureNames");

        // The row name is a std::string here because the loop at the end builds names by joining.
        const auto bad = [](const std::string &row, const Members &members, const char *failureNames) {
            QTest::newRow(row.c_str()) << objectText(members) << MaybeLocation() << QString::fromUtf8(failureNames);
        };

        QTest::newRow("no spaces") << objectText(validLocation) << MaybeLocation(validLocationRecord) << QString();
        auto withSpaces = validLocationRecord;
        // s-2 stands before s-1, so a reader that sorted the spaces by id would fail. Floor 0 and
        // type Pcd are not set in the JSON calls below and come from the defaults of
        // wire_json::space.
        withSpaces.parkingSpaces = {space("s-2", 1, "B", true, "Pcd"), space("s-1", 0, "A", false, "Combustion")};
        QTest::newRow("spaces in array order")
            << objectText(with(validLocation, "parkingSpaces",
                               "[" + wire_json::space({.id = "s-2", .floor = 1, .name = "B", .isOccupied = true}) + ","
                                   + wire_json::space({.id = "s-1", .name = "A", .type = "Combustion"}) + "]"))
            << MaybeLocation(withSpaces) << QString();
        QTest::newRow("unknown keys ignored")
            << objectText(with(with(validLocation, "latitude", "-23.5"), "owner", R"({"id":7})"))
            << MaybeLocation(validLocationRecord) << QString();
        QTest::newRow("unknown numbers beyond 64 bits and beyond a double's range")
            << objectText(with(with(validLocation, "latitude", "1e400"), "owner", R"({"id":-100000000000000000000})"))
            << MaybeLocation(validLocationRecord) << QString();
        QTest::newRow("escaped keys") << objectText(without(with(validLocation, "\\u0069d", "\"loc-1\""), "id"))
                                      << MaybeLocation(validLocationRecord) << QString();
        auto extremes = validLocationRecord;
        extremes.reservationGraceInMinutes = 0;
        // The smallest 64-bit integer: a rate is not limited to positive values when it is read.
        extremes.hourlyParkingRate = -9223372036854775807LL - 1;
        QTest::newRow("integers at the edges") << objectText(
            with(with(validLocation, "reservationGraceInMinutes", "-0"), "hourlyParkingRate", "-9223372036854775808"))
                                               << MaybeLocation(extremes) << QString();

        bad("address null", with(validLocation, "address", "null"), "\"address\"");
        bad("hourlyParkingRate 12.5", with(validLocation, "hourlyParkingRate", "12.5"), "\"hourlyParkingRate\"");
        bad("cancellationFeeRate as text", with(validLocation, "cancellationFeeRate", "\"10\""),
            "\"cancellationFeeRate\"");
        bad("reservationFeeRate 5e0", with(validLocation, "reservationFeeRate", "5e0"), "\"reservationFeeRate\"");
        // The value must be an array and its elements objects. In all three rows the failure names
        // the key that holds the list.
        bad("parkingSpaces object", with(validLocation, "parkingSpaces", "{}"), "\"parkingSpaces\"");
        bad("parkingSpaces holding a number", with(validLocation, "parkingSpaces", "[1]"), "\"parkingSpaces\"");
        bad("parkingSpaces holding null", with(validLocation, "parkingSpaces", "[null]"), "\"parkingSpaces\"");
        bad("key written twice, once escaped", with(validLocation, "n\\u0061me", "\"Outro\""), "\"name\"");
        bad("a space beyond 64 bits where its floor is read",
            with(validLocation, "parkingSpaces",
                 "[" + objectText(with(validSpace, "floor", "100000000000000000000")) + "]"),
            "");
        // One flawed space makes the whole location fail, and the message names the field inside
        // the space.
        bad("one bad space among good ones",
            with(validLocation, "parkingSpaces",
                 "[" + objectText(validSpace) + "," + objectText(with(validSpace, "floor", "3.0")) + "]"),
            "\"floor\"");
        for (const auto &[key, value] : validLocation) {
            bad("absent " + key, without(validLocation, key), ('"' + key + '"').c_str());
            bad("null " + key, with(validLocation, key, "null"), ('"' + key + '"').c_str());
        }
    }

    void locationFromJson()
    {
        QFETCH(std::string, json);
        QFETCH(MaybeLocation, expected);
        QFETCH(QString, failureNames);

        std::optional<LocationModel> read;
        const auto failure = failureOf([&] { read = readRecord<LocationModel>(json); });
        // Returns early, so the comparisons below run only for rows with an expected record.
        if (!expected) {
            QVERIFY2(failure, "read although it should fail");
            QVERIFY2(failure->contains(failureNames), qPrintable(*failure));
            return;
        }
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // Compared getter by getter, so a failure points at the field that differs.
        QCOMPARE(read->id(), expected->id);
        QCOMPARE(read->name(), expected->name);
        QCOMPARE(read->address(), expected->address);
        QCOMPARE(read->reservationGraceInMinutes(), expected->reservationGraceInMinutes);
        QCOMPARE(read->cancellationFeeRate(), expected->cancellationFeeRate);
        QCOMPARE(read->reservationFeeRate(), expected->reservationFeeRate);
        QCOMPARE(read->hourlyParkingRate(), expected->hourlyParkingRate);
        QCOMPARE(read->parkingSpaces(), expected->parkingSpaces);
    }

    // The management screen sorts a location's spaces in place and replaces single ones.
    void locationSpacesCanBeRearranged()
    {
        auto location = readRecord<LocationModel>(
            objectText(with(validLocation, "parkingSpaces",
                            "[" + objectText(validSpace) + "," + objectText(with(validSpace, "id", "\"s-2\"")) + "]")));
        // The order goes from s-1, s-2 to s-2, s-1. The next line then overwrites the moved s-1
        // with a space built separately, not read along with the others, and the copy must carry
        // both kinds.
        std::swap(location.parkingSpaces()[0], location.parkingSpaces()[1]);
        location.parkingSpaces()[1] = space("s-1", 9, "A-01", true, "Pcd");
        const LocationModel copy = location;
        QCOMPARE(copy.parkingSpaces().front().id(), QStringLiteral("s-2"));
        QCOMPARE(copy.parkingSpaces().back(), space("s-1", 9, "A-01", true, "Pcd"));
    }

    // A whole document is read through for its syntax only: any valid JSON passes, whatever its
    // numbers, and anything else fails.
    void wholeDocument_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<bool>("valid");

        // The last row has the key error twice, once escaped. That passes here, since only syntax
        // counts, while reading a record refuses it.
        for (const char *json :
             {"{}", "[]", " {\"a\": [1, -0.5e-7, 0, -0, true, false, null, \"x\", {}]} ",
              "[100000000000000000000, -9223372036854775809, 18446744073709551616]",
              "[1e400, -1e400, 1.5e-400, 123456789012345678901234567890.5]", "1e400", "100000000000000000000 ",
              "\"texto\"", "true", "null", "0", "{\"\\u0065rror\":\"x\",\"error\":1}"})
            QTest::addRow("valid: %s", json) << std::string(json) << true;
        // Covers words cut short, malformed numbers, stray or missing commas, bad escapes, and
        // valid values with something after them: a document must end where its one value ends.
        for (const char *json : {"",
                                 " ",
                                 "x",
                                 "tru",
                                 "nul",
                                 "01",
                                 "1.",
                                 "-",
                                 "1e",
                                 "[1e+]",
                                 "[+1]",
                                 "[.5]",
                                 "[0x10]",
                                 "[NaN]",
                                 "[1,]",
                                 "{\"a\":1,}",
                                 "[1 2]",
                                 "{\"a\" 1}",
                                 "{\"a\":[1,{\"b\":tru}]}",
                                 "[\"\\x\"]",
                                 "[\"\\u12\"]",
                                 "{} x",
                                 "[]]",
                                 "1 2",
                                 "true false",
                                 "\"a\" x",
                                 "null x",
                                 "{\"a\":1}}"})
            QTest::addRow("invalid: %s", json) << std::string(json) << false;
    }

    void wholeDocument()
    {
        QFETCH(std::string, json);
        QFETCH(bool, valid);
        // The view below promises simdjson the capacity as readable room, so the padding must be
        // reserved before the view is made; a later reserve could move the text away from under
        // it.
        json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
        simdjson::ondemand::parser parser;
        const auto failure = failureOf([&] {
            strict_json::parseDocument(parser, simdjson::padded_string_view(json.data(), json.size(), json.capacity()));
        });
        // A failure must occur exactly when the row is marked as not valid.
        QCOMPARE(bool(failure), !valid);
        if (failure)
            QVERIFY2(failure->startsWith(QStringLiteral("Resposta não é JSON válido: ")), qPrintable(*failure));
    }

    void objectArrayDocument_data()
    {
        QTest::addColumn<std::string>("json");
        QTest::addColumn<int>("locations"); // -1: the document fails

        const std::string location = objectText(validLocation);
        QTest::newRow("empty array") << std::string("[]") << 0;
        QTest::newRow("two locations, blanks around") << " [" + location + "," + location + "]\n" << 2;
        QTest::newRow("object") << location << -1;
        QTest::newRow("null") << std::string("null") << -1;
        QTest::newRow("number") << std::string("3") << -1;
        QTest::newRow("array of numbers") << std::string("[1]") << -1;
        // The first location is fine, yet the document as a whole must fail.
        QTest::newRow("one bad location")
            << "[" + location + "," + objectText(without(validLocation, "id")) + "]" << -1;
        // From here to the "] x" row the array itself is complete, and what follows it must still
        // be noticed.
        QTest::newRow("second document after it") << std::string("[] []") << -1;
        QTest::newRow("stray bracket after it") << std::string("[]]") << -1;
        QTest::newRow("text after it") << "[" + location + "] x" << -1;
        QTest::newRow("empty text") << std::string() << -1;
        QTest::newRow("unclosed array") << "[" + location << -1;
    }

    void objectArrayDocument()
    {
        QFETCH(std::string, json);
        QFETCH(int, locations);

        std::vector<LocationModel> read;
        const auto failure = failureOf([&] {
            // Called once for each object in the array. The record is built inside the callback,
            // while the object can still be read.
            strict_json::readObjectArray(json, "lista de localizações", [&read](JsonObject &object) {
                read.push_back(LocationModel::fromJson(object));
            });
        });
        // Rows that must fail do not look at the records, since some may have been handed over
        // before the flaw was reached.
        if (locations < 0) {
            QVERIFY2(failure, "read although it should fail");
        } else {
            QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
            QCOMPARE(int(read.size()), locations);
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
