#include "pages/radiolistwidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "pages/radiopictures.h"
#include "playback/playlistitem.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/radiomodel.h"
#include "soundcore.h"
#include "utility/globalvariables.h"
#include "widgets/skin.h"

namespace {
constexpr int kBand = 43;
// Left edges of what the row texts must stop short of: the heart button
// of a row and the play button of the expanded row.
constexpr int kHeartLeft = 215;
constexpr int kPlayLeft = 200;
constexpr int kTextGap = 6;
const QString kRadioList = QStringLiteral("radio");

bool within(int v, int from, int to)
{
    return v >= from && v <= to;
}
} // namespace

RadioListWidget::RadioListWidget(QWidget *parent)
    : QWidget(parent)
{
    loadColors();
    m_pictures = new RadioPictures(this);
    connect(m_pictures, &RadioPictures::pictureArrived, this, QOverload<>::of(&QWidget::update));

    m_frameLabel = new QLabel(this);
    const QPixmap frame(QStringLiteral(":/dialogui/sq_frame20"));
    m_frameLabel->setPixmap(frame);
    m_frameLabel->setFixedSize(frame.isNull() ? QSize(20, 20) : frame.size());
    m_frameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frameLabel->hide();

    if (SoundCore *core = SoundCore::instance())
        connect(core, &SoundCore::stateChanged, this, &RadioListWidget::processState);
    if (Skin *skin = Skin::instance())
        connect(skin, &Skin::skinChanged, this, &RadioListWidget::updateSkin);

    readSettings();
    setAcceptDrops(true);
    setMouseTracking(true);
    m_autoscrollTimer = new QTimer(this);
    m_autoscrollTimer->setInterval(50);
    connect(m_autoscrollTimer, &QTimer::timeout, this, &RadioListWidget::autoscroll);
}

RadioListWidget::~RadioListWidget() = default;

RadioModel *RadioListWidget::model() const
{
    return m_model;
}

void RadioListWidget::readSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    m_font.fromString(settings.value(QStringLiteral("pl_font"), QApplication::font().toString()).toString());
    settings.endGroup();
    if (GlobalVariables::g_FontSize > 0)
        m_font.setPointSize(GlobalVariables::g_FontSize);
    m_bigFont = m_font;
    m_bigFont.setPointSize(m_font.pointSize() + 5);
}

void RadioListWidget::loadColors()
{
    m_textColor = QColor(QStringLiteral("#aaaaaa"));
    m_accentColor = QColor(QStringLiteral("#ffb400"));
    m_backgroundColor = QColor(0, 0, 0, 0);
    m_boxColor = QColor(0, 0, 0, 100);
}

void RadioListWidget::updateSkin()
{
    loadColors();
    update();
}

bool RadioListWidget::isLiveRow(int row) const
{
    const RadioItem *item = m_model ? m_model->item(row) : nullptr;
    return item && !item->isEndMarker();
}

int RadioListWidget::lastLiveRow() const
{
    if (!m_model)
        return -1;
    int row = m_model->count() - 1;
    while (row >= 0 && !isLiveRow(row))
        --row;
    return row;
}

PlayListItem *RadioListWidget::playingRadioTrack() const
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    if (!playing || playing->name() != kRadioList || m_playingListName != kRadioList)
        return nullptr;
    return playing->currentItem();
}

int RadioListWidget::rowAt(int y) const
{
    if (!m_model)
        return -1;
    const int n = qMin(m_rowCount, m_model->count() - m_firstRow);
    if (n <= 0)
        return -1;
    int band = -1;
    if (within(y, 0, kBand)) {
        band = 0;
    } else {
        for (int k = 1; k < n; ++k) {
            if (within(y, kBand * k, kBand * (k + 1))) {
                band = k;
                break;
            }
        }
    }
    if (band < 0)
        return -1;
    int row = m_firstRow + band;
    if (m_expandedShown) {
        if (row > m_expandedRow + 1)
            --row;
        else if (row == m_expandedRow + 1)
            row = m_expandedRow;
    }
    return row;
}

int RadioListWidget::bandTop(int row) const
{
    int r = row;
    if (m_expandedShown && m_expandedRow != -1 && row > m_expandedRow)
        ++r;
    return kBand * (r - m_firstRow);
}

void RadioListWidget::updateList()
{
    if (!m_model) {
        m_titles.clear();
        m_likeTexts.clear();
        m_pictureUrls.clear();
        update();
        return;
    }
    const int count = m_model->count();
    if (count <= m_firstRow + m_rowCount && m_rowCount < count)
        m_firstRow = count - m_rowCount;
    if (m_rowCount < count) {
        emit positionChanged(m_firstRow, count - m_rowCount);
    } else {
        m_firstRow = 0;
        emit positionChanged(0, 0);
    }
    if (m_firstRow >= count) {
        m_firstRow = 0;
        emit positionChanged(0, qMax(count - m_rowCount, 0));
    }
    m_titles = m_model->getTitles(m_firstRow, m_rowCount);
    m_likeTexts = m_model->getLikeCounts(m_firstRow, m_rowCount);
    m_pictureUrls = m_model->getImgUrls(m_firstRow, m_rowCount);
    m_scrollLock = false;
    const QFontMetrics metrics(m_font);
    for (int i = 0; i < m_titles.count(); ++i) {
        const int like = i < m_likeTexts.count() ? metrics.horizontalAdvance(m_likeTexts.at(i)) : 0;
        m_titles[i] = metrics.elidedText(m_titles.at(i), Qt::ElideRight, width() - 97 - like);
    }
    m_frameLabel->hide();
    setCursor(Qt::ArrowCursor);
    update();
}

void RadioListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.fillRect(rect(), m_backgroundColor);
    m_expandedShown = false;
    if (!m_model)
        return;
    const QFontMetrics metrics(m_font);
    const int d = metrics.descent();
    PlayListItem *track = playingRadioTrack();
    bool expandedDrawn = false;

    for (int i = 0; i < m_titles.count(); ++i) {
        const int row = m_firstRow + i;
        if (m_titles.at(i) == QLatin1String("-1") || !isLiveRow(row))
            continue;
        const int T = kBand * i + (expandedDrawn ? 41 : 0);
        const int B = T + 41 - d;
        const QString picturePath = i < m_pictureUrls.count() ? m_pictureUrls.at(i) : QString();

        if (m_model->currentIndex() == row) {
            const QRect box(1, T, width() - 2, 82);
            painter.setPen(m_boxColor);
            painter.setBrush(m_boxColor);
            painter.drawRect(box);
            if (m_model->isHighlighted(row))
                painter.drawRect(box);
            const QPixmap big = track
                                    ? m_pictures->authorPicture(track->value(PlayListItem::HYhomeID),
                                                                QStringLiteral(":/sysButton/user"))
                                    : m_pictures->channelPicture(picturePath, QStringLiteral(":/sysButton/user"));
            painter.drawPixmap(QRect(2, B - 38, 80, 80), big);

            painter.setFont(m_bigFont);
            painter.setPen(Qt::white);
            // The big name ends before the play button instead of running
            // under it.
            painter.drawText(QPoint(91, B - 15),
                             QFontMetrics(m_bigFont).elidedText(m_titles.at(i), Qt::ElideRight,
                                                                kPlayLeft - kTextGap - 91));
            painter.setFont(m_font);

            const bool pauseShown = m_radioPlaying && m_playingListName == kRadioList;
            painter.drawPixmap(200, B - 33, QPixmap(pauseShown ? QStringLiteral(":/sysButton/radiopause_button")
                                                                : QStringLiteral(":/sysButton/radioplay_button")));
            painter.drawPixmap(230, B - 33, QPixmap(QStringLiteral(":/sysButton/radionext_button")));
            painter.drawPixmap(86, B + 22, QPixmap(QStringLiteral(":/sysButton/radionotlike_button")));
            painter.drawPixmap(111, B + 22, QPixmap(QStringLiteral(":/sysButton/small_share")));
            painter.drawPixmap(136, B + 22, QPixmap(QStringLiteral(":/sysButton/radioadd_button")));
            painter.drawPixmap(161, B + 22, QPixmap(QStringLiteral(":/sysButton/small_download")));

            painter.setPen(m_accentColor);
            const QString second = track ? metrics.elidedText(track->value(PlayListItem::Name), Qt::ElideRight,
                                                              width() - 102)
                                         : metrics.elidedText(m_model->item(row)->text(), Qt::ElideRight,
                                                              width() - 92);
            painter.drawText(QPoint(91, B + 10), second);
            painter.setPen(m_textColor);
            painter.drawText(QPoint(220, B + 35),
                             track ? track->value(PlayListItem::PlayTime) : QStringLiteral("00:00"));
            expandedDrawn = true;
            m_expandedShown = true;
            continue;
        }

        if (m_model->isHighlighted(row)) {
            painter.setPen(m_boxColor);
            painter.setBrush(m_boxColor);
            painter.drawRect(QRect(1, T, width() - 2, 41));
        }
        painter.drawPixmap(QRect(2, B - 38, 39, 39),
                           m_pictures->channelPicture(picturePath, QStringLiteral(":/sysButton/dj")));
        painter.setPen(m_textColor);
        // The like count keeps its column while it fits before the heart and
        // otherwise ends just before it; the name ends before the count.
        const QString like = i < m_likeTexts.count() ? m_likeTexts.at(i) : QString();
        const int likeLeft = qMin(150, kHeartLeft - kTextGap - metrics.horizontalAdvance(like));
        painter.drawText(QPoint(50, B - 15), metrics.elidedText(m_titles.at(i), Qt::ElideRight,
                                                                likeLeft - kTextGap - 50));
        if (!like.isEmpty())
            painter.drawText(QPoint(likeLeft, B - 15), like);
        painter.drawPixmap(215, B - 28, QPixmap(QStringLiteral(":/sysButton/small_collect")));
        painter.drawPixmap(235, B - 28, QPixmap(QStringLiteral(":/sysButton/down_delete")));
    }
}

void RadioListWidget::processState(Qmmp::State state)
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    if (!playing)
        return;
    m_playingListName = playing->name();
    if (m_playingListName != kRadioList)
        return;
    switch (state) {
    case Qmmp::Paused:
    case Qmmp::Stopped:
        m_radioPlaying = false;
        break;
    case Qmmp::Playing:
        m_radioPlaying = true;
        m_trackId = playing->currentItem() ? playing->currentItem()->value(PlayListItem::MusicId).toInt() : 0;
        break;
    default:
        break;
    }
    update();
}

bool RadioListWidget::hitButton(int row, int x, int y)
{
    const int T = bandTop(row);
    if (row == m_expandedRow && m_model->currentIndex() == row) {
        const int top = kBand * (row - m_firstRow);
        const struct
        {
            int x0, x1, y0, y1;
            void (RadioListWidget::*signal)(int);
            bool withRow;
        } buttons[] = {
            {196, 225, top + 3, top + 33, &RadioListWidget::signal_Play_Click, false},
            {226, 255, top + 3, top + 33, &RadioListWidget::signal_Next_Click, false},
            {86, 105, top + 56, top + 81, &RadioListWidget::signal_BreakHeart_Clicked, true},
            {112, 131, top + 56, top + 81, &RadioListWidget::signal_Share_Clicked, false},
            {138, 157, top + 56, top + 81, &RadioListWidget::signal_Collect_Clicked, false},
            {164, 183, top + 56, top + 81, &RadioListWidget::signal_Download_Clicked, false},
            {0, 79, top, top + 80, &RadioListWidget::signal_AuthorImage_Click, false},
        };
        for (const auto &b : buttons) {
            if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y < b.y1) {
                emit(this->*b.signal)(b.withRow ? row : m_trackId);
                return true;
            }
        }
        return false;
    }
    const struct
    {
        int x0, x1, y0, y1;
        void (RadioListWidget::*signal)(int);
    } buttons[] = {
        {215, 234, T + 6, T + 31, &RadioListWidget::signal_Heart_Click},
        {235, 254, T + 6, T + 31, &RadioListWidget::signal_Delete_Click},
        {0, 39, T, T + 40, &RadioListWidget::signal_RadioImage_Click},
    };
    for (const auto &b : buttons) {
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y < b.y1) {
            emit(this->*b.signal)(row);
            return true;
        }
    }
    return false;
}

void RadioListWidget::mousePressEvent(QMouseEvent *event)
{
    m_frameLabel->hide();
    setCursor(Qt::ArrowCursor);
    m_scrollLock = true;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int row = rowAt(y);
    if (row == -1 || !isLiveRow(row)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedRow = row;
    const bool left = event->button() == Qt::LeftButton;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_anchorRow = row;
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        m_collapseOnRelease = true;
        if (left)
            hitButton(row, x, y);
        QWidget::mousePressEvent(event);
        return;
    }
    QPointer<RadioModel> model(m_model);
    if (mods & Qt::ShiftModifier) {
        const int anchor = m_anchorRow >= 0 ? m_anchorRow : row;
        for (int r = qMin(anchor, row); r <= qMax(anchor, row); ++r) {
            if (isLiveRow(r))
                m_model->setSelected(r, true);
        }
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        if (left)
            hitButton(row, x, y);
    }
    // A button's slot may run a dialog; the model may be gone afterwards.
    if (!model)
        return;
    m_anchorRow = m_pressedRow;
    update();
    QWidget::mousePressEvent(event);
}

void RadioListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_collapseOnRelease && m_model && isLiveRow(m_pressedRow)) {
        m_model->clearSelection();
        m_model->setSelected(m_pressedRow, true);
        m_anchorRow = m_pressedRow;
    }
    m_collapseOnRelease = false;
    m_pressedRow = -1;
    m_scrollDirection = 0;
    m_autoscrollTimer->stop();
    m_scrollLock = false;
    QWidget::mouseReleaseEvent(event);
}

void RadioListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row == -1 || !isLiveRow(row))
        return;
    m_expandedRow = row;
    m_model->setCurrent(row);
    emit selectionChanged(row, event->pos().x(), event->pos().y());
    update();
}

void RadioListWidget::mouseDoubleClickEvent(int row)
{
    if (row == -1 || !isLiveRow(row))
        return;
    m_expandedRow = row;
    m_model->setCurrent(row);
    emit selectionChanged(row, 150, 300);
    update();
}

void RadioListWidget::showHover(int row, int x, int y)
{
    const int T = bandTop(row);
    auto frameAt = [this](int fx, int fy) {
        m_frameLabel->move(fx, fy);
        m_frameLabel->show();
        setCursor(Qt::PointingHandCursor);
    };
    if (row == m_expandedRow && m_model->currentIndex() == row) {
        const int top = kBand * (row - m_firstRow);
        if ((within(x, 196, 255) && y >= top + 3 && y < top + 33) || (within(x, 0, 79) && y >= top && y < top + 80))
            setCursor(Qt::PointingHandCursor);
        if (y >= top + 56 && y < top + 81) {
            if (within(x, 86, 105))
                frameAt(86, top + 61);
            else if (within(x, 112, 131))
                frameAt(109, top + 61);
            else if (within(x, 138, 157))
                frameAt(136, top + 61);
            else if (within(x, 164, 183))
                frameAt(161, top + 61);
        }
        return;
    }
    if (y >= T + 6 && y < T + 31) {
        if (within(x, 215, 234)) {
            frameAt(215, T + 11);
            return;
        }
        if (within(x, 235, 254)) {
            frameAt(235, T + 11);
            return;
        }
    }
    if (within(x, 0, 39) && y >= T && y < T + 40)
        setCursor(Qt::PointingHandCursor);
}

bool RadioListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        m_frameLabel->hide();
        setCursor(Qt::ArrowCursor);
        m_hoverRow = -1;
        if (m_model)
            m_model->clearAllHighlight();
        update();
        return QWidget::event(event);
    }
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        m_frameLabel->hide();
        setCursor(Qt::ArrowCursor);
        const int n = rowAt(move->pos().y());
        if (n == -1 || !isLiveRow(n))
            return QWidget::event(event);
        if (m_model->isSelected(n))
            showHover(n, move->pos().x(), move->pos().y());
        if (n != m_hoverRow) {
            m_hoverRow = n;
            m_model->clearAllHighlight();
            m_model->setHighlighted(n, true);
            m_model->setSelected(n, true);
            return true;
        }
        return QWidget::event(event);
    }
    return QWidget::event(event);
}


int RadioListWidget::moveSelection(int pressed, int target)
{
    int offset = target - pressed;
    const QList<int> selected = m_model->selectedIndexes();
    if (offset > 0 && !selected.isEmpty())
        offset = qMin(offset, lastLiveRow() - selected.last());
    if (offset == 0)
        return pressed;
    m_model->moveItems(pressed, pressed + offset);
    return pressed + offset;
}

bool RadioListWidget::blockStops(int pressed) const
{
    const RadioSelection &block = m_model->getSelection(pressed);
    if (block.bottom - block.top < 1)
        return false;
    const int count = m_model->count();
    if (m_scrollDirection == 2 && (block.bottom == count - 1 || block.bottom == m_firstRow + m_rowCount))
        return true;
    return m_scrollDirection == 1 && (block.top == 0 || block.top == m_firstRow);
}

void RadioListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton || !m_model)
        return;
    const int y = event->pos().y();
    m_scrollLock = true;
    m_scrollDirection = y < m_prevY ? 1 : (y > m_prevY ? 2 : 0);
    if (y < 0 || y > height()) {
        if (!m_autoscrollTimer->isActive())
            m_autoscrollTimer->start();
        return;
    }
    m_autoscrollTimer->stop();
    const int r = rowAt(y);
    if (r == -1 || !isLiveRow(r) || !isLiveRow(m_pressedRow))
        return;
    if (blockStops(m_pressedRow))
        return;
    const int moved = moveSelection(m_pressedRow, r);
    m_prevY = y;
    m_scrollLock = false;
    m_pressedRow = moved;
    m_anchorRow = moved;
}

void RadioListWidget::autoscroll()
{
    if (!m_model || !isLiveRow(m_pressedRow))
        return;
    const int count = m_model->count();
    const RadioSelection &block = m_model->getSelection(m_pressedRow);
    if (block.bottom - block.top >= 1
        && ((block.top == 0 && m_scrollDirection == 1) || (block.bottom == count - 1 && m_scrollDirection == 2)))
        return;
    if (m_scrollDirection == 1) {
        if (m_firstRow > 0)
            --m_firstRow;
        m_pressedRow = moveSelection(m_pressedRow, m_firstRow);
    } else if (m_scrollDirection == 2) {
        const int target = m_firstRow + m_rowCount;
        if (target < count)
            ++m_firstRow;
        m_pressedRow = moveSelection(m_pressedRow, qMin(target, lastLiveRow()));
    }
}

void RadioListWidget::wheelEvent(QWheelEvent *event)
{
    if (!m_model)
        return;
    const int count = m_model->count();
    const int delta = event->angleDelta().y();
    if (m_rowCount >= count || (m_firstRow == 0 && delta > 0) || (m_firstRow == count - m_rowCount && delta < 0))
        return;
    m_firstRow = qMax(0, m_firstRow - delta / 40);
    m_firstRow = qMin(m_firstRow, count - m_rowCount);
    m_scrollLock = false;
    updateList();
}

void RadioListWidget::scroll(int firstRow)
{
    if (m_model && m_rowCount < m_model->count()) {
        m_firstRow = firstRow;
        m_scrollLock = true;
        updateList();
    }
}

void RadioListWidget::resizeEvent(QResizeEvent *event)
{
    m_rowCount = height() / kBand;
    m_scrollLock = true;
    updateList();
    QWidget::resizeEvent(event);
}

void RadioListWidget::recenterCurrent()
{
    if (m_scrollLock || m_rowCount == 0 || !m_model)
        return;
    const int c = m_model->currentIndex();
    if (c < 0)
        return;
    if (c < m_firstRow)
        m_firstRow = qMax(c - m_rowCount / 2, 0);
    else if (c >= m_firstRow + m_rowCount)
        m_firstRow = qMax(0, qMin(c - m_rowCount / 2, m_model->count() - m_rowCount));
}

void RadioListWidget::setModel(RadioModel *selected, RadioModel *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = selected;
    m_firstRow = 0;
    m_scrollLock = false;
    m_expandedRow = -1;
    m_expandedShown = false;
    m_hoverRow = -1;
    m_pressedRow = -1;
    m_anchorRow = -1;
    recenterCurrent();
    updateList();
    if (m_model) {
        connect(m_model, &RadioModel::currentChanged, this, &RadioListWidget::recenterCurrent);
        connect(m_model, &RadioModel::listChanged, this, &RadioListWidget::updateList);
    }
}

void RadioListWidget::updateClickRowAt(int row)
{
    if (m_expandedShown && m_expandedRow >= row && m_expandedRow != 0)
        --m_expandedRow;
}

void RadioListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void RadioListWidget::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    QApplication::restoreOverrideCursor();
    if (!m_model)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls)
        m_model->add(url.scheme() == QLatin1String("file") ? url.toLocalFile() : url.toString());
}
