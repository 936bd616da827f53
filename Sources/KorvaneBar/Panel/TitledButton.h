#pragma once

#include <QAbstractButton>
#include <QMargins>

namespace korvane::bar {

// A button that shows one title on one line, verbatim: an "&" marks no shortcut. Narrower than its
// title, it cuts the title at the end with an ellipsis and tells it whole in its tooltip. What the
// button draws beside its title lies in the margins each kind gives.
class TitledButton : public QAbstractButton
{
    Q_OBJECT

public:
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // The title as the button's width lets it show.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit TitledButton(QWidget *parent);

    // The space around the title, for what the kind draws beside it.
    virtual QMargins titleMargins() const = 0;
    // Where the title is drawn.
    QRect titleRect() const;

    void resizeEvent(QResizeEvent *event) override;

private:
    QSize sizeAround(const QString &text) const;

    QString m_title;
};

} // namespace korvane::bar
