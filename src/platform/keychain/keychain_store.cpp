#include "platform/keychain/keychain_store.h"

#include "platform/store_error.h"

#include <QCoreApplication>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <future>
#include <memory>
#include <utility>

namespace {

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

QThread *keychainThread = nullptr;

void stopKeychainThread()
{
    keychainThread->quit();
    keychainThread->wait();
}

// qtkeychain queues its jobs in one process-wide object that only works while every job runs in
// the thread that object was made in, and while that thread keeps running its event loop (a pool
// thread that ends, or a caller blocked in a wait, would stall the queue for good). So every job
// runs on one thread of its own, which lives until the application object is destroyed.
QObject &keychainContext()
{
    static QObject *context = [] {
        keychainThread = new QThread;
        keychainThread->setObjectName(QStringLiteral("keychain"));
        auto *object = new QObject;
        object->moveToThread(keychainThread);
        keychainThread->start();
        qAddPostRoutine(stopKeychainThread);
        return object;
    }();
    return *context;
}

// Makes a job with makeJob on the keychain thread, runs it there and waits for its end.
template<typename MakeJob>
JobResult runJob(MakeJob makeJob)
{
    // Shared with the slot, so that it outlives set_value even when the caller wakes up and returns
    // before set_value has.
    auto promise = std::make_shared<std::promise<JobResult>>();
    std::future<JobResult> finished = promise->get_future();
    QMetaObject::invokeMethod(
        &keychainContext(),
        [promise, &makeJob] {
            QKeychain::Job *job = makeJob();
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *done) {
                JobResult result{done->error(), done->errorString(), {}};
                if (const auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                    result.data = reading->binaryData();
                promise->set_value(std::move(result));
            });
            job->start();
        },
        Qt::QueuedConnection);
    return finished.get();
}

[[noreturn]] void throwUnavailable(const JobResult &result)
{
    const QString detail = result.errorString.isEmpty()
        ? QStringLiteral("erro %1 do chaveiro do sistema").arg(int(result.error))
        : result.errorString;
    throw StoreError((QStringLiteral("Armazenamento protegido indisponível: ") + detail).toStdString());
}

} // namespace

KeychainStore::KeychainStore(QString service, QString key) : _service(std::move(service)), _key(std::move(key)) {}

std::optional<std::string> KeychainStore::read()
{
    const JobResult result = runJob([this] {
        auto *job = new QKeychain::ReadPasswordJob(_service);
        job->setKey(_key);
        return job;
    });
    if (result.error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (result.error != QKeychain::NoError)
        throwUnavailable(result);
    return result.data.toStdString();
}

void KeychainStore::write(const std::string &bytes)
{
    // Stored as binary data, so whatever bytes the entry holds come back unchanged and a damaged
    // entry is seen as damaged instead of being mended on the way.
    const JobResult result = runJob([this, &bytes] {
        auto *job = new QKeychain::WritePasswordJob(_service);
        job->setKey(_key);
        job->setBinaryData(QByteArray::fromStdString(bytes));
        return job;
    });
    if (result.error != QKeychain::NoError)
        throwUnavailable(result);
}

void KeychainStore::remove()
{
    const JobResult result = runJob([this] {
        auto *job = new QKeychain::DeletePasswordJob(_service);
        job->setKey(_key);
        return job;
    });
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throwUnavailable(result);
}
