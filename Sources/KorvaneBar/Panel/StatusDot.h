#pragma once

#include <QColor>
#include <QWidget>

namespace korvane::bar {

// A filled circle of 10 pixels in the icon state's colour.
class StatusDot final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace korvane::bar
