#include "KorvaneCore/API/API.h"

#include "KorvaneCore/API/AnswerReading.h"
#include "KorvaneCore/API/JsonReader.h"
#include "KorvaneCore/UrlPath.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace korvane {

namespace {

class ReadingPool final : public QThreadPool
{
public:
    ReadingPool()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

} // namespace

QThreadPool &answerReaders()
{
    static ReadingPool pool;
    return pool;
}

API::API(QUrl baseURL, QNetworkAccessManager *session, TokenProvider token, TransferBounds bounds)
    : m_baseURL(std::move(baseURL))
    , m_session(session)
    , m_token(std::move(token))
    , m_bounds(bounds)
{}

QUrl API::production()
{
    return QUrl(QStringLiteral("https://api.korvane.com"));
}

QUrl API::url(const QStringList &segments, const QUrlQuery &query) const
{
    QUrl result = appendingPathSegments(m_baseURL, segments);
    result.setQuery(query);
    result.setFragment({});
    return result;
}

bool API::isSeatLock(const QByteArray &body)
{
    const auto locations = json::readProblemLocations(body);
    return locations && locations->contains(QStringLiteral("seat.locked"));
}

QCoro::Task<QByteArray> API::send(Request request, std::stop_token stop) const
{
    std::optional<QString> token;
    bool tokenFailed = false;
    try {
        QCoro::Task<std::optional<QString>> asking = m_token();
        token = co_await asking;
    } catch (...) {
        tokenFailed = true;
    }
    if (tokenFailed)
        throw APIError::unavailable;
    if (!token)
        throw APIError::unauthorized;
    if (stop.stop_requested() || !m_session)
        throw APIError::unavailable;

    QNetworkRequest networkRequest(request.url);
    networkRequest.setRawHeader(QByteArrayLiteral("Authorization"),
                                QByteArrayLiteral("Bearer ") + token->toUtf8());
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    const std::optional<QByteArray> body =
        request.body.isEmpty() ? std::nullopt : std::optional<QByteArray>(request.body);
    auto exchanging = exchange(*m_session, networkRequest, request.method, body, m_bounds, stop);
    const ReplyPointer reply = co_await exchanging;
    if (failedInTransport(*reply))
        throw APIError::unavailable;
    const QByteArray answer = reply->readAll();
    switch (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 200:
    case 204:
        co_return answer;
    case 401:
        throw APIError::unauthorized;
    case 403:
        throw isSeatLock(answer) ? APIError::seatLocked : APIError::unavailable;
    default:
        throw APIError::unavailable;
    }
}

template <typename Record, typename Reader>
QCoro::Task<Record> API::get(QString path, QUrlQuery query, Reader reader, std::stop_token stop) const
{
    Request request{QByteArrayLiteral("GET"), url(path.split(u'/'), query)};
    QCoro::Task<QByteArray> sending = send(std::move(request), stop);
    QByteArray body = co_await sending;
    QCoro::Task<Record> reading = readAnswer<Record>(std::move(body), reader);
    co_return co_await reading;
}

QCoro::Task<OrganizationState> API::organizationState(std::stop_token stop) const
{
    // The children get a stop source of their own, so a failed summary can stop the outages read.
    std::stop_source children;
    const std::stop_callback passOnStop(stop, [&children] { children.request_stop(); });

    auto summaryRead = get<OrganizationSummary>(QStringLiteral("v1/organization/summary"), {},
                                                json::readSummaryAnswer, children.get_token());
    QUrlQuery openOnly;
    openOnly.addQueryItem(QStringLiteral("state"), QStringLiteral("open"));
    auto outagesRead = get<QList<Outage>>(
        QStringLiteral("v1/outages"), openOnly,
        [](const QByteArray &body) { return openOutagesOldestFirst(json::readOutagesAnswer(body)); },
        children.get_token());

    std::optional<OrganizationSummary> summary;
    std::optional<APIError> summaryError;
    try {
        summary = co_await summaryRead;
    } catch (APIError error) {
        summaryError = error;
    }
    if (summaryError) {
        children.request_stop();
        try {
            co_await outagesRead;
        } catch (APIError) {
            // Dropped: the summary's error is the one that counts.
        }
        throw *summaryError;
    }
    QList<Outage> outages = co_await outagesRead;
    co_return OrganizationState{*summary, std::move(outages)};
}

QCoro::Task<QString> API::registerDevice(DeviceRegistration registration, std::stop_token stop) const
{
    Request request{QByteArrayLiteral("POST"), url(QStringLiteral("v1/devices").split(u'/')),
                    registration.toJson(), QByteArrayLiteral("application/json")};
    QCoro::Task<QByteArray> sending = send(std::move(request), stop);
    QByteArray body = co_await sending;
    QCoro::Task<QString> reading = readAnswer<QString>(std::move(body), json::readDeviceAnswer);
    co_return co_await reading;
}

QCoro::Task<> API::deleteDevice(QString id, std::stop_token stop) const
{
    // Appended as one segment, so a "/" in the id is encoded rather than starting a new one.
    QStringList segments = QStringLiteral("v1/devices").split(u'/');
    segments.append(id);
    Request request{QByteArrayLiteral("DELETE"), url(segments)};
    QCoro::Task<QByteArray> sending = send(std::move(request), stop);
    co_await sending;
}

} // namespace korvane
