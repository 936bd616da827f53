#include "Support/StandInBrowser.h"

#include "Support/Await.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace korvane::testing {
namespace {

QCoro::Task<QUrl> visit(QNetworkAccessManager *network, QUrl page, QString userId)
{
    const std::unique_ptr<QNetworkReply> loading(network->get(QNetworkRequest(page)));
    co_await loading.get();
    const QString html = QString::fromUtf8(loading->readAll());
    const auto action =
        QRegularExpression(QStringLiteral("<form method=\"post\" action=\"([^\"]+)\"")).match(html);
    const auto attempt =
        QRegularExpression(QStringLiteral("name=\"attempt\" value=\"([^\"]+)\"")).match(html);
    if (!action.hasMatch() || !attempt.hasMatch() ||
        !html.contains(QStringLiteral("value=\"%1\"").arg(userId)))
        throw std::runtime_error("the page offers no such user");

    QNetworkRequest posting(page.resolved(QUrl(action.captured(1))));
    posting.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The callback's scheme is no web scheme: the browser hands it to the desktop instead.
    posting.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray form = "attempt=" + QUrl::toPercentEncoding(attempt.captured(1)) +
                            "&user=" + QUrl::toPercentEncoding(userId);
    const std::unique_ptr<QNetworkReply> submitting(network->post(posting, form));
    co_await submitting.get();
    if (submitting->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 302)
        throw std::runtime_error("the page did not redirect");
    co_return QUrl::fromEncoded(submitting->rawHeader("Location"));
}

} // namespace

QUrl StandInBrowser::signIn(const QUrl &page, const QString &userId)
{
    const auto outcome = finish(visit(&m_network, page, userId));
    EXPECT_TRUE(outcome.succeeded());
    return outcome.value.value_or(QUrl());
}

} // namespace korvane::testing
