#pragma once

#include "KorvaneCore/API/APIError.h"
#include "KorvaneCore/API/Records.h"
#include "KorvaneCore/Transfer.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace korvane {

// Client of the monitoring service's REST API. Every call throws exactly one APIError on failure and
// returns only after every transfer it started has ended; a stop request aborts those transfers.
// Calls are made from the thread that owns the session; the answers are read on the API's own reading
// thread (answerReaders() in AnswerReading.h) and taken up again on the calling thread.
class API
{
public:
    // Yields the bearer token, or none when nobody is signed in. May throw; may be called twice at once.
    using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

    API(QUrl baseURL, QNetworkAccessManager *session, TokenProvider token, TransferBounds bounds = {});

    static QUrl production();

    QUrl baseURL() const { return m_baseURL; }

    // Summary and open outages, read at the same time; outages open only, oldest first.
    QCoro::Task<OrganizationState> organizationState(std::stop_token stop = {}) const;
    // The registration's id at the service.
    QCoro::Task<QString> registerDevice(DeviceRegistration registration, std::stop_token stop = {}) const;
    QCoro::Task<> deleteDevice(QString id, std::stop_token stop = {}) const;

private:
    struct Request
    {
        QByteArray method;
        QUrl url;
        QByteArray body = {};
        QByteArray contentType = {};
    };

    QUrl url(const QStringList &segments, const QUrlQuery &query = {}) const;
    QCoro::Task<QByteArray> send(Request request, std::stop_token stop) const;
    template <typename Record, typename Reader>
    QCoro::Task<Record> get(QString path, QUrlQuery query, Reader reader, std::stop_token stop) const;
    static bool isSeatLock(const QByteArray &body);

    QUrl m_baseURL;
    QPointer<QNetworkAccessManager> m_session;
    TokenProvider m_token;
    TransferBounds m_bounds;
};

} // namespace korvane
