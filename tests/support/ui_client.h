#pragma once

// A client set up the way a UI test needs it: an in-memory token store and a loopback TLS backend
// of its own (optionally behind a HeldRelay), registered before any screen is made. Link the test
// with ulovant_ui. UiClient answers with a ScriptedBackend; BasicUiClient<B> takes any backend made
// from the test TLS server files that tells its baseUrl().

#include "app.h"
#include "platform/key_value_store.h"
#include "services/service_locator.h"
#include "support/held_relay.h"
#include "support/lookup.h"
#include "support/memory_store.h"
#include "support/test_tls.h"
#include "widgets/app_frame.h"
#include "widgets/screen_stack.h"

#include "scripted_backend.h"

#include <QString>
#include <QTest>

#include <memory>
#include <optional>

template<typename Backend>
struct BasicUiClient {
    enum class Route { Direct, Held };

    explicit BasicUiClient(Route route = Route::Direct)
        : backend(TestTls::instance().trustedServer())
        , store(std::make_shared<MemoryStore>())
    {
        const QString backendUrl = QString::fromStdString(backend.baseUrl());
        if (route == Route::Held)
            relay = std::make_unique<HeldRelay>(quint16(backendUrl.section(u':', -1).toUInt()));
        setBaseUrlForTests(relay ? relay->baseUrl() : backendUrl);
        setupLocator([s = store] { return std::static_pointer_cast<ProtectedStore>(s); });
    }

    // The root window, shown at that size (1280 x 800 unless told otherwise).
    std::unique_ptr<MyApp> open(QSize size = QSize(1280, 800))
    {
        auto app = std::make_unique<MyApp>();
        app->resize(size);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get()))
            return nullptr;
        return app;
    }

    // The access token in the store, read as the application would find it.
    std::optional<QString> storedToken()
    {
        const auto token = KeyValueStore(*store).get("authToken");
        return token ? std::optional<QString>(QString::fromStdString(*token)) : std::nullopt;
    }
    void storeToken(const QString &token) { KeyValueStore(*store).set("authToken", token.toStdString()); }

    Backend backend;
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<HeldRelay> relay;
};

using UiClient = BasicUiClient<backend_sim::ScriptedBackend>;

// The screen on top of the frame's stack, as W.
template<typename W>
W *topScreen(const AppFrame *frame)
{
    return requireCast<W>(frame->stack()->top(), "the frame's top screen");
}
