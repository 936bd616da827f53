#include "KorvaneCore/UrlPath.h"

namespace korvane {

QUrl appendingPathSegments(const QUrl &url, const QStringList &segments)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (!path.endsWith('/'))
        path += '/';
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i)
            path += '/';
        // Sub-delimiters, ":" and "@" may stand in a path segment as they are.
        path += QUrl::toPercentEncoding(segments[i], "!$&'()*+,;=:@");
    }
    QUrl result = url;
    result.setPath(QString::fromLatin1(path), QUrl::TolerantMode);
    return result;
}

} // namespace korvane
