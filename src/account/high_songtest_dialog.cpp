/*
 * Lets the member hear samples in low and high quality from a list fetched in the background.
 * setList() starts the fetch, handleHighSong() receives it on the GUI thread and fillRows() makes
 * a row with two buttons for each sample. A button carries its sample's data as properties, which
 * playURL() reads and hands to the playback controller. From then on the engine's signals move the
 * slider and the time, and the slider's own signals seek. However the dialog is closed, leave()
 * stops its sample and cuts it off from the engine and the fetch.
 */
#include "account/high_songtest_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QtConcurrent>

#include "database/databasemanager.h"
#include "player/playbackcontroller.h"
#include "service/parser_highsong.h"
#include "service/servicequery.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/seekrule.h"
#include "utility/util.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/seeksteps.h"
#include "utility/takerecords.h"
#include "widgets/skinbackground.h"

namespace {

// Where the white body starts under the title band.
constexpr int kBodyTop = 34;

// The groove and its filled part are 4 px strips in the middle of the
// slider; the 26 px knob reaches 11 px above and below them.
QString sliderStyle(const QString &groove, const QString &filled)
{
    // The placeholders are filled from the lowest number up: %0 takes the groove picture and %1
    // the filled part. The negative margins let the knob stand out of the groove: 4 + 11 + 11 = 26
    // px, its full height.
    return QStringLiteral("QSlider{background:transparent;}"
                          "QSlider::groove:horizontal{border-image:url(%0);height:4px;}"
                          "QSlider::sub-page:horizontal{border-image:url(%1);height:4px;}"
                          "QSlider::handle:horizontal{image:url(:/dialogui/slider_block);width:26px;height:26px;"
                          "margin:-11px -3px -11px -3px;}")
        .arg(groove, filled);
}

// Focused, a button shows a dark ring inside its edge, as the dialogs'
// coloured buttons do; the unfocused look stays as it is.
const char kFocusRing[] = "QPushButton:focus{border:2px solid #072a4d;}";

const char kButtonStyle[] = "QPushButton:hover{background-color:rgb(250,115,44);}"
                            "QPushButton:pressed{background-color:rgb(250,115,136);}"
                            "QPushButton{background-color:rgb(136,136,138);color:white;border-radius:3px;padding:0px;}";

// The volume to go back to after a silence. Without loaded settings it is full volume, 100.
int storedVolume()
{
    return GlobalVariables::systemSetting ? GlobalVariables::systemSetting->voice_volumn : 100;
}

// Writes the settings row only; the callers change the copy in GlobalVariables::systemSetting
// themselves, and the two have to stay in step.
void storeSetting(const QString &column, int value)
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(column, QStringLiteral("%0").arg(value));
}

} // namespace

High_SongTest_Dialog::High_SongTest_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
    , m_core(SoundCore::instance())
{
    setObjectName(QStringLiteral("High_SongTest_UI"));
    setWindowTitle(tr("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(549, 431);
    setFixedSize(549, 431);

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setGeometry(0, 0, 549, 433);
    // Most controls are children of this body, so their positions count from its corner: the bar
    // at y = 290 stands at 34 + 290 = 324 in the dialog.
    auto *mask = new QWidget(this);
    mask->setObjectName(QStringLiteral("backgroundMask"));
    mask->setGeometry(2, kBodyTop, 547, 395);
    mask->setStyleSheet(QStringLiteral("background-color:whitesmoke"));
    // Made before the controls that stand on it, because widgets with the same parent are stacked
    // in the order they are made; made later, it would cover them.
    auto *bar = new QLabel(mask);
    bar->setObjectName(QStringLiteral("label_14"));
    bar->setGeometry(8, 290, 531, 33);
    bar->setStyleSheet(QStringLiteral("background-color:rgb(117, 117, 117);\nborder-radius:2px;"));

    m_bntUpgrade = new QPushButton(QStringLiteral("升级VIP会员听全部高清音质320K"), mask);
    m_bntUpgrade->setObjectName(QStringLiteral("bntUpgrade"));
    m_bntUpgrade->setGeometry(106, 340, 349, 37);
    m_bntUpgrade->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    m_bntUpgrade->setFlat(true);
    m_bntUpgrade->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:rgb(25,155,243);color:white;border-radius:3px;}"
        "QPushButton:hover{background-color:rgb(84,180,244);}"
        "QPushButton:pressed{background-color:rgb(25,155,243);}")
        + QLatin1String(kFocusRing));

    m_bntPlay = new QPushButton(mask);
    m_bntPlay->setObjectName(QStringLiteral("bntPlay"));
    m_bntPlay->setGeometry(8, 290, 33, 31);
    m_bntPlay->setIcon(QIcon(QStringLiteral(":/mini/minipause")));
    m_bntPlay->setIconSize(QSize(25, 25));
    m_bntPlay->setFlat(true);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it without the member having meant it.
    m_bntPlay->setAutoDefault(false);
    // Bare on the grey bar: focused, a light ring shows round the icon.
    m_bntPlay->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"
                                            "QPushButton:focus{border:2px solid #ffffff;border-radius:3px;}"));

    m_slider = new QSlider(Qt::Horizontal, mask);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setGeometry(42, 294, 266, 22);
    SeekSteps::apply(m_slider);

    m_lblTime = new QLabel(QStringLiteral("00:01"), mask);
    m_lblTime->setObjectName(QStringLiteral("lblTime"));
    m_lblTime->setGeometry(320, 300, 59, 16);
    m_lblTime->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    m_lblTime->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    m_lblTime->setAlignment(Qt::AlignCenter);

    m_bntMute = new QPushButton(mask);
    m_bntMute->setObjectName(QStringLiteral("bntMute"));
    m_bntMute->setGeometry(384, 294, 29, 25);
    m_bntMute->setIcon(QIcon(QStringLiteral(":/mini/minivol")));
    m_bntMute->setIconSize(QSize(25, 25));
    m_bntMute->setFlat(true);
    m_bntMute->setAutoDefault(false);
    m_bntMute->setStyleSheet(QLatin1String(kFocusRing));

    m_sliderSound = new QSlider(Qt::Horizontal, mask);
    m_sliderSound->setObjectName(QStringLiteral("sliderSound"));
    m_sliderSound->setGeometry(421, 294, 112, 22);

    m_list = new QListWidget(mask);
    m_list->setObjectName(QStringLiteral("lstHighSong"));
    m_list->setGeometry(6, 44, 533, 209);
    // The rows are drawn wider than the list, but what they show fits: no
    // sideways scrolling.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *picture = new QLabel(mask);
    picture->setObjectName(QStringLiteral("label"));
    picture->setGeometry(382, 10, 133, 29);
    picture->setPixmap(QPixmap(QStringLiteral(":/dialogui/high_vs_low")));
    picture->setScaledContents(true);

    m_lblCurrentName = new QLabel(mask);
    m_lblCurrentName->setObjectName(QStringLiteral("lblCurrentName"));
    m_lblCurrentName->setGeometry(8, 266, 523, 16);
    m_lblCurrentName->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    m_lblCurrentName->setStyleSheet(QStringLiteral("color:red;"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("lblIcon"));
    icon->setGeometry(2, 0, 33, 27);
    icon->setPixmap(QPixmap(QStringLiteral(":/mini/mini_logo")));

    m_bntClose2 = new PushButton(this);
    m_bntClose2->setObjectName(QStringLiteral("bntClose2"));
    m_bntClose2->setGeometry(518, 4, 25, 25);
    m_bntClose2->setFlat(true);

    auto *title = new QLabel(QStringLiteral("体验高音质对比"), this);
    title->setObjectName(QStringLiteral("label_12"));
    title->setGeometry(34, 8, 89, 16);
    title->setStyleSheet(QStringLiteral("color:rgb(255, 255, 255)"));

    // The loading overlay.
    m_lightBox = QLightBoxWidget::loadingOverlay(this);

    m_list->setStyleSheet(
        QStringLiteral("QListWidget::item{background:transparent;}QListWidget::item:selected{background:transparent;}"));
    m_slider->setStyleSheet(sliderStyle(QStringLiteral(":/dialogui/slider_small_ex"),
                                        QStringLiteral(":/dialogui/slider_small2_ex")));
    m_sliderSound->setStyleSheet(sliderStyle(QStringLiteral(":/dialogui/slider_small"),
                                             QStringLiteral(":/dialogui/slider_small2")));
    m_sliderSound->setRange(0, 100);
    // Set before valueChanged is connected below. Otherwise opening the dialog would itself run
    // sliderSoundn_ValueChanged(), which sets the engine's volume and writes the settings row.
    m_sliderSound->setValue(storedVolume());

    // The engine may be absent, so each use of m_core is guarded. These connections are made only
    // here and leave() cuts them, so once closed the dialog no longer follows the engine.
    if (m_core) {
        connect(m_core, &SoundCore::signal_downloadedFileSize, this, &High_SongTest_Dialog::slot_downloadedFileSize);
        connect(m_core, &SoundCore::elapsedChanged, this, &High_SongTest_Dialog::setTime);
        connect(m_core, &SoundCore::seeked, this, &High_SongTest_Dialog::setTime);
        connect(m_core, &SoundCore::stateChanged, this, &High_SongTest_Dialog::setState);
    }
    // Fires for drags, clicks and keys alike, so each of them seeks. setTime() blocks it while it
    // moves the knob to follow the playing.
    connect(m_slider, &QSlider::valueChanged, this, &High_SongTest_Dialog::updatePosition);
    connect(m_slider, &QSlider::sliderReleased, this, &High_SongTest_Dialog::slot_SliderReleased);
    connect(m_slider, &QSlider::sliderPressed, this, &High_SongTest_Dialog::slot_SliderPressed);
    connect(m_bntMute, &QPushButton::clicked, this, &High_SongTest_Dialog::bntMute_Click);
    connect(m_sliderSound, &QSlider::valueChanged, this, &High_SongTest_Dialog::sliderSoundn_ValueChanged);
    connect(m_bntUpgrade, &QPushButton::clicked, this, &High_SongTest_Dialog::bntUpgrade_Click);
    connect(m_bntPlay, &QPushButton::clicked, this, &High_SongTest_Dialog::bntPlayPause_Click);
    connect(m_bntClose2, &QPushButton::clicked, this, &High_SongTest_Dialog::on_bntClose2_clicked);
    setStyleSheet(QStringLiteral("font-size:12px;"));
}

High_SongTest_Dialog::~High_SongTest_Dialog()
{
    // The fetch may still be running, and destroying the watcher does not wait for it. Its end
    // must not call into a dialog that is being taken down.
    m_watcher.disconnect(this);
}

QWidget *High_SongTest_Dialog::loadingOverlay() const
{
    return m_lightBox;
}

// Until a controller is set, the sample buttons and the play button do nothing.
void High_SongTest_Dialog::setPlaybackController(PlaybackController *controller)
{
    m_controller = controller;
}

void High_SongTest_Dialog::setList(QString)
{
    m_lightBox->show();
    // Connected before setFuture(), so that a fetch which ends at once is not missed. The unique
    // connection keeps a second call made during a fetch from having the list filled twice.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &High_SongTest_Dialog::handleHighSong,
            Qt::UniqueConnection);
    const QString url = ServiceQuery::highSongs();
    // Runs on a pool thread, so it captures only a copy of the address and touches neither the
    // dialog nor a widget. It can therefore finish harmlessly after the dialog has gone.
    m_watcher.setFuture(QtConcurrent::run([url]() {
        parser_highsong reader;
        return takeRecords(reader.startParser(url));
    }));
}

void High_SongTest_Dialog::handleHighSong()
{
    // One answer for each fetch; setList() connects again for the next one.
    m_watcher.disconnect(this);
    m_lightBox->hide();
    // This list owns the records and the pointers below lead into it, so it must stay alive and
    // unchanged until fillRows() returns. The rows keep copies of the texts, not the pointers.
    const QList<Entity_HighSong> samples = m_watcher.result();
    QList<const Entity_HighSong *> records;
    for (const Entity_HighSong &sample : samples)
        records << &sample;
    fillRows(records);
}

void High_SongTest_Dialog::fillRows(const QList<const Entity_HighSong *> &records)
{
    int n = 0;
    for (const Entity_HighSong *record : records) {
        // A null entry takes no number: of three entries with the second one null, the rows read
        // 1. and 2.
        if (!record)
            continue;
        ++n;
        auto *row = new QWidget;
        // Wider than the 533 px list. The fixed widths and gaps up to the end of the second button
        // add up to 501 px, not counting the layout's own spacing, and the stretch takes the rest.
        row->setFixedSize(658, 55);
        row->setStyleSheet(QStringLiteral("background-color:transparent;"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 5, 0, 5);
        auto label = [](const QString &text, int w) {
            auto *l = new QLabel(text);
            l->setFixedSize(w, 30);
            return l;
        };
        // Both buttons of a row share one slot, so what to play travels on the button itself. The
        // type only chooses the wording of the line that names the current sample.
        auto button = [this, record](const QString &text, const QString &url, const char *type) {
            auto *b = new QPushButton(text);
            b->setFixedSize(70, 30);
            b->setProperty("playurl", url);
            b->setProperty("playtime", record->TIME);
            b->setProperty("musicname", record->NAME);
            b->setProperty("type", QString::fromLatin1(type));
            b->setStyleSheet(QLatin1String(kButtonStyle) + QLatin1String(kFocusRing));
            connect(b, &QPushButton::clicked, this, &High_SongTest_Dialog::playURL);
            return b;
        };
        layout->addSpacing(5);
        layout->addWidget(label(QStringLiteral("%0.").arg(n), 20), 0, Qt::AlignLeft);
        layout->addSpacing(5);
        layout->addWidget(label(record->NAME, 260), 0, Qt::AlignLeft);
        layout->addSpacing(5);
        layout->addWidget(label(record->TIME, 60), 0, Qt::AlignLeft);
        layout->addSpacing(5);
        layout->addWidget(button(QStringLiteral("低音质64K"), record->PLAYURL64, "low"), 0, Qt::AlignLeft);
        layout->addSpacing(1);
        layout->addWidget(button(QStringLiteral("高音质320K"), record->PLAYURL320, "high"), 0, Qt::AlignLeft);
        layout->addStretch();
        auto *item = new QListWidgetItem(m_list);
        // The item itself can be neither selected nor focused, but the buttons in its row widget
        // are widgets of their own and still take clicks.
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(Qt::transparent);
        // The list takes the row height from the item, not from the widget laid over it, so the
        // size has to be passed on by hand.
        item->setSizeHint(row->size());
        // The list takes ownership of the row widget and deletes it along with the item.
        m_list->setItemWidget(item, row);
    }
}

QString High_SongTest_Dialog::backgroundPicture(const QString &skinName)
{
    return skinBackgroundPicture(skinName);
}

// Called by exec() and open() rather than by the constructor, so a skin changed since the dialog
// was made is picked up at each showing.
void High_SongTest_Dialog::dressForSkin()
{
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    // The white title stands on the skin's band, darkened on a light skin.
    m_background->setPixmap(SkinShade::stretchedWithBand(loadSkinPicture(backgroundPicture(skin)), size(), kBodyTop));
    m_bntClose2->setPicName(QStringLiteral(":/sysButton/close"));
}

int High_SongTest_Dialog::exec()
{
    dressForSkin();
    return DropShadowDialog::exec();
}

void High_SongTest_Dialog::open()
{
    dressForSkin();
    DropShadowDialog::open();
}

// Accepts the event without the base class's handler, so closing this way does not pass through
// done(); that is why both of them call leave().
void High_SongTest_Dialog::closeEvent(QCloseEvent *event)
{
    leave();
    event->accept();
}

void High_SongTest_Dialog::done(int result)
{
    // Escape and reject() end here without a close event.
    leave();
    DropShadowDialog::done(result);
}

// May run more than once for one closing. After the first time m_sampleUrl is empty, so a second
// run stops nothing, and the repeated disconnecting does no harm.
void High_SongTest_Dialog::leave()
{
    // A list still on its way has nobody to reach.
    m_watcher.disconnect(this);
    if (m_core) {
        // Only the dialog's own sample stops: before any sample the engine
        // plays the member's track, which is none of the dialog's business.
        if (!m_sampleUrl.isEmpty() && m_core->url() == m_sampleUrl)
            m_core->stop();
        m_core->disconnect(this);
    }
    m_sampleUrl.clear();
    m_lightBox->hide();
}

void High_SongTest_Dialog::on_bntClose2_clicked()
{
    close();
}

void High_SongTest_Dialog::bntUpgrade_Click()
{
    // Emitted while the dialog is still open: slots connected directly run to their end before
    // close() stops the sample.
    emit vipUpgrade();
    close();
}

void High_SongTest_Dialog::playURL()
{
    // The sender is known only while a button's signal is being handled; called in any other way,
    // the method returns without playing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_controller)
        return;
    const QString url = button->property("playurl").toString();
    const QString playtime = button->property("playtime").toString();
    const QString name = button->property("musicname").toString();
    const bool high = button->property("type").toString() == QLatin1String("high");
    m_lblCurrentName->setText((high ? QStringLiteral("正在播放320Kbps高音质 -- ") : QStringLiteral("正在播放64Kbps低音质 -- "))
                              + name);
    // A new stream: the sizes of the previous one say nothing about it.
    m_totalSize = 0;
    m_downloadedSize = 0;
    // Noted before the playing starts, so that leave() can recognise the sample whenever the
    // dialog is closed.
    m_sampleUrl = url;
    m_controller->playSample(url, playtime);
}

void High_SongTest_Dialog::setTime(qint64 t)
{
    // Without the block, each report of the engine would come back through updatePosition() as a
    // seek to the very place just played.
    m_slider->blockSignals(true);
    m_slider->setValue(int(t));
    m_slider->blockSignals(false);
    // The time comes in milliseconds and the whole-number division drops the rest: 65400 shows as
    // 65 seconds.
    m_lblTime->setText(Util::formatSecondTime(double(t / 1000)));
}

void High_SongTest_Dialog::setState(Qmmp::State state)
{
    // The slider counts in milliseconds, like setTime(), so its maximum must be the sample's
    // length; until then larger values stop at the old maximum. A length of 0 is not yet known and
    // leaves the range alone.
    if (state == Qmmp::Playing && m_core && m_core->totalTime() != 0)
        m_slider->setMaximum(int(m_core->totalTime()));
}

void High_SongTest_Dialog::slot_downloadedFileSize(int downloadSize, int fileSize)
{
    // The first size other than 0 is kept until playURL() clears it, while the received amount
    // follows each report: after (100, 4000) and (900, 4000) they are 4000 and 900.
    if (m_totalSize == 0)
        m_totalSize = fileSize;
    m_downloadedSize = downloadSize;
}

void High_SongTest_Dialog::updatePosition()
{
    // A place refused here is not sought. The knob stays where it was moved only until the next
    // setTime() puts it back at the playing time.
    if (!isWithinReceived(m_slider->value(), m_slider->maximum(), m_totalSize, m_downloadedSize))
        return;
    if (m_core)
        m_core->seek(m_slider->value());
}

// Dragging seeks at each change of value, so the sound is silenced until the release. The stored
// volume is left alone, as slot_SliderReleased() needs it to restore the sound.
void High_SongTest_Dialog::slot_SliderPressed()
{
    if (m_core)
        m_core->setVolume(0, 0);
}

// Reads the mark bntMute_Click() leaves on the button. Before the first click there is no mark,
// which counts as not muted.
bool High_SongTest_Dialog::isMuted() const
{
    return m_bntMute->property("volumn").toString() == QLatin1String("mute");
}

void High_SongTest_Dialog::slot_SliderReleased()
{
    if (m_core && !isMuted())
        m_core->setVolume(storedVolume(), storedVolume());
}

// Runs at each change of the slider, so the new volume is heard and stored during the drag. The
// stored value is what releasing the position slider and unmuting return to.
void High_SongTest_Dialog::sliderSoundn_ValueChanged()
{
    const int v = m_sliderSound->value();
    if (m_core)
        m_core->setVolume(v, v);
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->voice_volumn = v;
    storeSetting(QStringLiteral("voice_volumn"), v);
}

void High_SongTest_Dialog::bntPlayPause_Click()
{
    if (m_controller)
        m_controller->pauseOrResume();
}

void High_SongTest_Dialog::bntMute_Click()
{
    const bool voice = m_bntMute->property("volumn").toString() == QLatin1String("voice");
    // Muting sends 0 to the engine but leaves the stored volume alone, so with 40 stored the click
    // that ends the silence sends 40 again.
    const int volume = voice ? 0 : storedVolume();
    if (m_core)
        m_core->setVolume(volume, volume);
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->mute = voice ? 0 : 1;
    storeSetting(QStringLiteral("mute"), voice ? 0 : 1);
    m_bntMute->setProperty("volumn", voice ? QStringLiteral("mute") : QStringLiteral("voice"));
}
