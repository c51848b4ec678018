/*
 * Drives the application shell from outside through QtTest: service creation, the first screen and
 * window, the bundled images and the icon font. Service tests hand setupLocator a factory for the
 * protected store, then watch the registry and the store's read count while login screens are
 * built. Window tests check the placement arithmetic on tables of rectangles first and then on a
 * real window. Image tests go from asset path to pixmap and from QImage to pixel file bytes and
 * back, malformed bytes included. A slot ending in _data supplies the rows for the slot of the
 * same name without that ending.
 */
#include "pages/login.h"
#include "repositories/auth_repository.h"
#include "services/auth_service.h"
#include "services/service_locator.h"
#include "services/storage_service.h"
#include "widgets/assets.h"
#include "widgets/first_window.h"
#include "widgets/pixel_file.h"

#include "support/lookup.h"
#include "support/stdout_capture.h"
#include "support/ui_client.h"

#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A store that counts what is asked of it.
class CountingStore : public MemoryStore {
public:
    // Counts before delegating, so a read that finds nothing is counted too. Writes are not
    // counted, which lets a test fill the store and still expect zero reads.
    std::optional<std::string> read() override
    {
        ++reads;
        return MemoryStore::read();
    }
    // Atomic so that a read made on another thread would be counted without a data race.
    std::atomic<int> reads = 0;
};

struct Unregistered {};

} // namespace

class TestShellApp : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots and points QStandardPaths at test locations, so that the
    // tests do not touch the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The login screen's lookup of AuthService creates the three services, each once, finished in
    // the order StorageService, AuthRepository, AuthService; later lookups create nothing.
    void registryCreatesEachServiceOnceOnFirstLookup()
    {
        // The test keeps its own shared pointer, so the read count can still be checked after the
        // registry has been given the store.
        auto store = std::make_shared<CountingStore>();
        int storesOpened = 0;
        // The factory captures locals by reference, so it must not be called once this function
        // has returned. Its cast makes the return type the base pointer.
        setupLocator([&] {
            ++storesOpened;
            return std::static_pointer_cast<ProtectedStore>(store);
        });
        ServiceRegistry &registry = getIt();
        // Registering must create nothing, so these checks have to come before the first login
        // screen and before any get, which would itself create a service.
        QVERIFY(registry.creationOrder().empty());
        QVERIFY(!registry.isCreated<StorageService>());
        QVERIFY(!registry.isCreated<AuthRepository>());
        QVERIFY(!registry.isCreated<AuthService>());
        QCOMPARE(storesOpened, 0);

        {
            Login login;
            const std::vector<std::type_index> expected{typeid(StorageService), typeid(AuthRepository),
                                                        typeid(AuthService)};
            QVERIFY(registry.creationOrder() == expected);
        }
        // Fetched only after the order has been checked, because get creates what does not exist
        // yet. Asking twice must give the same pointer.
        const auto storage = registry.get<StorageService>();
        QCOMPARE(registry.get<StorageService>(), storage);
        const auto repository = registry.get<AuthRepository>();
        QCOMPARE(registry.get<AuthRepository>(), repository);
        const auto service = registry.get<AuthService>();
        {
            Login second;
        }
        QCOMPARE(registry.get<AuthService>(), service);
        QCOMPARE(registry.creationOrder().size(), size_t(3));
        QCOMPARE(storesOpened, 1);
        QCOMPARE(repository->baseUrl(), baseUrl() + u"/"_s);
        // Building the services opens the store, but its content must stay unread.
        QCOMPARE(store->reads.load(), 0);
    }

    // Covers two refusals: a type that was never registered, and a type whose factory asks for
    // that same type while it is still being made.
    void registryRefusesWhatItCannotMake()
    {
        ServiceRegistry registry;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.get<Unregistered>());
        // The inner get throws, so the return below it is not reached. The exception has to pass
        // out through the outer get, and the type must not count as created afterwards.
        registry.registerLazySingleton<Unregistered>([&registry] {
            registry.get<Unregistered>();
            return std::make_shared<Unregistered>();
        });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.get<Unregistered>());
        QVERIFY(!registry.isCreated<Unregistered>());
    }

    // With a token already stored the client still opens on the login screen, alone on its stack,
    // and reads nothing from the store.
    void opensOnLoginWithTokenStored()
    {
        UiClient client;
        client.storeToken(u"guardado"_s);
        auto counting = std::make_shared<CountingStore>();
        // Copies the stored bytes into the counting store, so the token must have been stored by
        // the client first.
        counting->write(*client.store->bytes());
        // Set up before the client opens, so that the window is built on the counting store.
        setupLocator([counting] { return std::static_pointer_cast<ProtectedStore>(counting); });

        auto app = client.open();
        QVERIFY(app);
        QVERIFY(topScreen<Login>(app->frame()));
        QVERIFY(topScreen<Login>(app->frame())->isVisible());
        QCOMPARE(app->frame()->stack()->count(), 1);
        QCOMPARE(app->windowTitle(), QString());
        QCOMPARE(app->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(counting->reads.load(), 0);
        QVERIFY(client.backend.requests().empty());
    }

    void firstWindowPlacement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");

        // Left, top, right, bottom: the frame adds 16 to the width and 39 to the height.
        const QMargins windowsFrame(8, 31, 8, 8);
        // The outer size is 1296 x 839, leaving 624 and 201 spare. Half of each, rounded down,
        // plus the left and top margins gives 312 + 8 = 320 and 100 + 31 = 131.
        QTest::newRow("large screen: preferred size, centred")
            << QRect(0, 0, 1920, 1040) << windowsFrame << QSize(400, 300) << QRect(320, 131, 1280, 800);
        // The width fits, but the height is cut to 728 - 39 = 689.
        QTest::newRow("1366x768 laptop, taskbar below")
            << QRect(0, 0, 1366, 728) << windowsFrame << QSize(400, 300) << QRect(43, 31, 1280, 689);
        QTest::newRow("1920x1080 at 150 %, taskbar below")
            << QRect(0, 0, 1280, 680) << windowsFrame << QSize(400, 300) << QRect(8, 31, 1264, 641);
        QTest::newRow("no frame known yet")
            << QRect(0, 0, 1280, 720) << QMargins() << QSize(400, 300) << QRect(0, 0, 1280, 720);
        // Same size as the laptop row, shifted by the screen's origin: -1366 + 43 = -1323 and 40 +
        // 31 = 71.
        QTest::newRow("second screen to the left, taskbar on top")
            << QRect(-1366, 40, 1366, 728) << windowsFrame << QSize(400, 300) << QRect(-1323, 71, 1280, 689);
        QTest::newRow("smaller than the minimum: top-left kept on screen")
            << QRect(100, 50, 640, 480) << windowsFrame << QSize(700, 500) << QRect(108, 81, 700, 500);
    }
    void firstWindowPlacement()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        const QRect client = ::firstWindowGeometry(available, frame, minimum);
        QCOMPARE(client, expected);
        const QRect outer = client.marginsAdded(frame);
        // Containment is demanded only where the minimum size plus frame fits. In the last row 700
        // + 16 exceeds 640, so the window must overhang and only the exact rectangle is compared.
        if (minimum.width() + frame.left() + frame.right() <= available.width()
            && minimum.height() + frame.top() + frame.bottom() <= available.height())
            QVERIFY2(available.contains(outer), "the frame leaves the work area");
    }

    // The real window, as the program opens it: inside its screen's work area, whose size here is
    // the offscreen screen's, smaller than the preferred size.
    void firstWindowFitsItsScreen()
    {
        UiClient client;
        MyApp app;
        showFirstWindow(app);
        // The frame margins and the final geometry are dependable only once the window is on
        // screen, so the wait comes before they are read.
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QRect available = app.screen()->availableGeometry();
        // On a larger screen the preferred size would fit and the shrinking would go untested.
        QVERIFY2(available.width() < firstWindowPreferredSize.width(), "the test needs a small screen");
        QVERIFY(available.contains(app.frameGeometry()));
        const QMargins frame = app.windowHandle()->frameMargins();
        // Room for the client area once the frame is taken off. boundedTo then picks the smaller
        // width and the smaller height separately.
        const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        QCOMPARE(app.size(), firstWindowPreferredSize.boundedTo(room));
        auto *login = topScreen<Login>(app.frame());
        STOP_IF_FAILED();
        QVERIFY(login->isVisible());
    }

    // A default QSize is invalid and marks a path that must give no image: the two directories
    // differ in case, and each file answers to one spelling only.
    void imagesAtTheirAssetPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << u"assets/images/logoUloVant1.png"_s << QSize(400, 400);
        QTest::newRow("wordmark") << u"Assets/Images/text.png"_s << QSize(400, 200);
        QTest::newRow("wordmark, other case") << u"assets/images/text.png"_s << QSize();
        QTest::newRow("logo, other case") << u"Assets/Images/logoUloVant1.png"_s << QSize();
    }

    void imagesAtTheirAssetPaths()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QPixmap image = assetImage(path);
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }

    // What the login shows is, pixel for pixel, what a reader of the committed PNG file gets.
    void imagesShowThePixelsOfTheirPngFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pngFile");
        QTest::newRow("logo") << u"assets/images/logoUloVant1.png"_s << u"images/logoUloVant1.png"_s;
        QTest::newRow("wordmark") << u"Assets/Images/text.png"_s << u"images/text.png"_s;
    }

    void imagesShowThePixelsOfTheirPngFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, pngFile);
        const QImage png(QStringLiteral(ULOVANT_ASSETS_DIR "/") + pngFile, "PNG");
        // Without this, a PNG that failed to load could match an asset that also failed, as both
        // would be null.
        QVERIFY(!png.isNull());
        const QImage shown = assetImage(path).toImage();
        // Both sides are brought to one format so that the comparison is about pixels and not
        // about how they are stored.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // A pixel file gives back the image it was made of, whether its bytes lie on 32-bit
    // boundaries (shown in place) or not (copied).
    void pixelFileKeepsItsImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("offset");
        QTest::newRow("aligned") << QSize(7, 5) << 0;
        QTest::newRow("one byte off") << QSize(7, 5) << 1;
        QTest::newRow("three bytes off") << QSize(1, 300) << 3;
        QTest::newRow("a single pixel") << QSize(1, 1) << 2;
    }

    void pixelFileKeepsItsImage()
    {
        QFETCH(QSize, size);
        QFETCH(int, offset);
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            // Colour and alpha vary with both coordinates, so swapped rows or columns would show.
            // qRgba keeps the low 8 bits of each channel, so large products wrap: y = 299 gives
            // green 5083, stored as 219.
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(x * 31, y * 17, (x + y) * 7, (x * 13 + y * 29) % 256));
        }
        const QByteArray file = pixelFile(image);
        // A buffer that begins on a 32-bit boundary, the file placed offset bytes into it.
        std::vector<quint32> buffer(std::size_t(file.size() + offset) / 4 + 1);
        // The quint32 elements fix the alignment, so the offset alone decides it. A 7 x 5 file has
        // 16 + 140 = 156 bytes; at offset 1 that is 157 bytes in 40 words, or 160 bytes.
        char *start = reinterpret_cast<char *>(buffer.data()) + offset;
        std::memcpy(start, file.constData(), std::size_t(file.size()));
        // The image may use these bytes in place, so the buffer must outlive it.
        const QImage read = imageInPixelFile(QByteArrayView(start, file.size()));
        QCOMPARE(read.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(read, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void malformedPixelFileIsNoImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid file of 16 + 3 * 2 * 4 = 40 bytes, which the rows below cut, extend or give
        // another header.
        const QByteArray good = pixelFile(QImage(3, 2, QImage::Format_ARGB32_Premultiplied));
        const auto header = [](quint32 width, quint32 height) {
            QByteArray bytes("ARGB32PM");
            // Width, then height, lowest byte first: 3 becomes 03 00 00 00 and 65536 becomes 00 00
            // 01 00.
            for (const quint32 side : {width, height}) {
                for (int shift = 0; shift < 32; shift += 8)
                    bytes.append(char((side >> shift) & 0xFF));
            }
            return bytes;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header cut short") << good.left(12);
        // The PNG signature is also 8 bytes long, so sides and length stay valid and only the
        // leading tag is wrong.
        QTest::newRow("another kind of file") << QByteArray("\x89PNG\r\n\x1a\n") + good.mid(8);
        QTest::newRow("last pixel missing") << good.chopped(4);
        QTest::newRow("a byte too many") << good + 'x';
        QTest::newRow("no width") << header(0, 2) + good.mid(16);
        // Zero pixels need zero bytes, so the length agrees with the header and the zero side
        // itself must be refused.
        QTest::newRow("no height") << header(3, 0) + QByteArray();
        // 65536 x 65536 pixels of 4 bytes is 2^34 bytes, 0 in 32 bits: the size check must not wrap.
        QTest::newRow("sides beyond any screen") << header(65536, 65536);
    }

    void malformedPixelFileIsNoImage()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(imageInPixelFile(bytes).isNull());
    }

    // The standard output carries only the application's own lines; a font that cannot be loaded
    // is reported on the standard error.
    void aFontThatDoesNotLoadIsReportedOnTheErrorStream()
    {
        // Asked for before capturing starts, so nothing printed while loading the icon font can
        // end up in the captured text.
        QVERIFY(!iconFontFamily().isEmpty());
        StdoutCapture output;
        // Both captures must be running before the failing load, as the message has to appear on
        // one stream and leave the other empty.
        OutputCapture errors(OutputCapture::Stream::Error);
        QCOMPARE(loadFontFamily(u":/fonts/missing.ttf"_s), QString());
        QCOMPARE(output.finish(), QString());
        QCOMPARE(errors.finish(), u"fonts: :/fonts/missing.ttf could not be loaded\n"_s);
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestShellApp)
#include "test_shell_app.moc"
