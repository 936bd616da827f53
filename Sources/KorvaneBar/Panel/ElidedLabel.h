#pragma once

#include <QWidget>

namespace korvane::bar {

// One line of plain text, shortened with an ellipsis where the width does not suffice.
class ElidedLabel final : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What the current width leaves of the text.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};

} // namespace korvane::bar
