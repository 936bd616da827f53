#pragma once

#include <QAbstractButton>

class QMenu;

namespace korvane::bar {

// A borderless pull-down: its title (verbatim) and a small arrow, opening its menu under itself
// without waiting for the menu to close.
class PullDownButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PullDownButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QMenu *menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();
    int arrowSize() const;

    QString m_title;
    QMenu *m_menu;
};

} // namespace korvane::bar
