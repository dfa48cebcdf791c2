/*
 * Shows the visible rows of a playlist model and turns pointer, drop and menu input into model
 * changes or signals. A refresh copies the texts of those rows into parallel lists; painting then
 * draws from these lists, but asks the model directly which row is current, selected or
 * highlighted. Scrolling, hover and press state is shared with the base class through m_state. The
 * hover buttons exist only as painted pixels, so painting, framing and clicking must all use the
 * same x positions and the same rule for which row is highlighted.
 */
#include "widgets/listwidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QUrl>

#include "database/entity_folder.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "player/foldermanager.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "utility/globalvariables.h"
#include "widgets/popup_musicdetail_widget.h"
#include "widgets/referencedrop.h"
#include "widgets/selectionband.h"
#include "widgets/menutext.h"

namespace {

// The placeholder row of a paged cloud list that stands for the next page.
const QString kMoreRow = QStringLiteral("-99");

// Hover buttons by x, the same on every row; they do not follow the width
// or the layout direction.
const int kCollectX = 200;
const int kDownloadX = 220;
const int kDeleteX = 240;
// Equals the distance between the three positions, so the hit ranges 200-219, 220-239 and 240-259
// touch without overlapping.
const int kButtonWidth = 20;

// Identifies a button by its left edge, which lets callers both switch on the result and move the
// frame label to it. The ranges are half-open: 219 gives 200, 220 gives 220, and 260 gives -1.
int buttonAt(int x)
{
    if (x >= kCollectX && x < kCollectX + kButtonWidth)
        return kCollectX;
    if (x >= kDownloadX && x < kDownloadX + kButtonWidth)
        return kDownloadX;
    if (x >= kDeleteX && x < kDeleteX + kButtonWidth)
        return kDeleteX;
    return -1;
}

} // namespace

ListWidget::ListWidget(QWidget *parent)
    : PaintedListView<PlayListModel>(parent)
{
    // A child widget lying over the painted rows, owned by this view. It is moved from button to
    // button in event() instead of being painted with the rows.
    m_frameLabel = new QLabel(this);
    const QPixmap frame(QStringLiteral(":/dialogui/sq_frame20"));
    m_frameLabel->setPixmap(frame);
    m_frameLabel->setFixedSize(frame.size());
    m_frameLabel->hide();
    noPaint = false;
    collectFolderId = 0;
    // During construction this virtual call reaches this class's version, not one from a class
    // derived from it.
    loadColors();
    readSettings();
}

ListWidget::~ListWidget() = default;

void ListWidget::loadColors()
{
    m_normal = QColor(QStringLiteral("#aaaaaa"));
    m_current = QColor(QStringLiteral("#ffb400"));
    m_normalBg = QColor(0, 0, 0, 0);
    // With an alpha of 80 out of 255, roughly two thirds of the background stays visible through
    // the band. Where two bands are painted over each other the row gets darker.
    m_selectedBg = QColor(0, 0, 0, 80);
}

void ListWidget::readSettings()
{
    readFontSettings();
    // The value is kept in a member, so a changed setting shows only after this method has run
    // again and the rows are refreshed.
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    m_showProtocol = settings.value(QStringLiteral("Skinned/pl_show_protocol"), false).toBool();
}

Popup_MusicDetail_Widget *ListWidget::detailCard()
{
    // Made when the pointer first rests on a track: most starts never show it.
    if (!m_popupWidget) {
        m_popupWidget = new Popup_MusicDetail_Widget(this);
        // Made together with the card, so the signal is forwarded once per click however often the
        // card is asked for.
        connect(m_popupWidget, &Popup_MusicDetail_Widget::signal_ClickAuthor, this, &ListWidget::signal_ClickAuthor);
    }
    return m_popupWidget;
}

void ListWidget::setModel(PlayListModel *selected, PlayListModel *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    // The model shown so far may live on (the playing list, or one still
    // reading a folder); its changes are no longer this view's.
    if (m_model && m_model != selected)
        disconnect(m_model.data(), nullptr, this, nullptr);
    // No pending event is run here: the switch comes from inside the
    // manager's swap of its models, which other events must not interrupt.
    // A paint still waiting draws the cached texts of the new model.
    attachModel(selected);
    // Setting the model that is already shown skips the disconnect above, so its connection may
    // still exist. Without the unique flag each count change would then be reported twice.
    if (m_model)
        connect(m_model.data(), &PlayListModel::countChanged, this, &ListWidget::signal_ListCountChange, Qt::UniqueConnection);
}

// Builds the suffix of a row from its protocol and its queue position. With protocols shown, an
// http track whose queuedIndex() is 0 gives " [http]|1|". A row without an item gives an empty
// string, and so does an unqueued track without a protocol tag.
QString ListWidget::getExtraString(int row) const
{
    QString extra;
    PlayListItem *item = m_model ? m_model->item(row) : nullptr;
    if (!item)
        return extra;
    const QString url = item->url();
    if (m_showProtocol && url.contains(QLatin1String("://")))
        extra = QLatin1Char('[') + url.section(QLatin1String("://"), 0, 0) + QLatin1Char(']');
    if (m_model->isQueued(item))
        extra += QStringLiteral("|%1|").arg(m_model->queuedIndex(item) + 1);
    extra = extra.trimmed();
    if (!extra.isEmpty())
        extra.prepend(QLatin1Char(' '));
    return extra;
}

// Refreshes the cached texts from the model for the rows now in view, then schedules a paint. It
// must run whenever the texts, the first visible row or the width change; a change of selection,
// highlight or current row needs only a repaint.
void ListWidget::updateList()
{
    // On false the old caches stay untouched and no repaint is requested here.
    if (!announcePosition())
        return;
    const int count = m_model->count();
    const int first = m_state.firstRow;
    const int rows = m_state.rowCount;
    // The lists share one index: entry i belongs to row first + i. Painting loops over the titles
    // and reads the other two with value(), so a shorter list gives empty strings, not an access
    // out of range.
    m_titles = m_model->getTitles(first, rows);
    m_times = m_model->getTimes(first, rows);
    m_musicTypes = m_model->getMusicType(first, rows);
    m_state.userScrolling = false;

    // Numbers that are not aligned become part of the title, so they must be added before the
    // title is measured and shortened. With first at 10, entry 2 becomes "13. " plus its title.
    // The placeholder row gets no number.
    if (m_showNumbers && !m_alignNumbers) {
        for (int i = 0; i < m_titles.size(); ++i) {
            if (m_times.value(i) != kMoreRow)
                m_titles[i].prepend(QStringLiteral("%1").arg(first + i + 1) + QStringLiteral(". "));
        }
    }
    m_numberWidth = ListViewState::numberWidth(*m_metrics, m_showNumbers, m_alignNumbers, count);

    // One digit's width serves as the gap beside an aligned number column.
    const int nine = m_metrics->horizontalAdvance(QLatin1Char('9'));
    for (int i = 0; i < m_titles.size(); ++i) {
        const QString extra = getExtraString(first + i);
        int taken = extra.isEmpty() ? 0 : m_metrics->horizontalAdvance(extra);
        if (m_numberWidth)
            taken += m_numberWidth + nine;
        // The room left after the suffix, number column, time and a fixed 29 pixels. In a view 400
        // wide with a 30 pixel time and neither suffix nor number column, it is 399 - 0 - 30 - 29
        // = 340.
        const int available = (width() - 1) - taken - m_metrics->horizontalAdvance(m_times.value(i)) - 29;
        m_titles[i] = m_metrics->elidedText(m_titles.at(i), Qt::ElideRight, available);
    }
    update();
}

// Draws each cached row in one of three forms: the placeholder, a normal row with its time, or the
// highlighted row with its buttons. The first two end with continue, so the code at the bottom of
// the loop serves the highlighted row only.
void ListWidget::paintEvent(QPaintEvent *)
{
    if (noPaint || !m_model)
        return;
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setBrush(m_normalBg);
    // The pen's outline lies just outside the view: only the transparent
    // fill lands inside, and the page's background shows through.
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(width() - 1, height() - 1)));
    // Lets the direction of each text follow its content, apart from the view's own direction,
    // which decides the x positions below.
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);

    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int descent = m_metrics->descent();
    // Scales the extra space taken off the texts. At a ratio of 1 it is 0 and only the fixed
    // margins count; at 0.75 it is 0.25, so a term such as 220 * s takes off another 55 pixels.
    const double s = 1.0 - double(GlobalVariables::g_WindowRatio);
    auto elided = [this](const QString &text, double width) {
        return m_metrics->elidedText(text, Qt::ElideRight, int(width));
    };
    // Leaves the painter's pen in the band colour, so a text colour must be set again after each
    // call and before any text is drawn.
    auto band = [&painter, w, this](int top) {
        painter.setPen(m_selectedBg);
        painter.setBrush(m_selectedBg);
        painter.drawRect(QRect(QPoint(1, top), QPoint(w, top + ListViewState::RowHeight)));
    };
    const int currentRow = m_model->currentIndex();

    for (int i = 0; i < m_titles.size(); ++i) {
        const int row = m_state.firstRow + i;
        const int top = i * ListViewState::Pitch;
        // The vertical reference of the row: text sits 6 pixels above it, the quality mark starts
        // 15 above and the hover buttons 20 above.
        const int baseline = (i + 1) * ListViewState::Pitch - descent - 2;
        const int textY = baseline - 6;
        const QString &title = m_titles.at(i);
        const QString time = m_times.value(i);

        // The band goes down before the selection, so a row that is both current and selected has
        // the selection painted on top.
        const bool current = row == currentRow;
        if (current)
            band(top);
        if (m_model->isSelected(row))
            SelectionBand::paint(painter, QRect(QPoint(1, top), QPoint(w - 1, top + ListViewState::RowHeight)));
        painter.setPen(current ? m_current : m_normal);

        // The cached string holds type and quality separated by a bar: "0|320k" gives type 0 and
        // quality "320k". An empty or missing string gives type 0 without a quality, so such a row
        // is drawn with the buttons of type 0.
        const QStringList parts = m_musicTypes.value(i).split(QLatin1Char('|'));
        const int musicType = parts.value(0).toInt();
        const QString quality = parts.value(1);
        // Right to left, the start is found by subtracting the title's width from the right edge:
        // in a view 400 wide, a 100 pixel title starts at 399 - 100 - 9 = 290.
        const int x = rtl ? (w - 1) - m_metrics->horizontalAdvance(title) - 9 : 10;

        // The placeholder row takes this branch even while highlighted, so it never shows buttons.
        if (!(m_model->isHighlighted(row) && time != kMoreRow)) {
            const QString text = elided(title, (w - 1 - 49) - 220 * s);
            // Skipping the rest of the loop keeps the marker value itself from being drawn as a
            // play time.
            if (time == kMoreRow) {
                painter.setPen(m_current);
                painter.drawText(x + 50, textY, text);
                continue;
            }
            if (quality == QLatin1String("320k") || quality == QLatin1String("flac")) {
                painter.drawText(x, textY, elided(title, (w - 1 - 91) - 160 * s));
                painter.drawPixmap(190, baseline - 15,
                                   QPixmap(quality == QLatin1String("320k") ? QStringLiteral(":/sysButton/hq")
                                                                            : QStringLiteral(":/sysButton/sq")));
            } else {
                painter.drawText(x, textY, text);
            }
            // The time ends at a fixed margin, so its start depends on its width: with s at 0, a
            // 30 pixel time in a view 400 wide starts at 399 - 9 - 30 = 360. Right to left it
            // starts at 15, on the opposite side.
            const int t = rtl ? 15 : int(((w - 1 - 9) - 30 * s) - m_metrics->horizontalAdvance(time));
            painter.drawText(t, textY, time);
            continue;
        }

        // The row under the pointer: its buttons instead of the time.
        band(top);
        const int buttonY = baseline - 20;
        // Rows of another type leave the first slot empty and show a folder in the second. The
        // frame in event() and the signals in hoverButtonClicked() depend on the same test of the
        // type.
        if (musicType == 0) {
            painter.drawPixmap(kCollectX, buttonY,
                               QPixmap(GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect
                                           ? QStringLiteral(":/sysButton/collect_move")
                                           : QStringLiteral(":/sysButton/small_collect")));
            painter.drawPixmap(kDownloadX, buttonY, QPixmap(QStringLiteral(":/sysButton/small_download")));
        } else {
            painter.drawPixmap(kDownloadX, buttonY, QPixmap(QStringLiteral(":/sysButton/small_folder")));
        }
        painter.drawPixmap(kDeleteX, buttonY, QPixmap(QStringLiteral(":/sysButton/small_rabishi")));
        // The band has replaced the pen set at the top of the loop.
        painter.setPen(current ? m_current : m_normal);
        if (quality == QLatin1String("320k") || quality == QLatin1String("flac")) {
            painter.drawText(x, textY, elided(title, (w - 1 - 91) - 180 * s));
            painter.drawPixmap(190, baseline - 15,
                               QPixmap(quality == QLatin1String("320k") ? QStringLiteral(":/sysButton/hq")
                                                                        : QStringLiteral(":/sysButton/sq")));
        } else {
            painter.drawText(x, textY, elided(title, (w - 1 - 71) - 180 * s));
        }
    }
}

// Takes back both the frame and the hand cursor. Each move over the view calls this first and
// shows them again only when a button is under the pointer.
void ListWidget::hideFrame()
{
    m_frameLabel->hide();
    setCursor(Qt::ArrowCursor);
}

// Turns a press on the highlighted row into the signal of the button at x. The same slot stands
// for different actions depending on the track's type and the page shown; x and y go along only
// with the collect and move signals.
void ListWidget::hoverButtonClicked(int row, int x, int y)
{
    PlayListItem *item = m_model->item(row);
    // A row without an item counts as type 0, the same fallback that painting uses.
    const int musicType = item ? item->value(PlayListItem::MusicType).toInt() : 0;
    const bool collectPage = GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect;
    switch (buttonAt(x)) {
    case kCollectX:
        if (musicType != 0)
            emit signal_PC_Clicked(row);
        else if (collectPage)
            emit signal_Move_Clicked(row, x, y);
        else
            emit signal_Collect_Clicked(row, x, y);
        break;
    case kDownloadX:
        if (musicType != 0)
            emit signal_Folder_Clicked(row);
        else
            emit signal_Download_Clicked(row);
        break;
    case kDeleteX:
        // Here only the page decides; the type of the track plays no part.
        if (collectPage)
            emit signal_DeleteCollect_Clicked(row);
        else
            emit signal_Delete_Clicked(row);
        break;
    // A press beside the buttons emits nothing and leaves the frame alone.
    default:
        return;
    }
    hideFrame();
}

// The order of the cases matters: first a right press on an unselected row, then a plain press on
// a selected one, and only then the cases that change the selection by modifier. The early returns
// keep a right click or the start of a drag from clearing a selected block.
void ListWidget::mousePressEvent(QMouseEvent *event)
{
    hideFrame();
    if (m_popupWidget)
        m_popupWidget->hide();
    m_state.userScrolling = true;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int row = rowAt(y);
    if (row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_state.pressedRow = row;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only a left press on the highlighted row can hit a button, because no other row has any
    // painted.
    const bool leftOnHovered = event->button() == Qt::LeftButton && m_model->isHighlighted(row);

    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        // Added to the selection, which the context menu then acts on.
        m_model->setSelected(row, true);
        m_state.anchorRow = m_state.pressedRow;
        QWidget::mousePressEvent(event);
        return;
    }
    // With rows 2 to 4 selected, a plain press on row 3 keeps all three. A right press on a
    // selected row comes through here too, so the context menu acts on the whole block.
    if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        if (leftOnHovered)
            hoverButtonClicked(row, x, y);
        // The selection stays as it is, so that a selected block can be dragged.
        m_state.selectOnRelease = true;
        QWidget::mousePressEvent(event);
        return;
    }
    // Tested before Ctrl, so Shift wins when both are held. The range runs from the anchor left by
    // an earlier press.
    if (mods & Qt::ShiftModifier) {
        m_state.selectRange(m_model.data(), m_state.anchorRow, m_state.pressedRow);
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        // The row is selected before the button's signal goes out, so a directly connected slot
        // already finds it as the selection.
        if (leftOnHovered)
            hoverButtonClicked(row, x, y);
    }
    // The anchor moves after a Shift press as well: with the anchor at 2, a Shift press on 5 takes
    // that range, and the next one starts from 5.
    m_state.anchorRow = m_state.pressedRow;
    update();
    QWidget::mousePressEvent(event);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row < 0)
        return;
    PlayListItem *item = m_model->item(row);
    if (!item)
        return;
    // The placeholder is no track, so it must not become the current row; the signal below is
    // still emitted for it.
    if (item->value(PlayListItem::PlayTime) != kMoreRow)
        m_model->setCurrent(row);
    // The placeholder row carries its own id: the page loads the next page.
    emit selectionChanged(item->value(PlayListItem::MusicId).toInt());
    update();
}

// Handles hovering and the detail card before the normal dispatch. A case that breaks goes on to
// QWidget::event(), which calls mouseMoveEvent() and the other handlers; a case that returns true
// stops the event here.
bool ListWidget::event(QEvent *event)
{
    if (!m_model)
        return QWidget::event(event);

    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos().y());
        if (row < 0)
            return QWidget::event(event);
        // Accepted even for the placeholder row, which ends the request there without showing a
        // card.
        event->accept();
        PlayListItem *item = m_model->item(row);
        if (!item || item->value(PlayListItem::PlayTime) == kMoreRow)
            return true;
        // Over the title only, not over the hover buttons.
        if (help->pos().x() < kCollectX) {
            hideFrame();
            // The card is placed from a point 252 pixels into the view and 35 above the pointer,
            // converted to screen coordinates.
            detailCard()->prepare(item, mapToGlobal(QPoint(252, help->pos().y() - 35)));
        }
        return true;
    }
    case QEvent::Leave:
        hideFrame();
        leaveRows();
        break;
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        const int x = move->pos().x();
        const int row = rowAt(move->pos().y());
        hideFrame();
        if (row < 0 || row >= m_model->count())
            break;
        // Checked before hover() below is told of the row, so a move that enters a new row does
        // not frame a button yet.
        if (m_model->isHighlighted(row)) {
            // From the second move on a row: frame the button under the pointer.
            const int top = ListViewState::Pitch * (row - m_state.firstRow) + 2;
            PlayListItem *item = m_model->item(row);
            const bool catalogue = item && item->value(PlayListItem::MusicType).toInt() == 0;
            const int button = buttonAt(x);
            // The collect slot counts only for type 0, the rows for which painting puts a button
            // there.
            if ((button == kCollectX && catalogue) || button == kDownloadX || button == kDeleteX) {
                m_frameLabel->move(button, top);
                m_frameLabel->show();
                setCursor(Qt::PointingHandCursor);
            }
        }
        // Returning here means that mouseMoveEvent() does not see this move.
        if (m_state.hover(m_model.data(), row))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// Has two jobs, split by the buttons held: a move with the left button alone drags the selection,
// while any other move only decides whether the detail card may stay.
void ListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_model)
        return;
    if (event->buttons() != Qt::LeftButton) {
        // The card stays while the pointer stays on its track.
        if (m_popupWidget) {
            const int row = rowAt(event->pos().y());
            PlayListItem *item = row >= 0 ? m_model->item(row) : nullptr;
            // Tracks are compared by url, so moving within the row keeps the card. Leaving the
            // rows gives no item and closes it as well.
            if (!item || m_popupWidget->url() != item->url())
                m_popupWidget->deactivate();
        }
        return;
    }
    // Highlights go before the drag starts, so no row shows hover buttons while tracks are being
    // moved.
    m_model->clearAllHighlight();
    dragSelection(event);
}

void ListWidget::dropEvent(QDropEvent *event)
{
    // The drop is offered to ReferenceDrop last, so one without urls is turned away before that
    // call.
    if (!m_model || !event->mimeData()->hasUrls() || !ReferenceDrop::accept(event))
        return;
    QGuiApplication::restoreOverrideCursor();
    // Entries are added one by one in the order of the mime data: a file url as an absolute local
    // path, anything else as its full text.
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        // What becomes of a path or an address is the model's business.
        if (url.scheme() == QLatin1String("file"))
            m_model->add(QFileInfo(url.toLocalFile()).absoluteFilePath());
        else
            m_model->add(url.toString());
    }
}

// Opens only with a selection to act on. The right press that comes before it has already selected
// the row under the pointer.
void ListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model || m_model->count() == 0 || m_model->selectedItems().isEmpty())
        return;
    // The menu outlives its exec() so that contextMenu() can return it; it is freed when the next
    // one opens or together with the view.
    delete m_menu;
    m_menu = new QMenu(this);

    const int page = GlobalVariables::g_CurrentPage;
    if (page == GlobalVariables::Page_Download) {
        connect(m_menu->addAction(QStringLiteral("打开文件夹")), &QAction::triggered, this, &ListWidget::signal_Act_OpenFolder);
        connect(m_menu->addAction(QStringLiteral("歌曲信息")), &QAction::triggered, this, &ListWidget::signal_Act_MusicInfo);
        m_menu->addSeparator();
    }
    if (page == GlobalVariables::Page_Collect)
        buildCollectMenu(m_menu);
    else
        buildLocalMenu(m_menu);
    // Blocks in its own event loop until the menu closes, so the signals of a chosen entry go out
    // before this returns.
    m_menu->exec(event->globalPos());
}

void ListWidget::buildCollectMenu(QMenu *menu)
{
    QMenu *moveTo = menu->addMenu(QStringLiteral("转移到"));
    connect(moveTo->addAction(QStringLiteral("创建新列表")), &QAction::triggered, this,
            &ListWidget::signal_Act_CreateInternetList);
    moveTo->addSeparator();
    // The one list fills both submenus. When it is null, the menu still opens with its fixed
    // entries.
    const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    if (folders) {
        for (const Entity_Folder *folder : *folders) {
            // The lambda captures a copy of the id and not the folder pointer, so triggering the
            // entry does not depend on the folder object still existing.
            const QString id = QString::number(folder->id);
            connect(moveTo->addAction(menuText(folder->folder_name)), &QAction::triggered, this,
                    [this, id] { emit signal_Act_AddInternetCollect(id); });
        }
    }
    connect(menu->addAction(QStringLiteral("刪除歌曲")), &QAction::triggered, this, &ListWidget::signal_Act_DeleteInternetList);
    connect(menu->addAction(QStringLiteral("下载歌曲")), &QAction::triggered, this,
            &ListWidget::signal_Act_DownloadInternetList);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("新建歌单")), &QAction::triggered, this, &ListWidget::signal_Act_CreateInternetList);

    // The built-in folders (-2, -1, 0) cannot be renamed or deleted; the
    // shown-nothing state (-1) cannot be cleared either.
    const bool ownFolder = collectFolderId != -2 && collectFolderId != -1 && collectFolderId != 0;
    QAction *rename = menu->addAction(QStringLiteral("重命名歌单"));
    rename->setEnabled(ownFolder);
    connect(rename, &QAction::triggered, this, &ListWidget::signal_Act_RenameInternetList);
    QAction *remove = menu->addAction(QStringLiteral("删除歌单"));
    remove->setEnabled(ownFolder);
    QAction *clear = menu->addAction(QStringLiteral("清空歌单"));
    // Folder 5 can be renamed, deleted and cleared, folder 0 only cleared, and with -1 all three
    // entries are greyed out.
    clear->setEnabled(collectFolderId != -1);
    connect(remove, &QAction::triggered, this, &ListWidget::signal_Act_DeleteCollectFolder);
    connect(clear, &QAction::triggered, this, &ListWidget::signal_Act_ClearCollectFolder);
    menu->addSeparator();

    QMenu *mine = menu->addMenu(QStringLiteral("我的歌单"));
    if (folders) {
        for (const Entity_Folder *folder : *folders) {
            // Showing a folder passes the id as a number, whereas adding to one above passes it as
            // text.
            const qint64 id = folder->id;
            connect(mine->addAction(menuText(folder->folder_name)), &QAction::triggered, this,
                    [this, id] { emit signal_Act_ShowCollectFolder(id); });
        }
    }
}

// Serves every page except the cloud favourites. The list of target folders is the same for all of
// them; only the removal entries differ on the downloads page.
void ListWidget::buildLocalMenu(QMenu *menu)
{
    QMenu *addTo = menu->addMenu(QStringLiteral("添加到播放列表"));
    connect(addTo->addAction(QStringLiteral("创建新列表")), &QAction::triggered, this, &ListWidget::signal_Act_CreateLocalList);
    addTo->addSeparator();
    // Without a manager or a folder model, the submenu keeps just the entry that creates a new
    // list.
    FoldersModel *folders = FolderManager::instance() ? FolderManager::instance()->selectedPlayList() : nullptr;
    if (folders) {
        for (int row = 0; row < folders->count(); ++row) {
            const FolderItem *folder = folders->item(row);
            // The id is stored as text, and toInt() gives 0 for text that is no number. Ids from
            // -5 to -1 are skipped below, while 0, 7 or -6 would be listed.
            const int id = folder->FolderID().toInt();
            // Recent plays and the other built-in views take no tracks.
            if (id <= -1 && id >= -5)
                continue;
            const QString idText = folder->FolderID();
            connect(addTo->addAction(menuText(folder->FolderName())), &QAction::triggered, this,
                    [this, idText] { emit signal_Act_AddLocalCollect(idText); });
        }
    }
    // Removing the record and deleting the file are separate entries with separate signals. The
    // record entry emits the same signal as the plain delete entry of the other pages.
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Download) {
        connect(menu->addAction(QStringLiteral("删除记录")), &QAction::triggered, this, &ListWidget::signal_Act_DeleteLocalList);
        connect(menu->addAction(QStringLiteral("彻底删除文件")), &QAction::triggered, this,
                &ListWidget::signal_Act_DeleteMusicFile);
        connect(menu->addAction(QStringLiteral("重新下载高音质")), &QAction::triggered, this,
                &ListWidget::signal_Act_RedownloadMusic);
    } else {
        connect(menu->addAction(QStringLiteral("刪除歌曲")), &QAction::triggered, this, &ListWidget::signal_Act_DeleteLocalList);
        connect(menu->addAction(QStringLiteral("清空列表")), &QAction::triggered, this, &ListWidget::signal_Act_ClearLocalList);
    }
}
