#include "widgets/popup_musicdetail_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "playback/playlistitem.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/tooltiptext.h"
#include "widgets/wrappinglabel.h"

namespace {
const char *const kDetailStyle = "color:#848585;font-size:14px;";
// The card's 310 px less the grid's margins (25 and 20) and the caption.
const int kFolderWidth = 310 - 25 - 20 - 40;

// The title has the room of three lines beside the picture; below them the
// detail rows begin.
const int kTitleLines = 3;

// The text as it wraps into lines of width, cut after maxLines lines with
// an ellipsis on the last one. A text that fits is returned as it is.
QString wrappedAndElided(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            const QFontMetrics metrics(font);
            cut = metrics.horizontalAdvance(rest) > width;
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return cut ? lines.join(QLatin1Char('\n')) : text;
}

// The uploader's home id becomes part of a picture address, so only digits
// may; anything else (a page's stray text, "../", a query) shows the
// built-in picture instead of asking the image host.
QString uploaderPicture(const QString &homeId)
{
    bool digits = !homeId.isEmpty();
    for (const QChar c : homeId)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits ? QStringLiteral("%0%1.jpg").arg(GlobalVariables::dj_dj_image120_url, homeId)
                  : QStringLiteral(":/sysButton/user");
}
} // namespace

Popup_MusicDetail_Widget::Popup_MusicDetail_Widget(QWidget *parent)
    : QWidget(parent)
    , m_showTimer(new QTimer(this))
    , m_userImage(new ImageView(this))
    , m_titleLabel(new WrappingLabel(this))
    , m_timeLabel(new QLabel(this))
    , m_sizeLabel(new QLabel(this))
    , m_folderCaption(new QLabel(QStringLiteral("位置:"), this))
    , m_folderLabel(new QLabel(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown on a mere hover: it must not take the keyboard from the window
    // the member is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    installEventFilter(this);
    // Not activated, the card hears no deactivation when the member turns
    // to another window or program: a change of the keyboard's window says
    // so instead.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (isVisible() && focused != windowHandle())
            hide();
    });
    resize(310, 150);
    setStyleSheet(QStringLiteral("font-size:14px;"));

    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(0);
    connect(m_showTimer, &QTimer::timeout, this, &QWidget::show);

    m_userImage->setFixedSize(50, 50);
    connect(m_userImage, &ImageView::signal_click, this, &Popup_MusicDetail_Widget::bntUserImage_Click);

    // Titles and sizes are the service's texts: never interpreted.
    for (QLabel *label : {m_titleLabel, m_timeLabel, m_sizeLabel, m_folderLabel})
        label->setTextFormat(Qt::PlainText);
    m_titleLabel->setFixedWidth(200);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setStyleSheet(QStringLiteral("color:#aaaaaa;font-size:14px;"));
    m_timeLabel->setStyleSheet(QLatin1String(kDetailStyle));
    m_sizeLabel->setStyleSheet(QLatin1String(kDetailStyle));
    m_folderLabel->setStyleSheet(QLatin1String(kDetailStyle));
    m_folderLabel->setFixedWidth(kFolderWidth);

    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(25, 20, 0, 0);
    topRow->addWidget(m_userImage, 0, Qt::AlignLeft);
    topRow->addSpacing(5);
    topRow->addWidget(m_titleLabel, 0, Qt::AlignLeft);
    topRow->addStretch();

    auto *timeCaption = new QLabel(QStringLiteral("时长:"), this);
    auto *sizeCaption = new QLabel(QStringLiteral("大小:"), this);
    for (QLabel *caption : {timeCaption, sizeCaption, m_folderCaption}) {
        caption->setFixedWidth(40);
        caption->setStyleSheet(QLatin1String(kDetailStyle));
    }
    auto *details = new QGridLayout;
    details->setContentsMargins(25, 0, 20, 0);
    details->setRowMinimumHeight(0, 15);
    details->addWidget(timeCaption, 0, 0);
    details->addWidget(m_timeLabel, 0, 1);
    details->addWidget(sizeCaption, 0, 2);
    details->addWidget(m_sizeLabel, 0, 3);
    details->addWidget(m_folderCaption, 1, 0);
    details->addWidget(m_folderLabel, 1, 1, 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(topRow);
    layout->addSpacing(5);
    layout->addLayout(details);
    layout->addStretch();
}

Popup_MusicDetail_Widget::~Popup_MusicDetail_Widget() = default;

void Popup_MusicDetail_Widget::prepare(PlayListItem *item, QPoint pos)
{
    QPoint target = pos + QPoint(15, 10);
    hide();
    if (!item) {
        m_showTimer->stop();
        return;
    }
    // Everything the card shows is taken now: the events run below may
    // clear or reload the list, and the item with it.
    const QString url = item->url();
    const QString homeId = item->value(PlayListItem::HYhomeID);
    const QString uploadName = item->value(PlayListItem::UploadHy);
    const QString title = item->value(PlayListItem::Name);
    const QString playTime = item->value(PlayListItem::PlayTime);
    const QString fileSize = item->value(PlayListItem::FileSize);
    // Music type 0 is the service's; any other a file of this computer.
    const bool local = item->value(PlayListItem::MusicType).toInt() != 0;
    const QString folder = local ? QDir::toNativeSeparators(item->value(PlayListItem::LocalFolder)) : QString();
    item = nullptr;
    m_url = url;

    const QPointer<Popup_MusicDetail_Widget> alive(this);
    QCoreApplication::processEvents();
    if (!alive)
        return;
    updateGeometry();
    QCoreApplication::processEvents();
    // Gone with its list, deactivated or prepared for another row while
    // those events ran: the later call has the last word.
    if (!alive || m_url != url)
        return;
    m_showTimer->start();

    // Open to the left of the pointer when the card would leave the screen
    // on the right; the vertical place is not corrected.
    const QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (target.x() + width() > area.right() + 1)
            target.setX(target.x() - width());
    }
    move(target);

    m_userImage->setPicName(uploaderPicture(homeId), 50, 50);
    // A title the service made very long would grow out of the card and
    // under the detail rows: it keeps the lines that fit and ends in "…".
    m_titleLabel->ensurePolished();
    m_titleLabel->setText(wrappedAndElided(title, m_titleLabel->font(), m_titleLabel->width(), kTitleLines));
    m_homeId = homeId;
    m_uploadName = uploadName;
    m_timeLabel->setText(playTime);
    m_sizeLabel->setText(fileSize);
    // The end of a folder tells most; a long one loses its middle. The
    // label's own font (its style sheet's size) measures it.
    m_folderLabel->ensurePolished();
    m_folderLabel->setText(m_folderLabel->fontMetrics().elidedText(folder, Qt::ElideMiddle, kFolderWidth));
    m_folderLabel->setToolTip(toolTipText(folder));
    m_folderCaption->setVisible(!folder.isEmpty());
    m_folderLabel->setVisible(!folder.isEmpty());
}

void Popup_MusicDetail_Widget::deactivate()
{
    m_showTimer->stop();
    m_url.clear();
    hide();
}

void Popup_MusicDetail_Widget::loadCover()
{
}

void Popup_MusicDetail_Widget::bntUserImage_Click()
{
    hide();
    emit signal_ClickAuthor(m_homeId, m_uploadName);
}

bool Popup_MusicDetail_Widget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    // While shown the card watches the whole program: a press outside it,
    // which no longer deactivates it, hides it. The press goes on.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        const auto *window = qobject_cast<QWindow *>(watched);
        const bool inside = (widget && (widget == this || isAncestorOf(widget)))
                            || (window && window == windowHandle());
        if ((widget || window) && !inside)
            hide();
    }
    // The card never takes the keyboard: Escape typed in the window that
    // has it dismisses the card, as it does a tool tip. The key goes on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
        hide();
    return QWidget::eventFilter(watched, event);
}

void Popup_MusicDetail_Widget::showEvent(QShowEvent *event)
{
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void Popup_MusicDetail_Widget::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void Popup_MusicDetail_Widget::mousePressEvent(QMouseEvent *)
{
}

void Popup_MusicDetail_Widget::mouseMoveEvent(QMouseEvent *)
{
}

void Popup_MusicDetail_Widget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/sysButton/small_block2")));
}
