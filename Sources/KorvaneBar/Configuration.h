#pragma once

#include <QUrl>

class QProcessEnvironment;

namespace korvane::bar {

// The two base addresses, read once at start. An absent, empty or unparsable value selects the
// built-in address, without a word.
struct Configuration
{
    QUrl baseURL;
    QUrl frontend;

    static Configuration read(const QProcessEnvironment &environment);
};

} // namespace korvane::bar
