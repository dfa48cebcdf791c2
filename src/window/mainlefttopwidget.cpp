/*
 * Builds the player bar and ties it to the engine, the player and the playback controller. The
 * constructor creates the children, places some at fixed coordinates and the rest in nested box
 * layouts, and connects the signals of MediaPlayer and SoundCore, skipping either one that is
 * null. Widgets have to exist before buildLayout() runs, since it adds them through their member
 * pointers. The transport buttons do nothing until setPlaybackController() connects them. The
 * lookups near the end tell the list's current row from the track the bar is showing.
 */
#include "window/mainlefttopwidget.h"

#include "widgets/dialogowner.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "player/mediaplayer.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "service/entity_musicifo.h"
#include "soundcore.h"
#include "visual.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/clickseekstyle.h"
#include "widgets/mainvisual.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include "widgets/roundimageview.h"
#include "widgets/seeksteps.h"
#include "window/startedtrack.h"
#include "widgets/textscroller.h"
#include "widgets/timeindicator.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/dingcai_dialog.h"

namespace {

// Used twice in buildLayout(), for the bar's size and for scaling the background picture, so the
// two stay in step when it changes.
const QSize kBarSize(352, 252);

// The groove and the handle are 15 pixels high, matching the slider's fixed height in
// createCountsAndSliders(); change them together. The sub-page is the part left of the handle, and
// the empty add-page rule leaves the groove picture visible on the right.
const char kPositionSliderStyle[] =
    "QSlider::groove:horizontal {border-image: url(:/sysButton/posbar2); height: 15px; border-radius: 4px;"
    " right: 4px;}"
    "QSlider::sub-page:horizontal {background: url(:/sysButton/posbar2_add); background-repeat: none;"
    " height: 8px; width: 300px; margin-left: 4px; margin-top: 3px;}"
    "QSlider::add-page:horizontal {}"
    "QSlider::handle:horizontal {image: url(:/sysButton/posbar2_block); width: 15px; height: 15px;}"
    "QSlider::handle:horizontal:hover {image: url(:/sysButton/posbar2_block_pressed);}"
    "QSlider::sub-page:horizontal:disabled {background: #bbb; border-color: #999;}"
    "QSlider::add-page:horizontal:disabled {background: #eee; border-color: #999;}"
    "QSlider::handle:horizontal:disabled {background: #eee; border: 1px solid #aaa; border-radius: 4px;}";

// Both page rules are empty, so the groove picture looks the same above and below the handle.
const char kVolumeSliderStyle[] =
    "QSlider::groove:vertical {    background: url(:/sysButton/volumnslider);    position: absolute;     right: 5px;}"
    "QSlider::handle:vertical {    height: 16px;    width: 15px;    background: url(:/sysButton/volumnslider_block);"
    "background-repeat:none;}QSlider::add-page:vertical {}QSlider::sub-page:vertical {}";

// Makes a child of parent, which therefore deletes it. An empty toolTip sets none, as for the
// comment, share and quality buttons.
PushButton *pictureButton(QWidget *parent, const char *objectName, const QString &picture,
                          const QString &toolTip = QString())
{
    auto *button = new PushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setPicName(picture);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

QPushButton *countButton(QWidget *parent, const char *objectName, const QString &text, const char *colour)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    // Text wider than 50 pixels is cut off rather than widening the author column.
    button->setFixedWidth(50);
    button->setCursor(Qt::PointingHandCursor);
    // Drawn as plain text: the application's style sheet frames every push
    // button, and a frame leaves no room for "128人" in 50 pixels.
    button->setStyleSheet(
        QStringLiteral("text-align:left;background-color:transparent;color:%1;font-size:14px;border:none;padding:0px;")
            .arg(QLatin1String(colour)));
    // With tracking on, move events arrive while no mouse button is held, so the event filter
    // installed on these buttons receives them too.
    button->setMouseTracking(true);
    // Like the picture buttons: a click leaves no focus for Space to press.
    button->setFocusPolicy(Qt::NoFocus);
    // Hidden while there is no count, without moving the author column.
    QSizePolicy policy = button->sizePolicy();
    // sizePolicy() returns a copy, so the flag takes effect only once the changed policy is set
    // back on the button.
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

// The two popups of the bar are made when first wanted: most runs never
// open them.
Dingcai_Dialog *MainLeftTopWidget::listenersCard()
{
    if (!m_listenersCard)
        m_listenersCard = new Dingcai_Dialog(this);
    return m_listenersCard;
}

ChunShao_Dialog *MainLeftTopWidget::segmentDialog()
{
    if (!m_segmentDialog) {
        m_segmentDialog = new ChunShao_Dialog(this);
        // Connected inside the branch so that it happens once per dialog. Outside it, each call
        // would add another connection, and a single seek would then run slot_Seeking() several
        // times.
        connect(m_segmentDialog, &ChunShao_Dialog::sign_Seeking, this, &MainLeftTopWidget::slot_Seeking);
    }
    return m_segmentDialog;
}

MainLeftTopWidget::MainLeftTopWidget(QWidget *parent)
    : PixmapWidget(parent)
{
    setObjectName(QStringLiteral("MainLeftTopWidget"));

    m_spinner = new QProgressIndicator(this);
    m_spinner->setObjectName(QStringLiteral("busyIndicator"));

    m_player = MediaPlayer::instance();
    // Without a player the bar is still built; it just gets none of these signals.
    if (m_player) {
        connect(m_player, &MediaPlayer::signal_problems, this, &MainLeftTopWidget::slot_problems);
        connect(m_player, &MediaPlayer::signal_playMusic, this, &MainLeftTopWidget::slot_playMusic);
        connect(m_player, &MediaPlayer::signal_downloadedPopMessage, this,
                &MainLeftTopWidget::slot_downloadedPopMessage);
        // Shares its slot with the signal connected just before, so both update the bar along one
        // path.
        connect(m_player, &MediaPlayer::commentsCleared, this, &MainLeftTopWidget::slot_downloadedPopMessage);
        connect(m_player, &MediaPlayer::signal_trackFailed, this, &MainLeftTopWidget::showFailure);
    }

    m_timeIndicator = new TimeIndicator(this);
    m_timeIndicator->setObjectName(QStringLiteral("timeIndicator"));
    m_textScroller = new TextScroller(QStringLiteral("#7fbcbd"), this);
    m_textScroller->setObjectName(QStringLiteral("textScroller"));
    m_visual = new MainVisual(this);
    m_visual->setObjectName(QStringLiteral("mainVisual"));
    // The spectrum has the band between the title strip's text (its top
    // 15 rows) and the position slider: drawn over the title, its bars ran
    // through the letters.
    m_visual->setFixedSize(300, 16);
    // The leading 1 is the prefix Qt's SLOT() macro puts before a slot's signature. The spectrum
    // is registered right after this and taken out again in the destructor.
    Visual::initialize(this, nullptr, "1updateActions()");
    Visual::add(m_visual);
    m_visual->move(30, 56);
    m_timeIndicator->setTime(0);
    m_textScroller->setFixedSize(300, 25);
    m_textScroller->move(30, 40);
    m_timeIndicator->setFixedSize(300, 45);
    m_timeIndicator->move(13, 5);
    m_spinner->setFixedSize(15, 15);
    // The spinner sits left of the title: 15 + 15 = 30, just where the scroller begins, so showing
    // it covers no text.
    m_spinner->move(15, 40);
    m_spinner->hide();
    m_spinner->stopAnimation();

    m_core = SoundCore::instance();

    createPictureButtons();
    // Runs once the picture buttons and the volume slider exist, but before the counts and the
    // position slider do, so it must not touch those; their pointers are still null here.
    applyStoredControls();
    createCountsAndSliders();
    // Comes after both creating methods, because it adds their widgets to layouts and a null
    // pointer cannot be added.
    buildLayout();

    if (m_core) {
        connect(m_core, &SoundCore::elapsedChanged, this, &MainLeftTopWidget::setTime);
        // A seek goes to showPlace(), which holds the slider's signals while it moves the handle.
        // Otherwise the move would come back through valueChanged into updatePosition().
        connect(m_core, &SoundCore::seeked, this, &MainLeftTopWidget::showPlace);
        connect(m_core, &SoundCore::stateChanged, this, &MainLeftTopWidget::setState);
        connect(m_core, &SoundCore::metaDataChanged, this, &MainLeftTopWidget::processMetaData);
        connect(m_core, &SoundCore::signal_getFileSize, this, &MainLeftTopWidget::slot_getFileSize);
        connect(m_core, &SoundCore::signal_downloadedFileSize, this, &MainLeftTopWidget::slot_downloadedFileSize);
        connect(m_core, &SoundCore::signal_downloadFinished, this, &MainLeftTopWidget::slot_downloadFinished);
    }

    // Created after the layout is set and never added to it, so it keeps its fixed place and takes
    // no room when shown.
    m_streamProgress = new QProgressBar(this);
    m_streamProgress->setObjectName(QStringLiteral("streamProgress"));
    m_streamProgress->setOrientation(Qt::Horizontal);
    m_streamProgress->setTextVisible(false);
    // With a maximum of 100 the value reads as a percentage, and it starts full.
    m_streamProgress->setMaximum(100);
    m_streamProgress->setValue(100);
    m_streamProgress->setFixedSize(300, 1);
    // Right under the title's text, above the spectrum's band: lower, it
    // ran through the bars.
    m_streamProgress->move(25, 55);
    m_streamProgress->setStyleSheet(
        QStringLiteral("QProgressBar {  border: 0px solid grey;background-color:transparent;}"
                       "QProgressBar::chunk {  background-color: #606060; }"));
    m_streamProgress->hide();

    m_networkTimer = new QTimer(this);
    m_networkTimer->setInterval(15000);
    // Fires once, 15 seconds after it is started; starting it again while it runs begins the wait
    // anew. Nothing in the constructor starts it.
    m_networkTimer->setSingleShot(true);
    connect(m_networkTimer, &QTimer::timeout, this, &MainLeftTopWidget::slot_quit);
}

MainLeftTopWidget::~MainLeftTopWidget()
{
    // The spectrum is a child, deleted by the base class destructor after this body. It has to
    // leave the Visual registry first, or the registry would keep a pointer to a deleted widget.
    Visual::remove(m_visual);
}

void MainLeftTopWidget::createPictureButtons()
{
    // Placed by hand and left out of buildLayout(), so showing or hiding it moves no other
    // control. It ends at 260 + 80 = 340, inside the bar's width of 352.
    m_bntChunShao = new QPushButton(QStringLiteral("串曲23"), this);
    m_bntChunShao->setObjectName(QStringLiteral("bntChunShao"));
    m_bntChunShao->setFixedSize(80, 30);
    m_bntChunShao->move(260, 10);
    m_bntChunShao->setCursor(Qt::PointingHandCursor);
    m_bntChunShao->setFocusPolicy(Qt::NoFocus);
    m_bntChunShao->setStyleSheet(QStringLiteral("color:#7fbcbd;background: url(:/sysButton/chunqu_frame);"
                                                "background-repeat:none;background-color:transparent;"));
    m_bntChunShao->hide();
    connect(m_bntChunShao, &QPushButton::clicked, this, &MainLeftTopWidget::bntChunShao_Click);

    m_bntComment = pictureButton(this, "bntComment", QStringLiteral(":/sysButton/player_comment"));
    m_bntShare = pictureButton(this, "bntShare", QStringLiteral(":/sysButton/player_share"));
    m_bntLowMusic = pictureButton(this, "bntLowMusic", QStringLiteral(":/sysButton/player_low"));
    m_bntHighMusic = pictureButton(this, "bntHighMusic", QStringLiteral(":/sysButton/player_hq"));
    m_bntCollect = pictureButton(this, "bntCollect", QStringLiteral(":/sysButton/player_collect"));
    m_bntDownload = pictureButton(this, "bntDownload", QStringLiteral(":/sysButton/player_download"));
    // Previous, play and next are not connected in this method: their receiver is the playback
    // controller, which is handed over later.
    m_bntPrevious = pictureButton(this, "bntPrevious", QStringLiteral(":/sysButton/player_previous"),
                                  QStringLiteral("上一首"));
    m_bntPlay = pictureButton(this, "bntPlay", QStringLiteral(":/sysButton/player_play"), QStringLiteral("播放"));
    m_bntNext = pictureButton(this, "bntNext", QStringLiteral(":/sysButton/player_next"), QStringLiteral("下一首"));
    m_bntEQ = pictureButton(this, "bntEQ", QStringLiteral(":/sysButton/player_eq"), QStringLiteral("均衡器"));
    m_bntPlaySequence = pictureButton(this, "bntPlaySequence", QStringLiteral(":/sysButton/player_circle"));
    m_bntNoVolumn = pictureButton(this, "bntNoVolumn", QStringLiteral(":/sysButton/player_speaker"),
                                  QStringLiteral("静音"));

    connect(m_bntComment, &QPushButton::clicked, this, &MainLeftTopWidget::bntComment_Click);
    connect(m_bntShare, &QPushButton::clicked, this, &MainLeftTopWidget::bntShare_Click);
    connect(m_bntLowMusic, &QPushButton::clicked, this, &MainLeftTopWidget::bntLowMusic_Click);
    connect(m_bntHighMusic, &QPushButton::clicked, this, &MainLeftTopWidget::bntHighMusic_Click);
    connect(m_bntCollect, &QPushButton::clicked, this, &MainLeftTopWidget::bntCollect_Click);
    connect(m_bntDownload, &QPushButton::clicked, this, &MainLeftTopWidget::bntDownload_Click);
    connect(m_bntEQ, &QPushButton::clicked, this, &MainLeftTopWidget::bntEQ_Click);
    connect(m_bntPlaySequence, &QPushButton::clicked, this, &MainLeftTopWidget::bntPlaySequence_Click);
    connect(m_bntNoVolumn, &QPushButton::clicked, this, &MainLeftTopWidget::bntNoVolumn_Click);

    // Made here rather than beside the position slider, so that it already exists when the
    // constructor calls applyStoredControls().
    m_prgbarVolumn = new QSlider(Qt::Vertical, this);
    m_prgbarVolumn->setObjectName(QStringLiteral("prgbarVolumn"));
    m_prgbarVolumn->setMaximumSize(17, 75);
    m_prgbarVolumn->setCursor(Qt::PointingHandCursor);
    m_prgbarVolumn->setStyleSheet(QLatin1String(kVolumeSliderStyle));
}

void MainLeftTopWidget::createCountsAndSliders()
{
    m_lblTingCount = countButton(this, "lblTingCount", QStringLiteral("0人"), "#ffffff");
    m_lblTingWord = countButton(this, "lblTingWord", QStringLiteral("正在听"), "#d6d6d6");
    // The number and the word below it act as one control: a click on either opens the same
    // listener list, and the bar's eventFilter() watches both.
    for (QPushButton *button : {m_lblTingCount, m_lblTingWord}) {
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, &MainLeftTopWidget::slot_openTingList);
    }

    m_authorPicture = new RoundImageView(this);
    m_authorPicture->setObjectName(QStringLiteral("authorPicture"));
    m_authorPicture->setPicName(QStringLiteral(":/sysButton/user"), 48, 48);
    connect(m_authorPicture, &RoundImageView::signal_click, this, &MainLeftTopWidget::bntUserName_Click);

    // Created after the author picture on purpose of stacking: Qt draws later siblings on top, and
    // buildLayout() makes the badge overlap the picture.
    m_giftBadge = new QLabel(QStringLiteral("送礼"), this);
    m_giftBadge->setObjectName(QStringLiteral("giftBadge"));
    m_giftBadge->setStyleSheet(QStringLiteral(
        "background-color:#fb6c01;border-radius:5px;color:white;padding:1px 1px;font-size:12px;"));

    m_positionSlider = new QSlider(Qt::Horizontal, this);
    m_positionSlider->setObjectName(QStringLiteral("positionSlider"));
    m_positionSlider->setFixedSize(310, 15);
    m_positionSlider->setCursor(Qt::PointingHandCursor);
    m_positionSlider->setStyleSheet(QLatin1String(kPositionSliderStyle));
    // A click on the bar seeks there; the handle can still be dragged.
    ClickSeekStyle::apply(m_positionSlider);
    SeekSteps::apply(m_positionSlider);
    // With no track the range is empty, which pins the value to 0, so neither a click nor a drag
    // can give another position.
    m_positionSlider->setRange(0, 0);
    // valueChanged also fires when code moves the handle, not just the user. Code that merely
    // shows a place has to block the slider's signals, as showPlace() does.
    connect(m_positionSlider, &QSlider::valueChanged, this, &MainLeftTopWidget::updatePosition);
    connect(m_positionSlider, &QSlider::sliderReleased, this, &MainLeftTopWidget::slot_SliderReleased);
    connect(m_positionSlider, &QSlider::sliderPressed, this, &MainLeftTopWidget::slot_SliderPressed);
}

void MainLeftTopWidget::buildLayout()
{
    // 1. The position row.
    auto *positionRow = new QVBoxLayout;
    // The spacings add up to 35 + 33 + 3 = 71 pixels. They reserve the room of the digits, title
    // and spectrum, which are placed with move() and so are unknown to the layout.
    positionRow->setContentsMargins(23, 0, 0, 0);
    positionRow->addSpacing(35);
    positionRow->addSpacing(33);
    positionRow->addSpacing(3);
    positionRow->addWidget(m_positionSlider, 0, Qt::AlignTop);

    // 3. The button row; its top margin follows the screen's density so that
    // the buttons keep their place under the digits.
    const int dpi = QApplication::desktop()->logicalDpiX();
    // At 96 dpi the margin is 20, at 120 dpi 16, and at 144 dpi 13 (13.33 cut off). The 96.0
    // matters: with integers, 96 / 120 would be 0. A reported density of 0 or less falls back to
    // 20.
    const int m = dpi > 0 ? int(96.0 / dpi * 20) : 20;
    auto *talkBox = new QHBoxLayout;
    talkBox->setContentsMargins(5, m, 0, 0);
    talkBox->addWidget(m_bntComment, 0, Qt::AlignBottom);
    talkBox->addWidget(m_bntShare, 0, Qt::AlignBottom);
    // This stretch, and the one that opens keepBox, push the two pairs of buttons to the outer
    // edges and leave the quality buttons between them.
    talkBox->addStretch();
    auto *keepBox = new QHBoxLayout;
    keepBox->setContentsMargins(0, m, 5, 0);
    keepBox->addStretch();
    keepBox->addWidget(m_bntCollect, 0, Qt::AlignBottom);
    keepBox->addWidget(m_bntDownload, 0, Qt::AlignBottom);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addLayout(talkBox);
    // The quality buttons are added straight to the row, aligned to its top, so the density margin
    // m of the side boxes does not lower them.
    buttonRow->addWidget(m_bntLowMusic, 0, Qt::AlignTop);
    buttonRow->addWidget(m_bntHighMusic, 0, Qt::AlignTop);
    buttonRow->addLayout(keepBox);

    // 5. The control row: author column, transport, volume.
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(0, 0, 0, 2);
    pictureRow->addSpacing(10);
    pictureRow->addWidget(m_authorPicture, 0, Qt::AlignVCenter);
    // Negative spacing moves the next item back over the 48-pixel picture, so the badge starts 30
    // pixels before the picture's right edge, apart from the layout's own spacing.
    pictureRow->addSpacing(-30);
    // The badge hangs on the picture's upper right corner, dropped just below
    // the comment count's bubble (fixed at (30, 110), 18 high with its tail):
    // at the row's very top the two overlapped.
    auto *badgeColumn = new QVBoxLayout;
    badgeColumn->setContentsMargins(0, 0, 0, 0);
    badgeColumn->addSpacing(6);
    badgeColumn->addWidget(m_giftBadge, 0, Qt::AlignLeft | Qt::AlignTop);
    pictureRow->addLayout(badgeColumn);
    auto *countColumn = new QVBoxLayout;
    countColumn->setContentsMargins(15, 0, 0, 2);
    countColumn->addWidget(m_lblTingCount, 0, Qt::AlignTop);
    // Pulls the word up towards the number so that the two buttons read as one label.
    countColumn->addSpacing(-10);
    countColumn->addWidget(m_lblTingWord, 0, Qt::AlignTop);
    auto *authorColumn = new QVBoxLayout;
    authorColumn->setContentsMargins(0, 0, 0, 0);
    authorColumn->addSpacing(5);
    authorColumn->addLayout(pictureRow);
    authorColumn->addSpacing(-10);
    authorColumn->addLayout(countColumn);

    auto *transportRow = new QHBoxLayout;
    transportRow->addWidget(m_bntPrevious);
    transportRow->addSpacing(25);
    transportRow->addWidget(m_bntPlay);
    transportRow->addSpacing(32);
    transportRow->addWidget(m_bntNext);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_bntEQ);
    modeRow->addSpacing(62);
    modeRow->addWidget(m_bntPlaySequence);
    auto *transportColumn = new QVBoxLayout;
    transportColumn->setContentsMargins(0, 0, 0, 0);
    transportColumn->addLayout(transportRow);
    transportColumn->addLayout(modeRow);
    // Takes up spare height below, keeping the transport and mode rows together at the top.
    transportColumn->addStretch();

    auto *volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(0, 0, 0, 10);
    volumeRow->addWidget(m_bntNoVolumn, 0, Qt::AlignBottom);
    volumeRow->addWidget(m_prgbarVolumn, 0, Qt::AlignBottom);

    auto *controlRow = new QHBoxLayout;
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->addLayout(authorColumn);
    controlRow->addSpacing(-5);
    controlRow->addLayout(transportColumn);
    controlRow->addLayout(volumeRow);
    controlRow->addStretch();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(positionRow);
    layout->addSpacing(-5);
    layout->addLayout(buttonRow);
    // The rows overlap by design: the control row is drawn up 18 pixels into the button row's
    // space. Changing a height above moves everything below it, but not the widgets placed with
    // move().
    layout->addSpacing(-18);
    layout->addLayout(controlRow);

    resize(kBarSize);
    // The widgets already have the bar as parent. Setting the outermost layout gives the bar
    // ownership of it and of the layouts nested inside.
    setLayout(layout);

    m_clockPicture = new QLabel(this);
    m_clockPicture->setObjectName(QStringLiteral("clockPicture"));
    const QPixmap clock(QStringLiteral(":/sysButton/timecomer"));
    m_clockPicture->setPixmap(clock);
    // The size comes from the picture, so a replacement of another size needs no change here,
    // though the fixed position may.
    m_clockPicture->setFixedSize(clock.size());
    m_clockPicture->move(170, 15);

    // Created after the buttons, so it is stacked above them and a layout item reaching (30, 110)
    // cannot cover it.
    m_lblCommentCount = new QLabel(QStringLiteral("0"), this);
    m_lblCommentCount->setObjectName(QStringLiteral("lblCommentCount"));
    // The count is the service's text: markup in it is shown, never obeyed.
    m_lblCommentCount->setTextFormat(Qt::PlainText);
    m_lblCommentCount->setAlignment(Qt::AlignCenter);
    m_lblCommentCount->setFixedSize(20, 18);
    m_lblCommentCount->move(30, 110);
    m_lblCommentCount->setStyleSheet(QStringLiteral(
        "font-size:12px;color:white;background: url(:/sysButton/count1);background-repeat:none;"));

    QPalette palette = this->palette();
    const QPixmap background = QPixmap(QStringLiteral(":/sysButton/left_widget_top1"))
                                   .scaled(kBarSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // QPalette::All covers the active, inactive and disabled groups, so the background stays the
    // same when the window loses focus.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(background));
    setPalette(palette);
    // Qt fills a child widget with its palette's Window brush only when this is on; without it the
    // brush set above would not be painted automatically.
    setAutoFillBackground(true);
}

void MainLeftTopWidget::setPlaybackController(PlaybackController *controller)
{
    // The old controller is released in both directions before the new one is connected. Otherwise
    // one click would reach two controllers, and passing the same one twice would double each
    // command. m_controller is a QPointer, so a controller already destroyed reads as null and is
    // skipped.
    if (m_controller) {
        for (PushButton *button : {m_bntPrevious, m_bntPlay, m_bntNext})
            button->disconnect(m_controller);
        // This also drops the lambda connected below, because the bar is given as its context
        // object and so counts as the receiver.
        m_controller->disconnect(this);
    }
    m_controller = controller;
    if (!controller)
        return;
    connect(m_bntPrevious, &QPushButton::clicked, controller, &PlaybackController::previous);
    connect(m_bntPlay, &QPushButton::clicked, controller, &PlaybackController::play);
    connect(m_bntNext, &QPushButton::clicked, controller, &PlaybackController::next);
    // A start from a list shows the track's start before the list plays.
    connect(controller, &PlaybackController::shownListStarting, this, [this] { slot_playMusic(QString()); });
}

// Null when there is no manager, no current list or no current item, so callers have to check. The
// item is the list's, not the caller's to delete.
PlayListItem *MainLeftTopWidget::currentItem() const
{
    PlayListManager *manager = PlayListManager::instance();
    PlayListModel *list = manager ? manager->currentPlayList() : nullptr;
    return list ? list->currentItem() : nullptr;
}

PlayListItem *MainLeftTopWidget::startedItem() const
{
    // Else the buttons would buy, collect or uncollect a track the member
    // did not choose, its statistics still shown.
    PlayListItem *item = currentItem();
    // The list's current row can differ from the track the bar shows, so the row is checked
    // against m_currentTrackId. On a mismatch the result is null, and callers must treat that as
    // nothing to act on.
    return StartedTrack::isCurrentRow(item, m_currentTrackId) ? item : nullptr;
}

bool MainLeftTopWidget::isServiceTrack(const QString &musicId)
{
    // Length alone decides, both ends included: "12345" passes, while "1234", an empty id and one
    // of 11 characters do not. The characters themselves are not looked at, so "abcde" passes too.
    return musicId.size() >= 5 && musicId.size() <= 10;
}

void MainLeftTopWidget::setDialogOwner(DialogOwner *dialogs)
{
    // Kept in a QPointer and not owned: it turns null by itself when the owner is destroyed, so it
    // has to be checked before each use.
    m_dialogs = dialogs;
}
