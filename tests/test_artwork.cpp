// The committed image assets are what tools/artwork draws now, and the scalable program icon looks
// like its PNG sizes.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first place takes the size folder and the second the extension: "48x48" and "png", or
// "scalable" and "svg".
const QString appIcon = QStringLiteral("icons/hicolor/%1/apps/br.com.ulovant.admin.%2");

// Every file under a folder, by its path relative to that folder.
QSet<QString> filesUnder(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// A missing or unreadable file gives an empty array, which the comparison test takes as "not
// there"; an empty file counts the same.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The share of pixels of one picture that no pixel of the other's 3 x 3 neighbourhood matches within
// a tolerance per channel: edges a pixel apart count as alike, a missing or moved shape does not.
double unmatchedShare(const QImage &one, const QImage &other, int tolerance)
{
    auto near = [tolerance](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
               && qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
    };
    int unmatched = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy) {
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const QPoint at(x + dx, y + dy);
                    // Neighbours outside the other picture are skipped, so a corner pixel has four
                    // candidates instead of nine.
                    matched = other.rect().contains(at) && near(one.pixel(x, y), other.pixel(at));
                }
            }
            unmatched += matched ? 0 : 1;
        }
    }
    // The measure is one-sided, so callers run it both ways. The first picture must have at least
    // one pixel, or this divides by zero.
    return double(unmatched) / (one.width() * one.height());
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void committedFileIsWhatTheToolDraws_data();
    void committedFileIsWhatTheToolDraws();
    void scalableIconLooksLikeItsPngSize_data();
    void scalableIconLooksLikeItsPngSize();

private:
    // Filled once by initTestCase() and laid out like the committed folder, so one relative path
    // names a file in both.
    QTemporaryDir _drawn;
    QString _committed = QStringLiteral(ULOVANT_ASSETS_DIR);
};

void ArtworkTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_drawn.isValid());
    QProcess tool;
    tool.start(QStringLiteral(ULOVANT_DRAW_ARTWORK),
               {_drawn.filePath(QStringLiteral("images")), _drawn.filePath(QStringLiteral("icons"))});
    // A tool that cannot be started also ends up here, since the wait returns false for that too.
    QVERIFY2(tool.waitForFinished(60000), "the artwork tool did not finish within a minute");
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());
}

void ArtworkTest::committedFileIsWhatTheToolDraws_data()
{
    QTest::addColumn<QString>("file");
    // Both ways round: a committed picture the tool no longer draws is as stale as a changed one.
    QSet<QString> files = filesUnder(_drawn.path());
    // Adding the committed names to the drawn ones makes a set, so a file present on both sides
    // gives one row.
    for (const QString &folder : {QStringLiteral("images"), QStringLiteral("icons")}) {
        for (const QString &file : filesUnder(_committed + u'/' + folder))
            files.insert(folder + u'/' + file);
    }
    // Guards against a listing that came out empty or has other paths, which would leave the test
    // with few or no useful rows.
    QVERIFY(files.contains(appIcon.arg(QStringLiteral("scalable"), QStringLiteral("svg"))));
    // A QSet has no fixed order; sorting keeps the rows in the same order from run to run.
    QStringList sorted(files.cbegin(), files.cend());
    sorted.sort();
    for (const QString &file : sorted)
        QTest::newRow(qPrintable(file)) << file;
}

void ArtworkTest::committedFileIsWhatTheToolDraws()
{
    QFETCH(QString, file);
    const QByteArray drawn = contents(_drawn.filePath(file));
    const QByteArray committed = contents(_committed + u'/' + file);
    // Emptiness is checked per side before the bytes, so the message tells which side lacks the
    // file.
    QVERIFY2(!drawn.isEmpty(), "committed, but the tool does not draw it");
    QVERIFY2(!committed.isEmpty(), "drawn, but not committed: run the tool from the source tree");
    QVERIFY2(drawn == committed, "the committed file differs from the tool's drawing: run the tool again");
}

void ArtworkTest::scalableIconLooksLikeItsPngSize_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("48") << 48;
    QTest::newRow("128") << 128;
    QTest::newRow("256") << 256;
}

void ArtworkTest::scalableIconLooksLikeItsPngSize()
{
    QFETCH(int, size);
    QSvgRenderer svg(_committed + u'/' + appIcon.arg(QStringLiteral("scalable"), QStringLiteral("svg")));
    QVERIFY(svg.isValid());
    QImage rendered(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the SVG need not cover all of them.
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    // Painting must be finished before the pixels are read.
    painter.end();

    const QString sized = QStringLiteral("%1x%1").arg(size);
    const QImage png
        = QImage(_committed + u'/' + appIcon.arg(sized, QStringLiteral("png"))).convertToFormat(QImage::Format_ARGB32);
    // A PNG that did not load has size 0 x 0 and fails here, before unmatchedShare() would divide
    // by its pixel count.
    QCOMPARE(png.size(), rendered.size());
    // A shape found only in the SVG raises the first share, one found only in the PNG raises the
    // second. At size 48 there are 2304 pixels, so the 0.004 limit lets 9 unmatched ones pass and
    // fails at 10.
    const double svgOnly = unmatchedShare(rendered, png, 40);
    const double pngOnly = unmatchedShare(png, rendered, 40);
    qInfo("unmatched: %.4f of the SVG, %.4f of the PNG", svgOnly, pngOnly);
    QVERIFY2(svgOnly < 0.004 && pngOnly < 0.004, "the scalable icon is not the drawing of the PNG icons");
}

// Runs on a QCoreApplication, so no display is needed; painting goes to a QImage only.
QTEST_GUILESS_MAIN(ArtworkTest)
#include "test_artwork.moc"
