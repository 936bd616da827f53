#pragma once

#include "Platform/UrlOpener.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

namespace korvane::testing {

// The user's browser: it is asked to open pages, and for the identity service's hosted sign-in page
// a test has it pick a user there and follow the form to the redirect, which names the callback URL.
class StandInBrowser : public platform::UrlOpener
{
public:
    // The callback URL the page redirects to; empty when the page offers no such user.
    QUrl signIn(const QUrl &page, const QString &userId);

    QList<QUrl> opened;

protected:
    void openInBrowser(const QUrl &url) override { opened.append(url); }

private:
    QNetworkAccessManager m_network;
};

} // namespace korvane::testing
