#pragma once

class QApplication;
class QProcessEnvironment;

namespace korvane::platform {
struct Ports;
}

namespace korvane::bar {

// Makes the application on the ports, lets its delegate know once it has launched, and runs the
// event loop until the application quits. The whole of main once the ports are made.
int run(QApplication &application, const platform::Ports &ports, const QProcessEnvironment &environment);

} // namespace korvane::bar
