// The client as main() runs it, pointed at a test's server, for test_wire_faults: it starts a call
// from a screen and, when told so on its standard input, closes its window, leaving the event loop
// and the process the way the program does when its window is closed.
//
//   wire_fault_client BASE_URL CA_FILE login|reservas
//
// CA_FILE is a PEM certificate the process trusts besides the system's, for a TLS server.

#include "app.h"
#include "pages/gerenciamentoDeReservas.h"
#include "platform/key_value_store.h"
#include "services/service_locator.h"
#include "widgets/app_frame.h"

#include "support/memory_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSslConfiguration>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: wire_fault_client BASE_URL CA_FILE login|reservas\n", stderr);
        return 2;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(arguments[2]);
    QSslConfiguration::setDefaultConfiguration(tls);

    auto store = std::make_shared<MemoryStore>();
    KeyValueStore(*store).set("authToken", "tok-123");
    setBaseUrlForTests(arguments[1]);
    setupLocator([store] { return std::static_pointer_cast<ProtectedStore>(store); });

    MyApp root;
    root.resize(1280, 800);
    root.show();
    if (arguments[3] == u"login") {
        root.findChild<QLineEdit *>(u"emailField"_s)->setText(u"gestor@ulovant.com.br"_s);
        root.findChild<QLineEdit *>(u"senhaField"_s)->setText(u"ulovant123"_s);
        root.findChild<QPushButton *>(u"loginButton"_s)->click();
    } else {
        root.frame()->push(new GerenciamentoDeReserva);
    }

    // Anything on the standard input, or its end, closes the window, as the user would.
    QSocketNotifier order(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&order, &QSocketNotifier::activated, &root, [&root, &order] {
        order.setEnabled(false);
        root.close();
    });
    return application.exec();
}
