#include "Platform/Linux/KeychainSecretStore.h"

#include "KorvaneCore/DeleteLater.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

#include <memory>

namespace korvane::platform {
namespace {

Q_LOGGING_CATEGORY(secretsLog, "korvane.secrets")

template <typename Job>
using JobHandle = std::unique_ptr<Job, DeleteLater>;

template <typename Job>
JobHandle<Job> makeJob(const QString &service, const QString &key)
{
    JobHandle<Job> job(new Job(service));
    job->setAutoDelete(false);
    // QtKeychain's fallback would write the secret in the clear into a settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QString describeFailure(const QKeychain::Job &job)
{
    const auto kind = [&job] {
        switch (job.error()) {
        case QKeychain::AccessDeniedByUser:
            return QStringLiteral("access refused by the user");
        case QKeychain::AccessDenied:
            return QStringLiteral("access denied, the keyring may be locked");
        case QKeychain::NoBackendAvailable:
            return QStringLiteral("no Secret Service");
        default:
            return QStringLiteral("failed (QtKeychain error %1)").arg(int(job.error()));
        }
    }();
    return job.errorString().isEmpty() ? kind : kind + QStringLiteral(": ") + job.errorString();
}

} // namespace

QCoro::Task<> KeychainSecretStore::run(QKeychain::Job *job)
{
    // Listening starts before the job does: a job that fails at once still reports its end.
    auto finishing = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finishing;
}

void KeychainSecretStore::keepInMemoryFromNowOn()
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(secretsLog)
        << "The Secret Service cannot be reached: the sign-in lasts until the application quits";
}

QCoro::Task<SecretRead> KeychainSecretStore::read(QString service, QString key)
{
    if (m_memoryOnly) {
        const auto found = m_memory.constFind({service, key});
        if (found != m_memory.cend())
            co_return SecretRead::found(*found);
        co_return SecretRead::failed(QStringLiteral("the Secret Service could not be reached earlier"));
    }
    const auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
    auto running = run(job.get());
    co_await running;
    switch (job->error()) {
    case QKeychain::NoError:
        co_return SecretRead::found(job->textData());
    case QKeychain::EntryNotFound:
        co_return SecretRead::nothingStored();
    default:
        // Only the service's own "not found" tells that nothing is stored; anything else says
        // nothing about what the keyring holds.
        co_return SecretRead::failed(describeFailure(*job));
    }
}

QCoro::Task<> KeychainSecretStore::write(QString service, QString key, QString secret)
{
    if (!m_memoryOnly) {
        const auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
        job->setTextData(secret);
        auto running = run(job.get());
        co_await running;
        if (job->error() == QKeychain::NoError)
            co_return;
        keepInMemoryFromNowOn();
    }
    m_memory.insert({service, key}, secret);
}

QCoro::Task<> KeychainSecretStore::remove(QString service, QString key)
{
    m_memory.remove({service, key});
    if (m_memoryOnly)
        co_return;
    const auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
    auto running = run(job.get());
    co_await running;
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        keepInMemoryFromNowOn();
}

} // namespace korvane::platform
