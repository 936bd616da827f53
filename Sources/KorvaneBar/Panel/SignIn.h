#pragma once

#include "KorvaneBar/Panel/PanelEnvironment.h"
#include "KorvaneBar/StateModel.h"
#include "KorvaneCore/Copy.h"

#include <QWidget>

namespace korvane::bar {

// The panel's view while signed out: a title, why the user is signed out, and the sign-in button,
// which the Return key presses too. It reads nothing from the model and so is never rebuilt.
class SignIn final : public QWidget
{
    Q_OBJECT

public:
    SignIn(const PanelEnvironment &environment, const Copy &copy, StateModel::SignedOutReason reason,
           QWidget *parent = nullptr);
};

} // namespace korvane::bar
