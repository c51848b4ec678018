#include "platform/keychain/keychain_store.h"

#include "platform/keychain/keychain_thread.h"
#include "platform/store_error.h"

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace {

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// Makes a job with makeJob on the keychain thread, runs it there and waits for its end. makeJob
// keeps copies of what it needs: a wait that ends at the application's exit leaves it behind.
template<typename MakeJob>
JobResult runJob(MakeJob makeJob)
{
    // Written by the job before it reports its end, and read only after that.
    auto result = std::make_shared<JobResult>();
    runOnKeychainThread([result, makeJob = std::move(makeJob)](std::function<void()> finished) {
        QKeychain::Job *job = makeJob();
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [result, finished](QKeychain::Job *done) {
            *result = JobResult{done->error(), done->errorString(), {}};
            if (const auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                result->data = reading->binaryData();
            finished();
        });
        job->start();
    });
    return std::move(*result);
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
    const JobResult result = runJob([service = _service, key = _key] {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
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
    const JobResult result = runJob([service = _service, key = _key, data = QByteArray::fromStdString(bytes)] {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setBinaryData(data);
        return job;
    });
    if (result.error != QKeychain::NoError)
        throwUnavailable(result);
}

void KeychainStore::remove()
{
    const JobResult result = runJob([service = _service, key = _key] {
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throwUnavailable(result);
}
