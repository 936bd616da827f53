#pragma once

#include "KorvaneBar/Panel/TitledButton.h"

class QMenu;

namespace korvane::bar {

// A borderless pull-down: its title and a small arrow, opening its menu under itself without
// waiting for the menu to close.
class PullDownButton final : public TitledButton
{
    Q_OBJECT

public:
    explicit PullDownButton(QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }

protected:
    QMargins titleMargins() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();
    int arrowSize() const;

    QMenu *m_menu;
};

} // namespace korvane::bar
