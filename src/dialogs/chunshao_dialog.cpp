#include "dialogs/chunshao_dialog.h"

#include <QEvent>
#include <QIcon>
#include <QListWidget>
#include <QVBoxLayout>

#include "service/entity_chunshao.h"

namespace {
const int kRowWidth = 300;
const int kRowHeight = 35;
const int kMostRowsShown = 10;
}

ChunShao_Dialog::ChunShao_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ChunShao_Dialog"));
    m_list->setStyleSheet(QStringLiteral("QListWidget{background:#1f2a33;color:#d6d6d6;border:1px solid #3a4a55;}"
                                         "QListWidget::item:hover{background:#2c3c48;}"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &ChunShao_Dialog::rowClicked);
    hide();
}

ChunShao_Dialog::~ChunShao_Dialog() = default;

void ChunShao_Dialog::loadData(QList<Entity_ChunShao *> *segments)
{
    m_segments = segments;
    m_list->clear();
    m_markedRow = -1;
    if (!segments)
        return;
    for (int row = 0; row < segments->size(); ++row) {
        const Entity_ChunShao *segment = segments->at(row);
        auto *item = new QListWidgetItem(QStringLiteral("[%0] %1").arg(segment->showTime, segment->QSmusicName));
        item->setSizeHint(QSize(kRowWidth, kRowHeight));
        m_list->addItem(item);
        if (segment->current)
            m_markedRow = row;
    }
    resetData(m_markedRow);
    setFixedSize(kRowWidth + 2, kRowHeight * qBound(1, segments->size(), kMostRowsShown) + 2);
}

void ChunShao_Dialog::resetData(int row)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setIcon(i == row ? QIcon(QStringLiteral(":/sysButton/ico_pause")) : QIcon());
    m_markedRow = (row >= 0 && row < m_list->count()) ? row : -1;
}

void ChunShao_Dialog::rowClicked(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    if (!m_segments || row < 0 || row >= m_segments->size())
        return;
    emit sign_Seeking(qint64(m_segments->at(row)->CQsecond.toInt()) * 1000, row);
}

void ChunShao_Dialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hide();
}
