#pragma once

#include <QAbstractButton>

class QMenu;

namespace korvane::bar {

// A borderless pull-down: its title (verbatim) and a small arrow, opening its menu under itself
// without waiting for the menu to close. Narrower than its title, it cuts the title at the end with
// an ellipsis and tells it whole in its tooltip.
class PullDownButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PullDownButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QMenu *menu() const { return m_menu; }
    // The title as the button's width lets it show.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openMenu();
    int arrowSize() const;
    QRect titleRect() const;

    QString m_title;
    QMenu *m_menu;
};

} // namespace korvane::bar
