#include "KorvaneBar/Session.h"

#include "KorvaneBar/PanelLanguage.h"
#include "KorvaneConfig.h"
#include "KorvaneCore/Copy.h"
#include "Platform/IdentityClient.h"

#include <QCollator>
#include <QProcessEnvironment>

#include <algorithm>

namespace korvane::bar {
namespace {

constexpr int membershipPageSize = 100;

// The panel's language, not the process locale: a C or POSIX session would order by code point and
// put "Ä" after "z".
QCollator collatorFor(const QString &language)
{
    QCollator collator(QLocale(Copy(language).german() ? QLocale::German : QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

const QString Session::keychainService = QString(config::bundleId) + QStringLiteral(".session");

QString Session::builtInPublishableKey()
{
    return QString(config::builtInPublishableKey);
}

Session::Session(platform::IdentityClient &identity, const platform::ApplicationInfo &application)
    : m_identity(&identity)
    , m_application(&application)
{}

void Session::configure(const QProcessEnvironment &environment, const QString &bundleId) const
{
    const QString keyVariable = QStringLiteral("KORVANE_CLERK_KEY");
    platform::IdentityClient::Setup setup;
    setup.publishableKey =
        environment.contains(keyVariable) ? environment.value(keyVariable) : builtInPublishableKey();
    setup.redirectUrl = bundleId + QStringLiteral("://callback");
    setup.callbackScheme = bundleId;
    setup.keychainService = keychainService;
    m_identity->configure(setup);
}

std::optional<QString> Session::organizationId() const
{
    const auto active = m_identity->activeOrganization();
    return active ? std::optional<QString>(active->id) : std::nullopt;
}

std::optional<QString> Session::organizationName() const
{
    const auto active = m_identity->activeOrganization();
    return active ? std::optional<QString>(active->name) : std::nullopt;
}

QCoro::Task<QList<OrganizationChoice>> Session::organizations() const
{
    if (!m_identity->hasUser())
        co_return QList<OrganizationChoice>();
    const QString language = panelLanguage(*m_application);

    auto asking = m_identity->organizationMemberships(1, membershipPageSize);
    const QList<platform::IdentityClient::Organization> memberships = co_await asking;

    QList<OrganizationChoice> choices;
    choices.reserve(memberships.size());
    for (const auto &membership : memberships)
        choices.append(OrganizationChoice{membership.id, membership.name});

    const QCollator collator = collatorFor(language);
    std::stable_sort(choices.begin(), choices.end(),
                     [&collator](const OrganizationChoice &a, const OrganizationChoice &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    co_return choices;
}

QCoro::Task<> Session::activate(QString organizationId) const
{
    const std::optional<QString> session = m_identity->sessionId();
    if (!session)
        co_return;
    auto activating = m_identity->setActiveOrganization(*session, std::move(organizationId));
    co_await activating;
}

QCoro::Task<> Session::signIn() const
{
    auto signingIn = m_identity->signInWithHostedPage();
    co_await signingIn;
}

} // namespace korvane::bar
