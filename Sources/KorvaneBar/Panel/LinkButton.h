#pragma once

#include "KorvaneBar/Panel/TitledButton.h"

namespace korvane::bar {

// A button drawn as a clickable link: its title in the palette's link colour, without a bezel,
// underlined while the pointer is over it.
class LinkButton final : public TitledButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString &title, QWidget *parent = nullptr);

protected:
    QMargins titleMargins() const override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

} // namespace korvane::bar
