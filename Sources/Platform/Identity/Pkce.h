#pragma once

#include <QByteArray>

namespace korvane::platform {

// Proof key for the hosted sign-in: the verifier stays here, the challenge goes to the service.
struct PkcePair
{
    QByteArray verifier;
    QByteArray challenge;
};

// A verifier from 32 random bytes and its S256 challenge, both base64url without padding.
PkcePair makePkcePair();
// base64url without padding of the verifier's SHA-256.
QByteArray pkceChallenge(const QByteArray &verifier);
// base64url without padding of 16 random bytes, to tie a callback to the sign-in that asked for it.
QByteArray makeSignInState();

} // namespace korvane::platform
