#pragma once

#include <QStringView>

namespace korvane::platform {

// Whether a token may go into a request header as it is: not empty, printable ASCII and spaces
// only, no space at either end. A control character would end the header line and start another one
// of the sender's choosing; other bytes are not the same on every side of the wire.
bool isSendableToken(QStringView token);

} // namespace korvane::platform
