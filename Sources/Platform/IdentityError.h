#pragma once

#include <stdexcept>

namespace korvane::platform {

// A failure of the identity service or of the user's sign-in, cancellation included.
class IdentityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A hosted sign-in that ended without failing: another one signed in, or it failed while another one
// is still under way, which will tell how signing in went.
class SignInSuperseded : public IdentityError
{
public:
    using IdentityError::IdentityError;
};

} // namespace korvane::platform
