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

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString service, QString key)
{
    if (!m_memoryOnly) {
        const auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
        auto running = run(job.get());
        co_await running;
        if (job->error() == QKeychain::NoError)
            co_return std::optional<QString>(job->textData());
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        keepInMemoryFromNowOn();
    }
    const auto found = m_memory.constFind({service, key});
    co_return found == m_memory.cend() ? std::nullopt : std::optional<QString>(*found);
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
