#include "Platform/Identity/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace korvane::platform {
namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The system generator draws from the kernel's cryptographic source.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

PkcePair makePkcePair()
{
    QByteArray verifier = randomBytes(32).toBase64(base64Url);
    QByteArray challenge = pkceChallenge(verifier);
    return {std::move(verifier), std::move(challenge)};
}

QByteArray pkceChallenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(base64Url);
}

QByteArray makeSignInState()
{
    return randomBytes(16).toBase64(base64Url);
}

} // namespace korvane::platform
