#pragma once

#include <QAbstractButton>

namespace korvane::bar {

// A button drawn as a clickable link: its title in the palette's link colour, without a bezel,
// underlined while the pointer is over it. The title is shown verbatim: an "&" marks no shortcut.
// Narrower than its title, it cuts the title at the end with an ellipsis and tells it whole in its
// tooltip.
class LinkButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

    // The title as the button's width lets it show.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    bool m_hovering = false;
};

} // namespace korvane::bar
