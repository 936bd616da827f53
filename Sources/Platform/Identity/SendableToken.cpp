#include "Platform/Identity/SendableToken.h"

#include <algorithm>

namespace korvane::platform {

bool isSendableToken(QStringView token)
{
    if (token.isEmpty() || token.front() == u' ' || token.back() == u' ')
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
}

} // namespace korvane::platform
