#include "Platform/Linux/KeychainSecretStore.h"

#include "KorvaneCore/DeleteLater.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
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

// The attributes under which QtKeychain keeps a secret in the Secret Service.
QDBusArgument keychainAttributes(const QString &service, const QString &key)
{
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto &[name, value] :
         {std::pair{QStringLiteral("user"), key}, std::pair{QStringLiteral("server"), service}}) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    return attributes;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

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
    case QKeychain::EntryNotFound: {
        auto confirming = confirmNothingStored(service, key);
        co_return co_await confirming;
    }
    default:
        // Only the service's own "not found" tells that nothing is stored; anything else says
        // nothing about what the keyring holds.
        co_return SecretRead::failed(describeFailure(*job));
    }
}

// QtKeychain reads an item of a locked keyring that nobody unlocks (no prompter, or a prompt
// dismissed) as not found; the Secret Service itself tells locked items apart.
QCoro::Task<SecretRead> KeychainSecretStore::confirmNothingStored(QString service, QString key) const
{
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(keychainAttributes(service, key));
    const QDBusPendingCall searching = m_bus.asyncCall(search);
    const QDBusMessage answer = co_await searching;
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 2)
        co_return SecretRead::failed(
            QStringLiteral("the Secret Service did not confirm that nothing is stored: ") +
            answer.errorMessage());
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(answer.arguments().at(1));
    if (!locked.isEmpty())
        co_return SecretRead::failed(QStringLiteral("the keyring is locked"));
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(answer.arguments().at(0));
    if (!unlocked.isEmpty())
        co_return SecretRead::failed(
            QStringLiteral("the Secret Service lists the secret that it did not give"));
    co_return SecretRead::nothingStored();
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
