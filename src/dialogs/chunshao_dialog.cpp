/*
 * Builds a clickable list of mix segments and moves one shared animation between its rows.
 * loadData gives each segment a row widget whose marker label carries the row number. resetData
 * and markedRow find those labels again by object name, while singleclicked turns the number back
 * into a segment and emits its start. The segment list is borrowed by pointer, so it must stay
 * alive as long as rows can be clicked.
 */
#include "dialogs/chunshao_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPainter>

#include "service/entity_chunshao.h"
#include "widgets/tooltiptext.h"
#include "widgets/popupdismissal.h"

namespace {
const char kMarkerName[] = "lblImage";
const char kRowProperty[] = "idx";

// Gives null when the row has no widget or no label of that name, so callers test the result.
QLabel *markerOf(QListWidget *list, int row)
{
    QWidget *rowWidget = list->itemWidget(list->item(row));
    return rowWidget ? rowWidget->findChild<QLabel *>(QLatin1String(kMarkerName)) : nullptr;
}
} // namespace

ChunShao_Dialog::ChunShao_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_listWidget(new QListWidget)
{
    setObjectName(QStringLiteral("ChunShao_Dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(350, 250);
    setStyleSheet(QStringLiteral("font-size:12px;"));
    m_listWidget->setFixedSize(350, 250);
    m_listWidget->setStyleSheet(QStringLiteral("QListWidget::item::selected:active{background-color:#1f2022;}"
                                               "QListWidget::item:selected{background-color:#1f2022;}"
                                               "QListWidget{outline:0px;background-color:transparent;border:0;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 10, 10, 10);
    layout->addWidget(m_listWidget, 0, Qt::AlignVCenter);
    connect(m_listWidget, &QListWidget::itemClicked, this, &ChunShao_Dialog::singleclicked);
    PopupDismissal::install(this, PopupDismissal::Mode::Hide);
    hide();
}

ChunShao_Dialog::~ChunShao_Dialog() = default;

void ChunShao_Dialog::loadData(QList<Entity_ChunShao *> *list)
{
    // The marker of the previous fill goes with its rows.
    delete m_marker;
    // The dialog owns the movie and the labels only borrow it, so one movie can serve whichever
    // row is marked.
    m_marker = new QMovie(QStringLiteral(":/sysButton/ico_pause"), QByteArray(), this);
    m_marker->setScaledSize(QSize(30, 30));
    m_list = list;
    m_listWidget->clear();
    // By now m_list is null and the old rows are gone, so a null list leaves an empty view and a
    // movie that is not started.
    if (!list)
        return;
    for (int row = 0; row < list->size(); ++row) {
        const Entity_ChunShao *segment = list->at(row);
        auto *rowWidget = new QWidget;
        rowWidget->setFixedSize(300, 35);
        auto *rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->setContentsMargins(10, 0, 0, 0);
        rowLayout->setSpacing(0);
        rowLayout->addSpacing(10);
        auto *markerLabel = new QLabel;
        markerLabel->setObjectName(QLatin1String(kMarkerName));
        // singleclicked uses this number as an index into the segment list, so it must match the
        // segment's position there.
        markerLabel->setProperty(kRowProperty, row);
        markerLabel->setFixedSize(30, 30);
        if (segment->current)
            markerLabel->setMovie(m_marker);
        rowLayout->addWidget(markerLabel);
        rowLayout->addSpacing(10);
        auto *timeLabel = new QLabel(QStringLiteral("[%0]").arg(segment->showTime));
        // Plain text keeps markup characters in the data from being read as rich text.
        timeLabel->setTextFormat(Qt::PlainText);
        timeLabel->setFixedSize(60, 35);
        rowLayout->addWidget(timeLabel);
        rowLayout->addSpacing(10);
        auto *titleLabel = new QLabel(segment->QSmusicName);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFixedSize(160, 35);
        titleLabel->setToolTip(toolTipText(segment->QSmusicName));
        rowLayout->addWidget(titleLabel);
        rowLayout->addStretch();
        for (QLabel *label : {timeLabel, titleLabel})
            label->setStyleSheet(QStringLiteral("font-size:14px;color:#d6d6d6"));

        auto *item = new QListWidgetItem;
        // The item has no text to give it a height, so the row relies on this hint:
        // 10+10+30+10+60+10+160 = 290 px wide, 35 px high.
        item->setSizeHint(rowWidget->sizeHint());
        m_listWidget->addItem(item);
        m_listWidget->setItemWidget(item, rowWidget);
    }
    // setMovie does not start playback; this does, for any label given the movie above.
    m_marker->start();
}

void ChunShao_Dialog::resetData(int row)
{
    if (!m_marker)
        return;
    // Stopping first makes the later start begin again at the first frame.
    m_marker->stop();
    for (int i = 0; i < m_listWidget->count(); ++i) {
        if (QLabel *label = markerOf(m_listWidget, i))
            label->clear();
    }
    // A row outside the list, such as -1, is accepted and leaves no row marked.
    if (row >= 0 && row < m_listWidget->count()) {
        if (QLabel *label = markerOf(m_listWidget, row))
            label->setMovie(m_marker);
    }
    m_marker->start();
}

int ChunShao_Dialog::markedRow() const
{
    for (int i = 0; i < m_listWidget->count(); ++i) {
        const QLabel *label = markerOf(m_listWidget, i);
        // Compares the movie itself, since a cleared label still exists but holds none.
        if (label && m_marker && label->movie() == m_marker)
            return i;
    }
    return -1;
}

void ChunShao_Dialog::singleclicked(QListWidgetItem *item)
{
    QWidget *rowWidget = item ? m_listWidget->itemWidget(item) : nullptr;
    const QLabel *label = rowWidget ? rowWidget->findChild<QLabel *>(QLatin1String(kMarkerName)) : nullptr;
    if (!label)
        return;
    bool ok = false;
    const int index = label->property(kRowProperty).toInt(&ok);
    // The list belongs to someone else and may have shrunk since the rows were built, hence the
    // check against its present size.
    if (!ok || index < 0 || !m_list || index >= m_list->size())
        return;
    // 64-bit: a start past 2147483 s is still a later time, not a negative one.
    const qint64 seconds = m_list->at(index)->CQsecond.toLongLong();
    // A start of "95" is sent as 95000 ms; text that is not a number converts to 0, the beginning.
    emit sign_Seeking(seconds * 1000, index);
}

void ChunShao_Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/sysButton/chunshao_block")));
}
