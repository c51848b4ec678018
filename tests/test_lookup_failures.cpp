// A helper that cannot find what it looks for fails the test that called it, naming what it looked
// for, and the test program goes on with its next test. The program runs a fixture of its own in
// a child process, where controls the helpers look for have been renamed, and reads its report.

#include "models/ParkingSpaceModel.h"
#include "widgets/ListaDeVagas.h"

#include "support/lookup.h"
#include "support/management_screen.h"
#include "support/screen_controls.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Set in the child's environment: the program runs the fixture instead of its tests.
constexpr const char *fixtureVariable = "ULOVANT_LOOKUP_FIXTURE";

// Gives every object of one name another as it is shown, as a change to a screen would rename a
// control that a helper still looks for by its old name.
class Renaming : public QObject {
public:
    Renaming(QString from, QString to) : _from(std::move(from)), _to(std::move(to)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == _from)
            object->setObjectName(_to);
        return false;
    }

private:
    QString _from;
    QString _to;
};

ParkingSpaceModel space(const QString &name)
{
    return ParkingSpaceModel({.id = name, .floor = 1, .name = name, .isOccupied = false, .type = u"Electric"_s});
}

// A window that holds a grid of two spaces.
struct GridWindow {
    GridWindow()
    {
        window.resize(400, 500);
        auto *layout = new QVBoxLayout(&window);
        grid = new ListaDeVagas(
            std::make_shared<const ListaDeVagas::Vagas>(ListaDeVagas::Vagas{space(u"A1"_s), space(u"A2"_s)}), &window);
        layout->addWidget(grid);
        window.show();
    }

    QWidget window;
    ListaDeVagas *grid = nullptr;
};

// A screen with the e-mail field of the login screen.
struct FormWindow {
    FormWindow()
    {
        window.setObjectName(u"loginScreen"_s);
        auto *layout = new QVBoxLayout(&window);
        email = new QLineEdit(&window);
        email->setObjectName(u"emailField"_s);
        layout->addWidget(email);
        window.show();
    }

    QWidget window;
    QLineEdit *email = nullptr;
};

} // namespace

// Run in the child: two tests whose helpers look for a control by a name it no longer has, and one
// after them that passes.
class LookupFixture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A helper that answers true or false: the edit dialog's floor field goes by another name.
    void editTileWithTheFloorFieldRenamed()
    {
        const Renaming renaming(u"floorField"_s, u"andarField"_s);
        GridWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(editTile(w.grid, &w.window, 0, {.floorText = u"3"_s}));
    }

    // A helper that hands over a pointer: the test stops before it uses the missing field.
    void fieldWithTheFieldRenamed()
    {
        FormWindow w;
        w.email->setObjectName(u"correioField"_s);
        QLineEdit *email = field(&w.window, u"emailField"_s);
        STOP_IF_FAILED();
        email->setText(u"gestor@ulovant.com.br"_s);
    }

    void aLaterTestRuns()
    {
        FormWindow w;
        QLineEdit *email = field(&w.window, u"emailField"_s);
        QVERIFY(email);
        QTest::keyClicks(email, u"gestor@ulovant.com.br"_s);
        QCOMPARE(w.email->text(), u"gestor@ulovant.com.br"_s);
    }
};

class TestLookupFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QProcess fixture;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(fixtureVariable), u"1"_s);
        fixture.setProcessEnvironment(environment);
        fixture.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(fixture.waitForFinished(120000));
        _exitStatus = fixture.exitStatus();
        _exitCode = fixture.exitCode();
        _report = QString::fromUtf8(fixture.readAllStandardOutput()).split(u'\n');
    }

    void aFailedLookupFailsItsTestNamingWhatItLookedFor_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::newRow("editTile") << u"editTileWithTheFloorFieldRenamed"_s
                                  << uR"(no QLineEdit named "floorField" inside EditarVagaDialog "editarVagaDialog")"_s;
        QTest::newRow("field") << u"fieldWithTheFieldRenamed"_s
                               << uR"(no QLineEdit named "emailField" inside QWidget "loginScreen")"_s;
    }

    void aFailedLookupFailsItsTestNamingWhatItLookedFor()
    {
        QFETCH(QString, function);
        QFETCH(QString, message);
        const QString failed = u"FAIL!  : LookupFixture::%1() "_s.arg(function);
        const QStringList failures = _report.filter(failed);
        QVERIFY2(!failures.isEmpty(), qPrintable(_report.join(u'\n')));
        // The lookup's own failure comes first, and it is the lookup's only one.
        QCOMPARE(failures.first(), failed + message);
        QCOMPARE(_report.filter(message).size(), 1);
    }

    void theProgramGoesOnAfterAFailedLookup()
    {
        QCOMPARE(_exitStatus, QProcess::NormalExit);
        // QtTest's exit code counts the failed tests.
        QCOMPARE(_exitCode, 2);
        QVERIFY2(_report.contains(u"PASS   : LookupFixture::aLaterTestRuns()"_s), qPrintable(_report.join(u'\n')));
        QVERIFY(_report.contains(u"PASS   : LookupFixture::cleanupTestCase()"_s));
        QVERIFY(!_report.filter(u"Totals: 3 passed, 2 failed, 0 skipped"_s).isEmpty());
    }

private:
    QProcess::ExitStatus _exitStatus = QProcess::CrashExit;
    int _exitCode = -1;
    QStringList _report;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(fixtureVariable)) {
        LookupFixture fixture;
        return QTest::qExec(&fixture);
    }
    TestLookupFailures test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_lookup_failures.moc"
