// The gallery's cards for the player bar's title strip and spectrum display
// and for the painted lists.
#include "gallerywindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "soundcore.h"
#include "visualbuffer.h"
#include "utility/globalvariables.h"
#include "widgets/folderlistview.h"
#include "widgets/listwidget.h"
#include "widgets/mainvisual.h"
#include "widgets/playlistslider.h"
#include "widgets/textscroller.h"

namespace {

// A bar of dance music, made up on the spot: a kick on every beat, a bass
// line, a chord and hi-hats, 512 frames at a time.
class MusicFeed : public QObject
{
public:
    // The feed and its timer belong to the parent, so the sound stops when the card goes away. 512
    // frames at 44100 Hz last 11.6 ms, which a 12 ms timer roughly keeps up with in real time. The
    // first block is made at once, so there are samples before the first timeout.
    explicit MusicFeed(QObject *parent)
        : QObject(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { feed(); });
        timer->start(12);
        feed();
    }

private:
    // Each sample is a function of the running time t, taken from m_frame, which goes on from
    // block to block; starting again at 0 in each call would put a jump in the wave at every block
    // edge.
    void feed()
    {
        const double rate = 44100.0;
        float block[512];
        for (int i = 0; i < 512; ++i, ++m_frame) {
            const double t = m_frame / rate;
            // Time since the last beat: 0.48 s a beat is 125 beats a minute.
            const double beat = std::fmod(t, 0.48);
            // The first factor lets the kick die away, to about a sixth after 0.1 s. The inner
            // exponential lets its pitch term fall from 55 + 90 = 145 towards 55 within the beat.
            const double kick = std::exp(-beat * 18.0) * std::sin(2 * M_PI * (55.0 + 90.0 * std::exp(-beat * 30.0)) * t);
            // A 110 Hz tone whose level swings twice a second between 0.2 and 1.0 of its 0.35.
            const double bass = 0.35 * std::sin(2 * M_PI * 110.0 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 2.0 * t));
            const double chord = 0.10 * (std::sin(2 * M_PI * 440.0 * t) + std::sin(2 * M_PI * 554.4 * t)
                                         + std::sin(2 * M_PI * 659.3 * t) + 0.6 * std::sin(2 * M_PI * 1318.5 * t));
            // A linear congruential generator: the unsigned 32-bit product wraps around, which is
            // well defined and part of the method. Bits 16 to 30 are used, as the low bits of such
            // a generator repeat quickly; 0 to 32767 becomes a value from -1 to just under 1.
            m_noise = m_noise * 1103515245u + 12345u;
            // The noise decays anew every 0.24 s, so a hat falls on each beat and halfway between
            // two beats.
            const double hat = 0.06 * std::exp(-std::fmod(t + 0.24, 0.24) * 40.0) * (((m_noise >> 16) & 0x7fff) / 16384.0 - 1.0);
            const double lead = 0.05 * std::sin(2 * M_PI * (2637.0 + 400.0 * std::sin(t * 3.0)) * t);
            // Shimmer over the upper bands, each swelling at its own pace.
            double air = 0.0;
            const double partials[] = {3520.0, 4700.0, 6100.0, 7900.0, 10200.0, 13300.0};
            // Each partial's level moves between 0.012 and 0.032. The rate grows with k from 1.3
            // to 4.8 radians a second, and k also shifts the phase, so the six do not swell
            // together.
            for (int k = 0; k < 6; ++k)
                air += (0.012 + 0.02 * (0.5 + 0.5 * std::sin(t * (1.3 + k * 0.7) + k))) * std::sin(2 * M_PI * partials[k] * t);
            // The levels can add up to about 1.39 when all the parts peak together, so the sum is
            // limited to the range -1 to 1.
            block[i] = float(qBound(-1.0, 0.45 * kick + 0.8 * bass + chord + hat + lead + air, 1.0));
        }
        VisualBuffer::instance()->addSamples(block, 512, 1);
    }

    // 64 bits wide, so the frame count does not run out however long the gallery stays open.
    qint64 m_frame = 0;
    quint32 m_noise = 7;
};

// The same layout as the lists of the program: id under key 0, name under key 1.
FolderItem *folder(const QString &id, const QString &name)
{
    auto *item = new FolderItem;
    item->m_metaData.insert(0, id);
    item->m_metaData.insert(1, name);
    item->m_metaData.insert(2, QStringLiteral("0"));
    return item;
}

QWidget *darkPanel(QWidget *parent, const QSize &size)
{
    auto *panel = new QWidget(parent);
    panel->setFixedSize(size);
    panel->setObjectName(QStringLiteral("galleryPanel"));
    // The selector names the panel itself. A bare declaration would pass the background and the
    // round corners on to the widgets placed on the panel.
    panel->setStyleSheet(QStringLiteral("QWidget#galleryPanel{background-color:rgba(0,0,0,110);border-radius:6px;}"));
    return panel;
}

MainVisual *spectrum(QWidget *parent, int analyzerType)
{
    // The analyser type is a setting shared by all displays, so it is written right before each
    // one is made, and the next call overwrites it. Settings objects on the same file see each
    // other's changes at once within a process, so no explicit sync is needed. main() has pointed
    // the configuration to a temporary directory before this runs.
    QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Skinned/vis_analyzer_type"), analyzerType);
    auto *display = new MainVisual(parent);
    display->setFixedSize(380, 80);
    return display;
}

} // namespace

QWidget *GalleryWindow::playerBarCard()
{
    // card() hands back the layout for the card's contents through this pointer, which is used
    // from here on without a check.
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("TextScroller · MainVisual — 标题与频谱"), &body);

    // Title strips as the player bar shows them: a scrolling title caught
    // mid-way, the buffering text, the welcome text.
    auto *strips = darkPanel(frame, QSize(392, 84));
    // The mini window's strip: black text on its light face, 130 x 25.
    auto *mini = new QWidget(frame);
    mini->setObjectName(QStringLiteral("galleryMini"));
    mini->setFixedSize(392, 40);
    mini->setStyleSheet(QStringLiteral("QWidget#galleryMini{background-color:#e8eaf0;border-radius:6px;}"));
    auto *miniTitle = new TextScroller(QStringLiteral("#000000"), mini);
    miniTitle->setGeometry(72, 9, 130, 25);
    miniTitle->setCursor(Qt::OpenHandCursor);
    auto *miniTime = new QLabel(QStringLiteral("02:47"), mini);
    miniTime->setStyleSheet(QStringLiteral("color:#333333;background:transparent;"));
    miniTime->setGeometry(32, 8, 35, 25);
    auto *title = new TextScroller(QStringLiteral("#7fbcbd"), strips);
    title->setGeometry(10, 6, 300, 25);
    // The engine tells the strip about a new track as it does when one starts.
    if (SoundCore *core = SoundCore::instance()) {
        // The order of creation matters: the mini strip and the title strip exist by now and can
        // receive the signal, while the buffering and welcome strips are made after it and cannot.
        // Without a core the card is still built, just without this title.
        core->setMetaData(QStringLiteral("夜店舞曲 Club Mix 2024 — DJ 小伟 现场版"), QStringLiteral("05:21"), 0, QString());
        emit core->metaDataChanged();
    }
    auto *buffering = new TextScroller(QStringLiteral("#7fbcbd"), strips);
    buffering->setGeometry(10, 31, 300, 25);
    buffering->setBufferingText(QStringLiteral("缓冲: 37%"));
    // The text is set first and then asked to be shown, so this strip holds the buffering state
    // from the start.
    buffering->updateText();
    auto *welcome = new TextScroller(QStringLiteral("#7fbcbd"), strips);
    welcome->setGeometry(10, 56, 300, 25);
    auto *labels = new QLabel(QStringLiteral("title\nbuffering\nwelcome"), strips);
    labels->setStyleSheet(QStringLiteral("color:#a3a9b6;font-size:11px;background:transparent;"));
    labels->setAlignment(Qt::AlignRight);
    labels->setGeometry(318, 10, 66, 66);
    // Kept in a member so that the window's other code can reach this strip after the card is
    // built.
    m_titleStrip = title;
    body->addWidget(strips);

    // The analyser with lines and with dots, and the oscilloscope, fed with
    // a made-up dance track.
    new MusicFeed(frame);
    auto *lines = spectrum(frame, 1);
    auto *dots = spectrum(frame, 0);
    auto *scope = spectrum(frame, 1);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The event goes straight to the display and is handled before sendEvent returns, so the
    // change is made before the window is shown. The scope is therefore created as a line analyser
    // first, and one press moves it on.
    QCoreApplication::sendEvent(scope, &click); // analyser -> oscilloscope
    for (MainVisual *display : {lines, dots, scope}) {
        auto *panel = darkPanel(frame, QSize(392, 88));
        // The displays were made as children of the frame. setParent puts a widget at (0, 0) of
        // its new parent, so the move has to follow it; 6 and 4 centre 380 x 80 in 392 x 88.
        display->setParent(panel);
        display->move(6, 4);
        display->start();
        body->addWidget(panel);
    }
    body->addWidget(caption(QStringLiteral("analyser: lines · dots · oscilloscope (a click cycles them)")), 0, Qt::AlignLeft);

    // As the player bar holds it: fixed 300 x 50, the picture clipped, not
    // scaled, so only the upper rows of each band show.
    body->addSpacing(8);
    auto *bar = darkPanel(frame, QSize(392, 62));
    auto *barSpectrum = spectrum(bar, 1);
    // Replaces the 380 x 80 that spectrum() fixed. The offsets below centre it: (392 - 300) / 2 =
    // 46 and (62 - 50) / 2 = 6.
    barSpectrum->setFixedSize(300, 50);
    barSpectrum->move(46, 6);
    barSpectrum->start();
    body->addWidget(bar);
    body->addWidget(caption(QStringLiteral("in the player bar: 300 x 50")), 0, Qt::AlignLeft);

    body->addSpacing(8);
    // The mini strip was created near the top, in time for the title signal, but takes its place
    // in the card here.
    body->addWidget(mini);
    body->addWidget(caption(QStringLiteral("in the mini window: 130 x 25")), 0, Qt::AlignLeft);
    body->addStretch();
    return frame;
}

QWidget *GalleryWindow::listsCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("FolderListView · ListWidget · PlayListSlider — 列表"), &body);
    // The row has no parent yet; it is handed to the card's layout at the end, once its four
    // columns are in. The stretches between them share out any spare width.
    auto *row = new QHBoxLayout;
    row->setSpacing(16);

    // The left column's local lists.
    auto *column = darkPanel(frame, QSize(200, 190));
    auto *folders = new FoldersModel(QStringLiteral("gallery"), frame);
    const QStringList listNames = {QStringLiteral("默认列表"), QStringLiteral("夜店串烧"), QStringLiteral("车载音乐 2024"),
                                   QStringLiteral("慢摇精选"), QStringLiteral("House & Techno"), QStringLiteral("跑步歌单"),
                                   QStringLiteral("经典老歌"), QStringLiteral("最近播放")};
    // The ids count from 1, and the last entry gets "-1" for the recent plays. Eight entries
    // against the seven 26 px rows of a 182 px view leave one row to scroll.
    for (int i = 0; i < listNames.size(); ++i)
        folders->add(folder(i + 1 == listNames.size() ? QStringLiteral("-1") : QString::number(i + 1), listNames.at(i)));
    auto *folderView = new FolderListView(column);
    folderView->setGeometry(4, 4, 180, 182);
    auto *folderSlider = new PlayListSlider(column);
    folderSlider->setGeometry(188, 4, 8, 182);
    // The two connections tie view and bar together in both directions: the view reports its
    // position and the bar asks for a new one. They are made before setModel so that the first
    // report already reaches the bar.
    connect(folderView, &FolderListView::positionChanged, folderSlider, &PlayListSlider::setPos);
    connect(folderSlider, &PlayListSlider::sliderMoved, folderView, &FolderListView::scroll);
    folderView->setModel(folders);
    folders->setCurrent(1);
    folders->setSelected(1, true);
    // The hover is set on the model, so this row looks pointed at without a pointer event.
    folders->setHighlighted(3, true);
    auto *left = new QVBoxLayout;
    left->addWidget(column);
    left->addWidget(caption(QStringLiteral("current list · pointer over 慢摇精选")), 0, Qt::AlignLeft);
    row->addLayout(left);
    row->addStretch();

    // The my-music page's track list: numbers, quality marks, the current
    // track, a selected block and the row under the pointer with its buttons.
    auto *page = darkPanel(frame, QSize(310, 190));
    auto *tracks = new PlayListModel(QStringLiteral("gallery"), frame);
    // The texts are UTF-8 literals and go through fromUtf8 below. A type of 1 marks a file on this
    // computer, as the finished downloads further down also use it.
    struct Row { const char *name; const char *time; const char *quality; int type; };
    const Row rows[] = {
        {"夜店舞曲 Club Mix", "05:21", "320k", 0},        {"Deep House 2024 精选合辑", "62:08", "64k", 0},
        {"电音串烧 Vol.7", "48:30", "flac", 0},           {"Progressive Night", "07:45", "64k", 0},
        {"my_mix_final.mp3", "03:59", "", 1},             {"慢摇精选 车载版", "55:12", "320k", 0},
        {"Trance Anthems Live 2023", "72:40", "64k", 0}, {"House & Techno 串烧", "66:06", "64k", 0},
    };
    QList<PlayListItem *> items;
    // Four rounds of the eight rows make 32 tracks, enough to scroll.
    for (int round = 0; round < 4; ++round) {
        for (const Row &r : rows) {
            auto *item = new PlayListItem;
            item->setValue(PlayListItem::Name, QString::fromUtf8(r.name));
            item->setValue(PlayListItem::PlayTime, QString::fromUtf8(r.time));
            item->setValue(PlayListItem::Format, QString::fromUtf8(r.quality));
            item->setValue(PlayListItem::MusicType, QString::number(r.type));
            // The size of the list so far makes the id, 300000 to 300031, so the repeated tracks
            // still differ from one another.
            item->setValue(PlayListItem::MusicId, QString::number(300000 + items.size()));
            items << item;
        }
    }
    tracks->add(items);
    auto *list = new ListWidget(page);
    list->setGeometry(4, 4, 290, 182);
    auto *listSlider = new PlayListSlider(page);
    listSlider->setGeometry(298, 4, 8, 182);
    connect(list, &ListWidget::positionChanged, listSlider, &PlayListSlider::setPos);
    connect(listSlider, &PlayListSlider::sliderMoved, list, &ListWidget::scroll);
    list->setModel(tracks);
    tracks->setCurrent(1);
    tracks->setSelected(1, true);
    tracks->setSelected(2, true);
    // The pointer rests on the download button of the fourth row, once the
    // list knows its size.
    QTimer::singleShot(50, list, [list] {
        const QPoint over(226, 3 * 26 + 13);
        // The same move is sent twice: the first brings the pointer into the row, the second finds
        // it already there. The real pointer is not moved; y = 3 * 26 + 13 = 91 is the middle of
        // the fourth row.
        for (int i = 0; i < 2; ++i) {
            QMouseEvent move(QEvent::MouseMove, over, list->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &move);
        }
    });
    auto *middle = new QVBoxLayout;
    middle->addWidget(page);
    middle->addWidget(caption(QStringLiteral("current · two selected · pointer on download")),
                      0, Qt::AlignLeft);
    row->addLayout(middle);
    row->addStretch();

    // The same list when nothing more fits: the scroll bar's knob moved on.
    auto *short_ = darkPanel(frame, QSize(310, 190));
    auto *scrolled = new ListWidget(short_);
    scrolled->setGeometry(4, 4, 290, 182);
    auto *scrolledSlider = new PlayListSlider(short_);
    scrolledSlider->setGeometry(298, 4, 8, 182);
    connect(scrolled, &ListWidget::positionChanged, scrolledSlider, &PlayListSlider::setPos);
    connect(scrolledSlider, &PlayListSlider::sliderMoved, scrolled, &ListWidget::scroll);
    // This list shares the model with the one before it, so the current track and the selected
    // block are the same in both; the scroll position belongs to each view.
    scrolled->setModel(tracks);
    // The scroll waits for the event loop, which starts after the cards are built. Rows count from
    // 0, so 17 puts the caption's row 18 at the top; with 32 tracks and 7 rows the furthest would
    // be 25.
    QTimer::singleShot(0, scrolled, [scrolled] { scrolled->scroll(17); });
    auto *right = new QVBoxLayout;
    right->addWidget(short_);
    right->addWidget(caption(QStringLiteral("scrolled to row 18 of 32")), 0, Qt::AlignLeft);
    row->addLayout(right);
    row->addStretch();

    // Finished downloads: files on this computer, whose row buttons open
    // their folder or remove them.
    auto *done = darkPanel(frame, QSize(310, 190));
    auto *downloads = new PlayListModel(QStringLiteral("downloaded"), frame);
    // The names and the lengths below belong together by index, and the loop counts to 7: adding a
    // file means changing all three.
    const char *files[] = {"夜店舞曲 Club Mix.mp3", "Deep House 2024.flac", "电音串烧 Vol.7.mp3", "Progressive Night.mp3",
                           "Trance Anthems.mp3", "慢摇精选 车载版.mp3", "House & Techno.mp3"};
    const char *lengths[] = {"05:21", "62:08", "48:30", "07:45", "72:40", "55:12", "66:06"};
    QList<PlayListItem *> finished;
    for (int i = 0; i < 7; ++i) {
        auto *item = new PlayListItem;
        item->setValue(PlayListItem::Name, QString::fromUtf8(files[i]));
        item->setValue(PlayListItem::PlayTime, QString::fromUtf8(lengths[i]));
        item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
        // The quality mark follows the name: the second file is the one that ends in .flac.
        item->setValue(PlayListItem::Format, i == 1 ? QStringLiteral("flac") : QStringLiteral("320k"));
        finished << item;
    }
    downloads->add(finished);
    auto *doneList = new ListWidget(done);
    doneList->setGeometry(4, 4, 290, 182);
    auto *doneSlider = new PlayListSlider(done);
    doneSlider->setGeometry(298, 4, 8, 182);
    // Seven files fill the seven rows exactly, so the position reported here leaves nothing to
    // scroll.
    connect(doneList, &ListWidget::positionChanged, doneSlider, &PlayListSlider::setPos);
    doneList->setModel(downloads);
    // No row has the index -1, so no track in this list is the current one.
    downloads->setCurrent(-1);
    QTimer::singleShot(50, doneList, [doneList] {
        // 20 px to the right of the download button in the track list, in the middle of the third
        // row: 2 * 26 + 13 = 65.
        const QPoint over(246, 2 * 26 + 13);
        for (int i = 0; i < 2; ++i) {
            QMouseEvent move(QEvent::MouseMove, over, doneList->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(doneList, &move);
        }
    });
    auto *far = new QVBoxLayout;
    far->addWidget(done);
    far->addWidget(caption(QStringLiteral("finished downloads · pointer on delete")), 0, Qt::AlignLeft);
    row->addLayout(far);
    // The layout takes over the row here, and the widgets in it become children of the card's
    // widget.
    body->addLayout(row);
    return frame;
}
