#pragma once

#include <stdexcept>

namespace korvane::platform {

// A failure of the identity service or of the user's sign-in, cancellation included.
class IdentityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A hosted sign-in that a newer one took the place of: it ended, yet nothing failed.
class SignInReplaced : public IdentityError
{
public:
    using IdentityError::IdentityError;
};

} // namespace korvane::platform
