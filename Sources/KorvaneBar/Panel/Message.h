#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"

#include <QWidget>

namespace korvane::bar {

// The panel's view without an organization to show: a message and a link to the web application's
// overview. It reads nothing from the model and so is never rebuilt.
class Message final : public QWidget
{
    Q_OBJECT

public:
    Message(const PanelEnvironment &environment, const QString &text, const QString &link,
            QWidget *parent = nullptr);
};

} // namespace korvane::bar
