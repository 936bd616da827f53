#include "KorvaneBar/Panel/OutageList.h"

#include "KorvaneBar/Panel/Style.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace korvane::bar {

// The outages as the list's rows, the object's name as each row's text for accessibility and
// keyboard search.
class OutageListModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Outage> &outages() const { return m_outages; }
    void setOutages(const QList<Outage> &outages)
    {
        beginResetModel();
        m_outages = outages;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_outages.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return m_outages.at(index.row()).objectName;
    }

private:
    QList<Outage> m_outages;
};

class OutageList::Delegate final : public QAbstractItemDelegate
{
public:
    explicit Delegate(OutageList &list)
        : QAbstractItemDelegate(&list)
        , m_list(list)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool hovering = m_list.m_hovered == index.row();
        m_list.row(index.row()).paint(*painter, option.rect, option.palette, hovering);
        if (option.state & QStyle::State_HasFocus)
            style::drawFocusFrame(*painter, option, m_list);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {1, OutageRow::rowHeight};
    }

private:
    OutageList &m_list;
};

OutageList::OutageList(const Copy &copy, const QDateTime &now, QWidget *parent)
    : QListView(parent)
    , m_copy(copy)
    , m_now(now)
    , m_model(new OutageListModel(this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(*this));
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(NoFrame);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    // The panel's own background shows through, as behind any other part of it.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT opened(outages().at(index.row())); });
    // Scrolling moves other rows under a pointer that stays where it is.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (viewport()->underMouse())
            hover(rowAt(viewport()->mapFromGlobal(QCursor::pos())));
    });
}

OutageList::~OutageList() = default;

void OutageList::setOutages(const QList<Outage> &outages)
{
    if (outages == m_model->outages())
        return;
    const std::optional<RowKey> hovered = keyOf(m_hovered);
    const std::optional<RowKey> current =
        keyOf(currentIndex().isValid() ? std::optional<int>(currentIndex().row()) : std::nullopt);
    m_model->setOutages(outages);
    m_hovered = indexOf(hovered);
    if (const std::optional<int> row = indexOf(current))
        selectionModel()->setCurrentIndex(m_model->index(*row), QItemSelectionModel::NoUpdate);
}

const QList<Outage> &OutageList::outages() const
{
    return m_model->outages();
}

void OutageList::showTime(const QDateTime &now)
{
    m_now = now;
    viewport()->update();
}

OutageRow OutageList::row(int index) const
{
    return OutageRow(outages().at(index), m_copy, m_now);
}

QRect OutageList::rowRect(int index) const
{
    return visualRect(m_model->index(index));
}

std::optional<int> OutageList::hoveredRow() const
{
    return m_hovered;
}

std::optional<OutageList::RowKey> OutageList::keyOf(std::optional<int> index) const
{
    if (!index)
        return std::nullopt;
    const QString &id = outages().at(*index).id;
    const auto before = outages().cbegin() + *index;
    const int repeat = int(
        std::count_if(outages().cbegin(), before, [&id](const Outage &outage) { return outage.id == id; }));
    return RowKey{id, repeat};
}

std::optional<int> OutageList::indexOf(const std::optional<RowKey> &key) const
{
    if (!key)
        return std::nullopt;
    int repeat = 0;
    for (qsizetype index = 0; index < outages().size(); ++index) {
        if (outages().at(index).id == key->id && repeat++ == key->repeat)
            return int(index);
    }
    return std::nullopt;
}

void OutageList::hover(std::optional<int> index)
{
    if (index == m_hovered)
        return;
    for (const std::optional<int> changed : {m_hovered, index}) {
        if (changed)
            viewport()->update(rowRect(*changed));
    }
    m_hovered = index;
}

std::optional<int> OutageList::rowAt(const QPointF &position) const
{
    const QModelIndex index = indexAt(position.toPoint());
    return index.isValid() ? std::optional<int>(index.row()) : std::nullopt;
}

bool OutageList::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        hover(rowAt(static_cast<QEnterEvent *>(event)->position()));
        break;
    case QEvent::MouseMove:
        hover(rowAt(static_cast<QMouseEvent *>(event)->position()));
        break;
    case QEvent::Leave:
        hover(std::nullopt);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void OutageList::keyPressEvent(QKeyEvent *event)
{
    const bool opens =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (opens && currentIndex().isValid()) {
        Q_EMIT opened(outages().at(currentIndex().row()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace korvane::bar
