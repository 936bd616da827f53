#include "Support/BrokenAnswers.h"

namespace korvane::testing {

QList<BrokenAnswer> brokenAnswers(const QByteArray &goodBody)
{
    using Fault = FakeService::Fault;
    QByteArray invalidUtf8 = goodBody;
    invalidUtf8.insert(invalidUtf8.lastIndexOf('}'), R"(,"name":")" + QByteArray("\xff\xfe\xc3", 3) + '"');
    const QByteArray deep = QByteArray(10'000, '[') + QByteArray(10'000, ']');
    const QByteArray huge = "{\"padding\":[" + QByteArray(50 * 1024 * 1024, '1') + "]}";

    return {
        {"reset after the headers", {200, goodBody, {}, {}, false, Fault::resetAfterHeaders}},
        {"reset mid-body", {200, goodBody, {}, {}, false, Fault::resetMidBody}},
        {"truncated JSON", {200, goodBody.left(goodBody.size() - 10)}},
        {"invalid UTF-8", {200, invalidUtf8}},
        {"nested 10,000 deep", {200, deep}},
        {"50 MB of something else", {200, huge}},
        {"429 with Retry-After", {429, "", {{"Retry-After", "120"}}}},
        {"503 with Retry-After", {503, "", {{"Retry-After", "120"}}}},
    };
}

} // namespace korvane::testing
