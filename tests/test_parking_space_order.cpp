/*
 * Checks how parking spaces are ordered by name: by the first number in each name where both have
 * one, otherwise, or when the numbers are equal, by text, code unit by code unit. The cases climb
 * from comparing two names and reading one number to the full sort and the merge of runs sorted
 * apart. Sorted items carry a tag or id holding their original place, so the results show lost,
 * repeated or swapped equal names as well as wrong order. Expected results come from hand-written
 * lists, from std::stable_sort over the same comparison, or from the full sort itself.
 */
#include "models/parking_space_order.h"

#include <QList>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Anything with nameView() can be sorted; `tag` tells equal names apart.
struct Named {
    QString text;
    int tag = 0;
    // The view points into `text`, so it holds only while that string lives unchanged.
    QStringView nameView() const { return text; }
};

QStringList namesOf(const QList<Named> &items)
{
    QStringList names;
    for (const Named &item : items)
        names << item.text;
    return names;
}

QList<Named> named(const QStringList &names)
{
    QList<Named> items;
    // The size is read before the append, so the first item gets tag 0 and each tag is the item's
    // index in `names`.
    for (const QString &name : names)
        items.append({name, int(items.size())});
    return items;
}

// Brings a comparison result down to -1, 0 or 1, so the tests depend on its sign and not on its
// size: -5 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Names in the forms a location uses, mixed so that the comparison is not a consistent order:
// letters with numbers (B2, A10), letters only (AB), numbers only, several runs, leading zeros,
// and names that occur more than once.
// Long enough that the names are ordered and the spaces moved by several threads, where the
// machine has several processors.
constexpr int manyThreadsLong = 4 * 65536 + 17;

QStringList mixedNames(int count, quint32 seed)
{
    // A fixed seed gives each row its own repeatable list, so a failing row can be run again.
    QRandomGenerator random(seed);
    // The empty entry leaves a bare number, or an empty name in the case that adds nothing. No
    // entry holds a digit, so the numbers below are the only ones and stay far too small for a
    // NameOrderError.
    const QStringList letters = {u"A"_s, u"B"_s, u"AB"_s, u"Vaga "_s, u"b"_s, u"Coberta"_s, u"Á"_s, u""_s};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString prefix = letters[random.bounded(int(letters.size()))];
        switch (random.bounded(5)) {
        case 0: names << prefix + QString::number(random.bounded(40)); break;
        case 1: names << prefix; break;
        // Gives names such as "Vaga 07-3": the leading zero makes 07 and 7 equal as numbers but
        // not as text, and the second run of digits must count only as text.
        case 2:
            names << prefix + u"0"_s + QString::number(random.bounded(12)) + u"-"_s
                         + QString::number(random.bounded(9));
            break;
        case 3: names << QString::number(random.bounded(1000)) + prefix; break;
        default: names << prefix + QString::number(random.bounded(3000)); break;
        }
    }
    return names;
}

// Spaces named `names`, each with its place among them as its id.
std::vector<ParkingSpaceModel> spacesNamed(const QStringList &names)
{
    std::vector<ParkingSpaceModel> spaces;
    // Counting from "0" in the given sequence lets idsOf show afterwards where each space came
    // from, even among spaces of one name.
    for (qsizetype i = 0; i < names.size(); ++i)
        spaces.emplace_back(ParkingSpaceModel::Fields{.id = QString::number(i), .name = names[i]});
    return spaces;
}

QStringList idsOf(const std::vector<ParkingSpaceModel> &spaces)
{
    QStringList ids;
    for (const ParkingSpaceModel &space : spaces)
        ids << space.id();
    return ids;
}

// The spaces cut into consecutive runs, of the lengths given in turn.
std::vector<std::vector<ParkingSpaceModel>> cutIntoRuns(std::vector<ParkingSpaceModel> spaces,
                                                        const QList<int> &lengths)
{
    std::vector<std::vector<ParkingSpaceModel>> runs;
    std::size_t at = 0;
    // The lengths are used in rotation until the spaces run out. `lengths` must not be empty,
    // since its size is the divisor, and must hold a positive length, or `at` would never reach
    // the end.
    for (qsizetype turn = 0; at < spaces.size(); ++turn) {
        // The last run takes what is left: 5000 spaces cut by {700} give seven runs of 700 and one
        // of 100.
        const std::size_t length = std::min(spaces.size() - at, std::size_t(lengths[turn % lengths.size()]));
        // The spaces are moved out of the by-value parameter, so they are not copied a second
        // time.
        runs.emplace_back(std::make_move_iterator(spaces.begin() + std::ptrdiff_t(at)),
                          std::make_move_iterator(spaces.begin() + std::ptrdiff_t(at + length)));
        at += length;
    }
    return runs;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data adds.
class TestParkingSpaceOrder : public QObject {
    Q_OBJECT

private slots:
    // Sends Qt's standard locations to test directories, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void compareNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");

        QTest::newRow("smaller number first") << u"Vaga 2"_s << u"Vaga 10"_s << -1;
        // 10 against 2 decides before A against B is looked at. Pure text order would give the
        // opposite sign.
        QTest::newRow("letters are not looked at") << u"A10"_s << u"B2"_s << 1;
        // Both numbers are 1, so the text decides: at the first difference '0' (0x30) is below '1'
        // (0x31).
        QTest::newRow("equal numbers: digit 0 before 1") << u"Vaga 01"_s << u"Vaga 1"_s << -1;
        QTest::newRow("a name without digits: text") << u"Coberta"_s << u"A5"_s << 1;
        QTest::newRow("equal numbers: capitals first") << u"b1"_s << u"B1"_s << 1;
        QTest::newRow("identical") << u"Vaga 7"_s << u"Vaga 7"_s << 0;
        QTest::newRow("only the first run counts") << u"A1-9"_s << u"A2-1"_s << -1;
        // Both first numbers are 1, and as text '9' is above the '1' of "10". Reading the second
        // run as a number would turn the result round.
        QTest::newRow("second run only as text") << u"A1-9"_s << u"A1-10"_s << 1;
        QTest::newRow("a proper beginning first") << u"Vaga"_s << u"Vaga A"_s << -1;
        // The length of the digit run says nothing about its size: the zeros are skipped and 7
        // stays below 8.
        QTest::newRow("leading zeros read as the number") << u"V00000000000000000000000007"_s << u"V8"_s << -1;
        // These differ by one at the top of the signed 64-bit range, where a double could no
        // longer tell them apart.
        QTest::newRow("largest 64-bit number") << u"V9223372036854775807"_s << u"V9223372036854775806"_s << 1;
        // A number too long for 64 bits is an error only beside another number. Here the other
        // name has none, so 'V' against 'C' decides as text.
        QTest::newRow("too long beside a name without digits") << u"V99999999999999999999"_s << u"Coberta"_s << 1;
        // Arabic-Indic and full-width digits are not ASCII digits: both names are compared as text.
        QTest::newRow("non-ASCII digits are text") << u"Vaga \u0663"_s << u"Vaga 10"_s << 1;
        // Read as numbers these would be 2 and 10 and give -1; as text U+FF12 is above U+FF11.
        QTest::newRow("full-width digits are text") << u"Vaga \uFF12"_s << u"Vaga \uFF11\uFF10"_s << 1;
        // UTF-16 code units, not code points: a surrogate (0xD83D) comes before 0xFFFD.
        QTest::newRow("code units, not code points") << u"\U0001F697"_s << u"\uFFFD"_s << -1;
        // U+00C1 is above 'B' (0x42) by code unit, while a locale's collation would usually place
        // the accented A before B.
        QTest::newRow("no locale rules") << u"\u00C1"_s << u"B"_s << 1;
        // A name Latin-1 can write beside one it cannot: still code unit by code unit.
        QTest::newRow("Latin-1 beside UTF-16") << u"Vaga \u00FF"_s << u"Vaga \u0100"_s << -1;
        QTest::newRow("Latin-1 beside UTF-16, numbers") << u"\u00E91"_s << u"\u20AC2"_s << -1;
    }

    void compareNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // The two spaces differ in id, occupancy and type as well, so the row with identical names
        // also shows that only the name counts.
        const ParkingSpaceModel spaceA({.id = u"1"_s, .floor = 0, .name = a, .isOccupied = false, .type = u"Pcd"_s});
        const ParkingSpaceModel spaceB(
            {.id = u"2"_s, .floor = 0, .name = b, .isOccupied = true, .type = u"Electric"_s});
        QCOMPARE(sign(compareParkingSpaces(spaceA, spaceB)), expected);
        // Swapping the arguments must swap the sign, and an equal pair must stay 0.
        QCOMPARE(sign(compareParkingSpaces(spaceB, spaceA)), -expected);
    }

    void namesThatCannotBeCompared_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // 9223372036854775808 is 2^63, the first value a signed 64-bit number cannot hold.
        QTest::newRow("one past the largest") << u"V9223372036854775808"_s << u"V1"_s;
        // Even two identical names are refused when their number is too long; there is no shortcut
        // to "equal".
        QTest::newRow("both too long") << u"V99999999999999999999"_s << u"V99999999999999999999"_s;
        // firstNumberOf gives value 0 for a number that is too long, so comparing values without
        // looking at the kind would take these two for equal numbers.
        QTest::newRow("too long and zero") << u"0"_s << u"x123456789012345678901234567890"_s;
    }

    void namesThatCannotBeCompared()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const ParkingSpaceModel spaceA({.id = u"1"_s, .floor = 0, .name = a, .isOccupied = false, .type = u"Pcd"_s});
        const ParkingSpaceModel spaceB({.id = u"2"_s, .floor = 0, .name = b, .isOccupied = false, .type = u"Pcd"_s});
        // Both orders are tried, because the number that is too long may stand on either side.
        QVERIFY_THROWS_EXCEPTION(NameOrderError, compareParkingSpaces(spaceA, spaceB));
        QVERIFY_THROWS_EXCEPTION(NameOrderError, compareParkingSpaces(spaceB, spaceA));
    }

    void firstNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("value");
        // The kinds travel through the table as int and are cast back for comparison in the same
        // way.
        const int none = int(NameNumber::Kind::None), number = int(NameNumber::Kind::Number),
                  tooLong = int(NameNumber::Kind::TooLong);
        // The value is 0 for None and TooLong alike, so it means something only once the kind is
        // known to be Number.
        QTest::newRow("empty") << QString() << none << qint64(0);
        QTest::newRow("no digits") << u"Coberta"_s << none << qint64(0);
        // Reading stops at the first character after the run, so the 3 further on plays no part.
        QTest::newRow("first run") << u"Vaga 12 bloco 3"_s << number << qint64(12);
        QTest::newRow("digits at the start") << u"007A"_s << number << qint64(7);
        QTest::newRow("a sign is not part of it") << u"Vaga -5"_s << number << qint64(5);
        QTest::newRow("largest") << u"9223372036854775807"_s << number << std::numeric_limits<qint64>::max();
        QTest::newRow("one past the largest") << u"9223372036854775808"_s << tooLong << qint64(0);
        QTest::newRow("far too long") << u"A123456789012345678901234567890B"_s << tooLong << qint64(0);
    }

    void firstNumber()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(qint64, value);
        const NameNumber number = firstNumberOf(name);
        QCOMPARE(int(number.kind), kind);
        QCOMPARE(number.value, value);
    }

    void sortsIntoDisplayOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // As text the order would be 10, 100, 9, so this row fails if numbers are not read.
        QTest::newRow("numbers, not text") << QStringList{u"Vaga 100"_s, u"Vaga 9"_s, u"Vaga 10"_s}
                                           << QStringList{u"Vaga 9"_s, u"Vaga 10"_s, u"Vaga 100"_s};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{u"X"_s} << QStringList{u"X"_s};
        // Only one name has digits, so no two numbers ever meet and the sort must succeed, by
        // text, instead of throwing.
        QTest::newRow("too long among names without digits")
            << QStringList{u"Coberta"_s, u"V99999999999999999999"_s, u"Aberta"_s}
            << QStringList{u"Aberta"_s, u"Coberta"_s, u"V99999999999999999999"_s};
        QStringList many, manySorted;
        for (int i = 40; i >= 1; --i)
            many << u"Vaga %1"_s.arg(i);
        for (int i = 1; i <= 40; ++i)
            manySorted << u"Vaga %1"_s.arg(i);
        QTest::newRow("longer than one run, reversed") << many << manySorted;
    }

    void sortsIntoDisplayOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QList<Named> items = named(names);
        sortParkingSpaces(items);
        QCOMPARE(namesOf(items), expected);
    }

    void equalNamesKeepTheirOrder()
    {
        QStringList names;
        // Gives 34 times "A1" and 66 times "A01", interleaved. Both have the number 1, so the text
        // puts the whole "A01" block first.
        for (int i = 0; i < 100; ++i)
            names << (i % 3 == 0 ? u"A1"_s : u"A01"_s);
        QList<Named> items = named(names);
        sortParkingSpaces(items);
        for (qsizetype i = 1; i < items.size(); ++i) {
            // Within a block of equal names the tags must rise, which means the sort is stable.
            // Where the text changes, the tag may fall back.
            if (items[i].text == items[i - 1].text)
                QVERIFY2(items[i].tag > items[i - 1].tag, qPrintable(u"at %1"_s.arg(i)));
        }
        QCOMPARE(items.first().text, u"A01"_s);
    }

    // Whenever two names with numbers meet and one number is too long, whatever the order of the
    // names and whichever the other name is.
    void failsOnNamesThatCannotBeComparedAndKeepsTheSequence_data()
    {
        QTest::addColumn<QStringList>("names");
        const QString tooLong = u"Vaga 99999999999999999999"_s;
        QTest::newRow("too long among numbers") << QStringList{u"Vaga 2"_s, u"Coberta"_s, tooLong, u"Vaga 1"_s};
        QTest::newRow("too long first") << QStringList{tooLong, u"Vaga 1"_s};
        QTest::newRow("two too long") << QStringList{u"Coberta"_s, tooLong, u"B123456789012345678901234567890"_s};
        // The only two names with digits are the same one, and they must still fail, as in the
        // comparison of two names.
        QTest::newRow("the same too-long name twice") << QStringList{tooLong, u"Aberta"_s, tooLong};
        // These are 2^64, which would wrap to 0 in an unsigned 64-bit number, and 2^63, which is
        // just too large for a signed one.
        QTest::newRow("both too long, nothing else")
            << QStringList{u"x18446744073709551616"_s, u"y9223372036854775808"_s};
        // Long enough that the names are read by several threads, the too-long one by the last.
        QStringList many;
        for (int i = 0; i < manyThreadsLong; ++i)
            many << u"Vaga %1"_s.arg(i);
        QTest::newRow("too long at the end of a long list") << (QStringList(many) << tooLong);
        // With the row above, this puts the bad name at either end of the list, so finding it
        // cannot depend on its place.
        QTest::newRow("too long at the start of a long list") << (QStringList{tooLong} << many);
    }

    void failsOnNamesThatCannotBeComparedAndKeepsTheSequence()
    {
        QFETCH(QStringList, names);
        QList<Named> items = named(names);
        QVERIFY_THROWS_EXCEPTION(NameOrderError, sortParkingSpaces(items));
        // After the exception the list must be exactly as it was given, not partly sorted.
        QCOMPARE(namesOf(items), names);
    }

    // The comparison is no consistent order on these names; the sort must still end and keep
    // every element exactly once.
    void inconsistentNamesKeepEverySpace_data()
    {
        QTest::addColumn<QStringList>("names");
        // These form a circle: B2 is before A10 (2 < 10), A10 before AB ('1' < 'B'), and AB before
        // B2 ('A' < 'B'). No order satisfies all three, so the test asks only that nothing is
        // lost.
        QTest::newRow("B2, A10, AB") << QStringList{u"AB"_s, u"A10"_s, u"B2"_s};
        QStringList repeated;
        for (int i = 0; i < 700; ++i)
            repeated << u"AB"_s << u"A10"_s << u"B2"_s << u"B2"_s << u"AB"_s << u"A10"_s;
        QTest::newRow("B2, A10, AB repeated") << repeated;
        QTest::newRow("5000 mixed names") << mixedNames(5000, 1);
        QTest::newRow("4999 mixed names") << mixedNames(4999, 2);
        QTest::newRow("17 mixed names") << mixedNames(17, 3);
        QTest::newRow("mixed names for several threads") << mixedNames(manyThreadsLong, 4);
    }

    void inconsistentNamesKeepEverySpace()
    {
        QFETCH(QStringList, names);
        QList<Named> items = named(names);
        sortParkingSpaces(items);
        QCOMPARE(items.size(), names.size());
        std::vector<int> tags;
        for (const Named &item : items) {
            // The tag must still lead to the item's own text, so an item whose parts were mixed up
            // in a move is noticed.
            QCOMPARE(item.text, names[item.tag]);
            tags.push_back(item.tag);
        }
        std::sort(tags.begin(), tags.end());
        // With the size unchanged and every tag an index into `names`, no tag occurring twice
        // means that each item is there exactly once.
        QVERIFY(std::adjacent_find(tags.begin(), tags.end()) == tags.end());
    }

    // On names where the comparison is a consistent order, the result is that order, whichever
    // way it is reached inside.
    void consistentNamesAgreeWithAStableSort_data()
    {
        QTest::addColumn<QStringList>("names");
        QRandomGenerator random(7);
        QStringList numbered, textOnly, sameNumber, aroundVaga, shortAndOdd, longAroundVaga, longSameNumber;
        for (int i = 0; i < manyThreadsLong; ++i) {
            // Runs of one number longer than a thread's share, which they straddle.
            longSameNumber << u"Piso %1 vaga %2"_s.arg(random.bounded(3)).arg(random.bounded(100000));
            // Three in four with a number, so that those too are ordered by several threads.
            const int form = random.bounded(8);
            // Names without digits can break the order only if they fall between numbered ones as
            // text. All numbered names here begin with "Vaga ", so "Aberta" lies before all of
            // them and "Zona" after all of them, and the comparison stays consistent.
            longAroundVaga << (form == 0   ? u"Aberta "_s + QString(QChar(u'a' + random.bounded(26)))
                               : form == 1 ? u"Zona \u8eca"_s + QString(QChar(u'a' + random.bounded(26)))
                               : form < 5  ? u"Vaga %1 \u8eca"_s.arg(random.bounded(70000))
                                           : u"Vaga %1"_s.arg(random.bounded(1 << 30)));
        }
        for (int i = 0; i < 3000; ++i) {
            // Two names may share a number and differ only by the "a" at the end; the shorter one
            // then comes first, being a proper beginning of the other.
            numbered << u"Vaga %1"_s.arg(random.bounded(2000)) + (random.bounded(2) ? u"a"_s : QString());
            textOnly << QString(QChar(u'A' + random.bounded(26))) + u"ab"_s + QString(QChar(u'a' + random.bounded(26)))
                            + QString(QChar(u'a' + random.bounded(26)));
            // The floor's number comes first, so long runs of equal numbers go by text.
            sameNumber << u"Piso %1 vaga %2"_s.arg(random.bounded(3)).arg(random.bounded(500));
            const int form = random.bounded(3);
            // The same arrangement in a shorter list: the texts lie wholly before or wholly after
            // the numbered names.
            aroundVaga << (form == 0   ? u"Aberta "_s + QString(QChar(u'a' + random.bounded(26)))
                           : form == 1 ? u"Zona "_s + QString(QChar(u'a' + random.bounded(26)))
                                       : u"Vaga %1"_s.arg(random.bounded(400)));
        }
        // Texts shorter than the packed prefix, with NUL and surrogate code units.
        for (const QString &name : {u""_s, u"a"_s, u"ab"_s, u"a\0"_s, QString(u"a\0b"_s), u"abcd"_s, u"abcde"_s,
                                    u"abcc\uFFFF"_s, u"\U0001F697"_s, u"\uFFFD"_s, u"A"_s})
            shortAndOdd << name << name + u"x"_s;
        // These and the empty name differ only in length. Padding short texts with zeros and
        // forgetting their length would make all three look equal.
        shortAndOdd << QString(QChar(u'\0')) << QString(2, QChar(u'\0'));
        QTest::newRow("one prefix, numbers") << numbered;
        QTest::newRow("no digits") << textOnly;
        QTest::newRow("long runs of one number") << sameNumber;
        QTest::newRow("numbered names between texts") << aroundVaga;
        QTest::newRow("short and odd texts") << shortAndOdd;
        QTest::newRow("long enough for several threads") << longAroundVaga;
        QTest::newRow("long runs of one number for several threads") << longSameNumber;
    }

    void consistentNamesAgreeWithAStableSort()
    {
        QFETCH(QStringList, names);
        QList<Named> items = named(names);
        QList<Named> reference = items;
        // std::stable_sort requires a consistent order, so the circular names of the test before
        // must not be added to this table.
        std::stable_sort(reference.begin(), reference.end(),
                         [](const Named &a, const Named &b) { return compareSpaceNames(a.text, b.text) < 0; });
        sortParkingSpaces(items);
        // Comparing tags instead of texts also checks the order among equal names.
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(items[i].tag, reference[i].tag);
    }

    // Runs put in order one by one and then merged give what sorting all their spaces gives:
    // equal names keep the order of their runs, and the threads' shares of the merge meet
    // without losing or repeating a space.
    void orderedRunsMergeAsTheWholeSorts_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("runLengths");
        QRandomGenerator random(11);
        QStringList shuffled, sameNumber, wide, repeated;
        for (int i = 0; i < manyThreadsLong; ++i) {
            shuffled << u"Vaga %1"_s.arg(i);
            // The floor's number comes first: long runs of one number and one prefix, by text.
            sameNumber << u"Piso %1 vaga %2"_s.arg(random.bounded(3)).arg(random.bounded(100000));
        }
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        for (int i = 0; i < 5000; ++i) {
            // Both forms can carry the same number, so names with and without the character beyond
            // Latin-1 are compared as text with each other.
            wide << (random.bounded(2) ? u"Vaga %1 \u8eca"_s : u"Vaga %1"_s).arg(random.bounded(800));
            // Only A0 to A3 occur, so 5000 spaces give long stretches of equal names spread over
            // many runs.
            repeated << u"A%1"_s.arg(random.bounded(4));
        }
        QTest::newRow("shuffled numbers, runs of a batch's length") << shuffled << QList<int>{35000};
        // The lengths repeat in turn, so runs of very unequal size are merged; the 262161 names
        // make 13 runs.
        QTest::newRow("long runs of one number") << sameNumber << QList<int>{20000, 3, 41000};
        QTest::newRow("texts beyond Latin-1 among Latin-1 ones") << wide << QList<int>{700};
        QTest::newRow("few names, each in every run") << repeated << QList<int>{1, 999, 13};
        // 4294967295 is 2^32 - 1. Each space is a run of its own, and the two equal names must
        // keep the order of their runs, so the ids come out as 1, 2, 0, 3.
        QTest::newRow("the largest number that fits")
            << QStringList{u"Vaga 4294967295"_s, u"Vaga 0"_s, u"Vaga 4294967294"_s, u"Vaga 4294967295"_s}
            << QList<int>{1};
    }

    void orderedRunsMergeAsTheWholeSorts()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, runLengths);

        // The spaces are built twice from the same names, so the reference and the runs share ids
        // but no objects.
        std::vector<ParkingSpaceModel> reference = spacesNamed(names);
        sortParkingSpaces(reference);

        std::vector<std::vector<ParkingSpaceModel>> runs = cutIntoRuns(spacesNamed(names), runLengths);
        std::vector<std::vector<RunKey>> keys;
        for (std::vector<ParkingSpaceModel> &run : runs) {
            // Sorts the run in place and returns one key for each space, or nothing if the run
            // holds a name the merge cannot order.
            std::optional<std::vector<RunKey>> ordered = putRunInOrder(run);
            QVERIFY(ordered);
            QCOMPARE(ordered->size(), run.size());
            keys.push_back(std::move(*ordered));
        }
        std::vector<OrderedRun> ordered;
        // Each OrderedRun takes the addresses of a run and its keys. They are taken only now,
        // because a vector still growing in the loop above could move its elements and leave the
        // addresses dangling.
        for (std::size_t run = 0; run < runs.size(); ++run)
            ordered.push_back({&runs[run], &keys[run]});
        std::vector<ParkingSpaceModel> merged;
        mergeOrderedRuns(ordered, merged);
        // The ids tell spaces of one name apart, so this also checks that ties follow the order of
        // the runs.
        QCOMPARE(idsOf(merged), idsOf(reference));
    }

    // A run with a name whose order only the whole sort can tell stays as it was.
    void runsTheMergeCannotOrderStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no number") << u"Coberta"_s;
        // One more than the largest number the merge accepts above. The full sort still orders it,
        // as it fits in 64 bits.
        QTest::newRow("a number of 2^32") << u"Vaga 4294967296"_s;
        QTest::newRow("a number too long for 64 bits") << u"Vaga 99999999999999999999"_s;
    }

    void runsTheMergeCannotOrderStayAsTheyAre()
    {
        QFETCH(QString, name);
        // The other names are out of order on purpose: a run sorted in part before being refused
        // would show up in the ids.
        const QStringList names{u"Vaga 9"_s, u"Vaga 3"_s, name, u"Vaga 1"_s};
        std::vector<ParkingSpaceModel> run = spacesNamed(names);
        QVERIFY(!putRunInOrder(run));
        // A refused run must keep its sequence, so the ids are still 0, 1, 2, 3.
        QCOMPARE(idsOf(run), idsOf(spacesNamed(names)));
    }
};

// Nothing here needs a window, so the test runs with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestParkingSpaceOrder)
#include "test_parking_space_order.moc"
