// How every scene of the screenshot tool reads under the palettes a desktop may hand the client:
// its own light one, a dark one and a high-contrast one, with the system's high-contrast setting
// off (the brand look) and on (the system look). Contrast is measured on the rendered pixels.

#include "scene.h"
#include "system_palettes.h"

#include "support/injected_high_contrast.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/look.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// A text as the picture shows it: the background is the area's most frequent colour, the ink the
// pixel farthest from it in luminance (the core of a stroke; the edges are blends).
struct Reading {
    QRgb background = 0;
    double contrast = 1; // 1 where the area holds one colour only
};

Reading readingIn(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[line[x]];
    }
    if (counts.isEmpty())
        return {};
    const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                                return a.second < b.second;
                            })->first;
    const double backgroundLuminance = luminance(background);
    double farthest = backgroundLuminance;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it) {
        const double l = luminance(*it);
        if (std::abs(l - backgroundLuminance) > std::abs(farthest - backgroundLuminance))
            farthest = l;
    }
    return {background,
            (std::max(farthest, backgroundLuminance) + 0.05) / (std::min(farthest, backgroundLuminance) + 0.05)};
}

// One text on the screen: what it says and where it is drawn, in window coordinates.
struct ShownText {
    QString key; // the same text of the same scene has the same key under every palette
    QRect area;
};

QString plainText(const QString &text, Qt::TextFormat format)
{
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

// Whether the text at that widget is the top of what the window shows there. A text under the
// open side menu's or the edit dialog's dimming layer is left out: the layer dims it on purpose
// while the menu or the dialog is in use.
bool onTop(QWidget *window, QWidget *widget, const QRect &area)
{
    QWidget *top = window->childAt(area.center());
    return top && (top == widget || widget->isAncestorOf(top) || top->isAncestorOf(widget));
}

// The texts the window shows: labels, buttons, the text (or hint) of text fields and drop-downs,
// and each visible tile's name and occupancy word. Buttons and fields are read inside their
// frame, so that a border is not taken for the text.
std::vector<ShownText> shownTexts(QWidget *window)
{
    std::vector<ShownText> texts;
    const QRect inside = window->rect();
    const auto add = [&](QWidget *widget, const QString &what, QRect area) {
        area = QRect(widget->mapTo(window, area.topLeft()), area.size()) & inside;
        if (!what.trimmed().isEmpty() && !area.isEmpty() && onTop(window, widget, area))
            texts.push_back({u"%1 \"%2\""_s.arg(QString::fromLatin1(widget->metaObject()->className()), what), area});
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        const QRect visible = widget->visibleRegion().boundingRect();
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            add(label, plainText(label->text(), label->textFormat()), label->contentsRect() & visible);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            add(button, button->text(), button->rect().adjusted(4, 4, -4, -4) & visible);
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            const QString shown = field->text().isEmpty() ? field->placeholderText() : field->displayText();
            add(field, shown, field->contentsRect().adjusted(2, 2, -2, -2) & visible);
        } else if (auto *dropDown = qobject_cast<QComboBox *>(widget)) {
            const QString shown = dropDown->currentIndex() < 0 ? dropDown->placeholderText() : dropDown->currentText();
            // Its arrow is left out.
            add(dropDown, shown, dropDown->rect().adjusted(4, 4, -24, -4) & visible);
        } else if (auto *grid = qobject_cast<ListaDeVagas *>(widget)) {
            QFont font = grid->font();
            font.setPixelSize(ListaDeVagas::textPixelSize);
            const int line = QFontMetrics(font).height();
            QWidget *viewport = grid->viewport();
            const auto [first, end] = grid->visibleTiles();
            for (qsizetype i = first; i < end; ++i) {
                // A one-line name over the box, the word under it.
                const QRect cell = grid->tileRect(i) & viewport->rect();
                const QRect tile = grid->tileRect(i);
                const QString name = grid->tileAccessibleName(i).section(u", "_s, 0, 0);
                const int wordTop = tile.top() + line + ListaDeVagas::boxSize + ListaDeVagas::gapBelowBox;
                add(viewport, u"tile %1, name"_s.arg(name), QRect(tile.left(), tile.top(), tile.width(), line) & cell);
                add(viewport, u"tile %1, word"_s.arg(name), QRect(tile.left(), wordTop, tile.width(), line) & cell);
            }
        }
    }
    return texts;
}

// Every text of a window as its picture shows it, by key.
std::map<QString, Reading> readings(QWidget *window, const QImage &shown)
{
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    std::map<QString, Reading> measured;
    for (const ShownText &text : shownTexts(window)) {
        // Two texts alike on one screen (two "Livre" words) keep their own entries.
        QString key = text.key;
        for (int n = 2; measured.contains(key); ++n)
            key = text.key + u" #%1"_s.arg(n);
        measured[key] = readingIn(picture, text.area);
    }
    return measured;
}

// The least contrast WCAG asks of large text and of what is needed to see a control; normal text
// asks 4.5:1.
constexpr double legible = 3.0;
constexpr double normalTextLegible = 4.5;

struct Setting {
    SystemPalette palette;
    bool highContrastOn;
};

const std::map<QString, Setting> &settings()
{
    static const std::map<QString, Setting> all = {
        {u"normal palette"_s, {SystemPalette::Normal, false}},
        {u"dark palette"_s, {SystemPalette::Dark, false}},
        {u"high-contrast palette"_s, {SystemPalette::HighContrast, false}},
        {u"high contrast on"_s, {SystemPalette::HighContrast, true}},
        {u"high contrast on, dark palette"_s, {SystemPalette::Dark, true}},
    };
    return all;
}

// The picture with every turning progress indicator painted over: where it stands depends on the
// moment the picture is taken.
QImage withoutSpinners(const PlayedScene &played)
{
    QImage picture = played.picture;
    QPainter painter(&picture);
    for (Spinner *spinner : played.window->findChildren<Spinner *>()) {
        if (spinner->isVisibleTo(played.window.get()))
            painter.fillRect(QRect(spinner->mapTo(played.window.get(), QPoint()), spinner->size()), Qt::magenta);
    }
    return picture;
}

Scene sceneNamed(const QString &name)
{
    for (const Scene &scene : registeredScenes()) {
        if (scene.name == name)
            return scene;
    }
    return {};
}

} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT

    InjectedHighContrastSetting *_highContrast = nullptr;
    std::unique_ptr<LookSwitch> _look;

    // A scene under the normal palette, as its picture shows it; each scene is played so once.
    struct NormalLook {
        QImage picture; // without spinners
        std::map<QString, Reading> texts;
    };
    std::map<QString, NormalLook> _normalLooks;

    PlayedScene _play(const QString &sceneName, const Setting &setting)
    {
        useSystemPalette(setting.palette);
        _highContrast->turn(setting.highContrastOn);
        return playScene(sceneNamed(sceneName));
    }

    const NormalLook &_normalLook(const QString &sceneName)
    {
        auto known = _normalLooks.find(sceneName);
        if (known == _normalLooks.end()) {
            const PlayedScene played = _play(sceneName, settings().at(u"normal palette"_s));
            NormalLook look;
            if (played.window)
                look = {withoutSpinners(played), readings(played.window.get(), played.picture)};
            known = _normalLooks.emplace(sceneName, std::move(look)).first;
            cleanup();
        }
        return known->second;
    }

    static void _everyScene()
    {
        QTest::addColumn<QString>("scene");
        for (const Scene &scene : registeredScenes())
            QTest::newRow(qPrintable(scene.name)) << scene.name;
    }

    static void _scenesBySetting(std::initializer_list<QString> settingNames)
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("setting");
        for (const Scene &scene : registeredScenes()) {
            for (const QString &setting : settingNames)
                QTest::addRow("%s, %s", qPrintable(scene.name), qPrintable(setting)) << scene.name << setting;
        }
    }

    // How the texts shown differ from the texts expected; empty where they do not.
    static QString _mismatch(const std::map<QString, Reading> &shown, const std::map<QString, Reading> &expected)
    {
        if (shown.size() != expected.size())
            return u"%1 texts instead of %2"_s.arg(shown.size()).arg(expected.size());
        for (const auto &[text, reading] : shown) {
            const auto wanted = expected.find(text);
            if (wanted == expected.end())
                return text + u" not expected"_s;
            if (reading.background != wanted->second.background)
                return u"%1 on %2 instead of %3"_s.arg(text, QColor(reading.background).name(),
                                                       QColor(wanted->second.background).name());
            if (std::abs(reading.contrast - wanted->second.contrast) >= 0.01)
                return u"%1 at %2:1 instead of %3:1"_s.arg(text).arg(reading.contrast).arg(wanted->second.contrast);
        }
        return {};
    }

    // The window shows the texts expected within a moment (the new colours arrive through posted
    // events).
    static void _waitForReadings(const PlayedScene &running, const std::map<QString, Reading> &expected)
    {
        QString why;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (why = _mismatch(readings(running.window.get(), running.window->grab().toImage()), expected)).isEmpty(),
            qPrintable(why), 3000);
    }

private slots:
    void initTestCase()
    {
        auto setting = std::make_unique<InjectedHighContrastSetting>();
        _highContrast = setting.get();
        _look = std::make_unique<LookSwitch>(std::move(setting));
        QVERIFY(!registeredScenes().empty());
    }

    void cleanup()
    {
        useSystemPalette(SystemPalette::Normal);
        _highContrast->turn(false);
    }

    // One set of colours: whatever palette the desktop hands over, the brand look paints every
    // pixel as it does under the normal one.
    void brandLookIgnoresTheSystemPalette_data() { _scenesBySetting({u"dark palette"_s, u"high-contrast palette"_s}); }

    void brandLookIgnoresTheSystemPalette()
    {
        QFETCH(QString, scene);
        QFETCH(QString, setting);
        const NormalLook &normal = _normalLook(scene);
        const PlayedScene other = _play(scene, settings().at(setting));
        QVERIFY(!normal.picture.isNull() && other.window);
        QCOMPARE(withoutSpinners(other), normal.picture);
    }

    // Every text the normal look shows legibly (3:1 or more) stays so under every palette; with
    // high contrast on, every text reaches 4.5:1, those the brand look shows faintly included.
    void textsStayLegible_data()
    {
        _scenesBySetting({u"dark palette"_s, u"high-contrast palette"_s, u"high contrast on"_s});
    }

    void textsStayLegible()
    {
        QFETCH(QString, scene);
        QFETCH(QString, setting);
        const std::map<QString, Reading> &before = _normalLook(scene).texts;
        const PlayedScene other = _play(scene, settings().at(setting));
        QVERIFY(other.window);
        const std::map<QString, Reading> after = readings(other.window.get(), other.picture);
        QVERIFY(!before.empty());

        const bool highContrast = settings().at(setting).highContrastOn;
        QStringList illegible;
        QString worst;
        double worstContrast = 100;
        for (const auto &[text, reading] : after) {
            const auto normalReading = before.find(text);
            QVERIFY2(normalReading != before.end(), qPrintable(u"%1 is not shown in the normal look"_s.arg(text)));
            const double contrast = reading.contrast;
            const double normalContrast = normalReading->second.contrast;
            const bool checked = highContrast || normalContrast >= legible;
            if (!checked)
                continue;
            if (contrast < worstContrast) {
                worstContrast = contrast;
                worst = u"%1: %2:1 (normal look %3:1)"_s.arg(text)
                            .arg(contrast, 0, 'f', 2)
                            .arg(normalContrast, 0, 'f', 2);
            }
            if (contrast < (highContrast ? normalTextLegible : legible))
                illegible << u"%1 at %2:1"_s.arg(text).arg(contrast, 0, 'f', 2);
        }
        qInfo("worst text: %s", qPrintable(worst));
        QVERIFY2(illegible.isEmpty(), qPrintable(illegible.join(u"; "_s)));
    }

    // Windows announces high contrast while the client runs: the screens already open take the
    // system's colours, and give them back when it goes off, as if they had been opened so: each
    // text shows on the same background with the same contrast. (Pictures are not compared whole:
    // taking the new colours lays the screen out again, which may move a control by a pixel.)
    void highContrastSwitchesWhileRunning_data() { _everyScene(); }

    void highContrastSwitchesWhileRunning()
    {
        QFETCH(QString, scene);
        const PlayedScene openedOn = _play(scene, settings().at(u"high contrast on"_s));
        const PlayedScene openedOff = _play(scene, settings().at(u"high-contrast palette"_s));
        QVERIFY(openedOn.window && openedOff.window);
        QVERIFY(openedOn.picture != openedOff.picture);

        const PlayedScene running = _play(scene, settings().at(u"high-contrast palette"_s));
        _highContrast->turn(true);
        _waitForReadings(running, readings(openedOn.window.get(), openedOn.picture));
        _highContrast->turn(false);
        _waitForReadings(running, readings(openedOff.window.get(), openedOff.picture));
    }

    // With high contrast on, the system changes its palette (another high-contrast theme chosen):
    // the screens already open take the new colours.
    void systemPaletteChangesWhileHighContrast_data() { _everyScene(); }

    void systemPaletteChangesWhileHighContrast()
    {
        QFETCH(QString, scene);
        const PlayedScene openedDark = _play(scene, settings().at(u"high contrast on, dark palette"_s));
        const PlayedScene running = _play(scene, settings().at(u"high contrast on"_s));
        QVERIFY(openedDark.window && running.window);
        useSystemPalette(SystemPalette::Dark);
        _waitForReadings(running, readings(openedDark.window.get(), openedDark.picture));
    }
};

QTEST_MAIN(TestThemeContrast)
#include "test_theme_contrast.moc"
