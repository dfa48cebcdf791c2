/*
 * Builds one window that lays out the kit's widgets in cards, with their states frozen so they can
 * be looked at side by side. The constructor asks a builder method for a card and places the
 * result in a grid. The builders here get an empty frame and its layout from card(), fill the
 * layout and return the frame. Frames and captions are created without a parent and are owned by
 * the window once their layouts sit in the grid. Hover and pressed looks come from synthetic mouse
 * events, and sample pictures are drawn at run time and written to the temp directory.
 */
#include "gallerywindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "playback/playlistitem.h"
#include "utility/globalvariables.h"
#include "widgets/dropshadowdialog.h"
#include "widgets/imageview.h"
#include "widgets/msgbox.h"
#include "widgets/popup_musicdetail_widget.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/qprogressindicator.h"
#include "widgets/roundimageview.h"
#include "widgets/skin.h"
#include "widgets/timeindicator.h"

namespace {

// The parent owns the returned button. The name is a resource path without a suffix, and the same
// path serves whatever state the button is later put into.
PushButton *button(const QString &name, QWidget *parent)
{
    auto *b = new PushButton(parent);
    b->setPicName(name);
    return b;
}

// Puts a button into a state the way the mouse would.
void hover(PushButton *b)
{
    // The event can live on the stack because sendEvent delivers it before returning. No leave
    // event follows, so the button keeps its hover look.
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(b, &e);
}

void press(PushButton *b)
{
    // A real pointer enters before it presses, so the enter event goes first. No release is sent,
    // which leaves the button held down for display.
    hover(b);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &e);
}

// A member picture made here: a soft gradient with initials.
QString samplePicture()
{
    // The path is fixed, so a second call overwrites the first file with the same picture instead
    // of piling up files.
    const QString path = QDir::tempPath() + QStringLiteral("/sonvi-gallery-avatar.png");
    // QImage starts with undefined pixels; the gradient fill below covers the full 120 x 120, so
    // none of them show through.
    QImage image(120, 120, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 120, 120);
    g.setColorAt(0, QColor(0xff, 0x8a, 0x4c));
    g.setColorAt(1, QColor(0x7b, 0x61, 0xff));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("DJ"));
    // Painting has to finish before the image is saved. The painter would otherwise still be
    // active on it, as it lives until the function returns.
    p.end();
    image.save(path);
    return path;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sonvi widget kit"));
    setObjectName(QStringLiteral("GalleryWindow"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(18, 18, 18, 18);
    grid->setSpacing(14);
    // The numbers are row, column, row span and column span. Buttons cover columns 0 and 1 of the
    // top row, the dialogs and player bar cards run down rows 0 to 2 beside them, and the lists
    // card closes the window across all four columns.
    grid->addWidget(buttonsCard(), 0, 0, 1, 2);
    grid->addWidget(timeAndListCard(), 1, 0);
    grid->addWidget(picturesCard(), 1, 1);
    grid->addWidget(busyCard(), 2, 0);
    grid->addWidget(toastCard(), 2, 1);
    grid->addWidget(dialogsCard(), 0, 2, 3, 1);
    grid->addWidget(playerBarCard(), 0, 3, 3, 1);
    grid->addWidget(listsCard(), 3, 0, 1, 4);
    // Spare width goes to the first two columns in equal parts. Columns 2 and 3 have no stretch
    // and so stay near the width their cards ask for.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(1640, 1120);
}

void GalleryWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is stretched to the window without keeping its proportions, so no edge is left
    // bare at any size.
    p.drawPixmap(rect(), QPixmap(QStringLiteral(":/skin/skin_3_big")));
}

// The label has no parent yet. The caller must put it into a layout, which gives it an owner.
QLabel *GalleryWindow::caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#a3a9b6;font-size:11px;background:transparent;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Returns the frame to place in the grid and hands its layout back through body, which must not be
// null. The heading is already the layout's first item, so whatever a caller adds appears below
// it.
QWidget *GalleryWindow::card(const QString &title, QVBoxLayout **body)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("galleryCard"));
    // The rule is tied to the object name because a style sheet also reaches child widgets. QLabel
    // derives from QFrame, so a bare QFrame rule would draw this box and border around the labels
    // inside the card too.
    frame->setStyleSheet(QStringLiteral("QFrame#galleryCard{background-color:rgba(22,24,29,190);"
                                        "border:1px solid rgba(255,255,255,28);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);
    auto *heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("color:#e8eaf0;font-size:13px;font-weight:bold;background:transparent;"));
    layout->addWidget(heading);
    *body = layout;
    return frame;
}

QWidget *GalleryWindow::buttonsCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("PushButton — 图片按钮"), &body);

    // The player bar's controls.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The names are joined to the resource prefix, so "player_play" becomes
    // ":/sysButton/player_play". Their order here is the order on screen.
    for (const char *name : {"player_previous", "player_play", "player_next", "player_eq", "player_circle",
                             "player_circle3", "player_circle2", "player_speaker", "player_collect",
                             "player_collectted", "player_download", "player_comment", "player_share"}) {
        row->addWidget(button(QStringLiteral(":/sysButton/") + QLatin1String(name), frame), 0, Qt::AlignVCenter);
    }
    auto *low = button(QStringLiteral(":/sysButton/player_low"), frame);
    auto *hq = button(QStringLiteral(":/sysButton/player_hq"), frame);
    auto *sq = button(QStringLiteral(":/sysButton/player_flac"), frame);
    // One of the three is marked as selected, so that look can be compared with its two unselected
    // neighbours.
    hq->setSelected(true);
    row->addWidget(low, 0, Qt::AlignVCenter);
    row->addWidget(hq, 0, Qt::AlignVCenter);
    row->addWidget(sq, 0, Qt::AlignVCenter);
    row->addStretch();
    body->addLayout(row);

    // One family in each state, and the title-bar buttons.
    auto *states = new QGridLayout;
    states->setHorizontalSpacing(18);
    states->setVerticalSpacing(2);
    const QStringList labels = {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                                QStringLiteral("selected")};
    // Column i shows state i, with the play button in row 0, the player_hq button in row 1 and the
    // caption in row 2. Column 0 is left untouched as the normal look. In column 3 just b is
    // selected; the play button above it keeps its normal look.
    for (int i = 0; i < 4; ++i) {
        auto *b = button(QStringLiteral(":/sysButton/player_hq"), frame);
        auto *p = button(QStringLiteral(":/sysButton/player_play"), frame);
        if (i == 1) {
            hover(b);
            hover(p);
        } else if (i == 2) {
            press(b);
            press(p);
        } else if (i == 3) {
            b->setSelected(true);
        }
        states->addWidget(p, 0, i, Qt::AlignCenter);
        states->addWidget(b, 1, i, Qt::AlignCenter);
        states->addWidget(caption(labels.at(i)), 2, i);
    }
    // The four states fill columns 0 to 3, so the title-bar buttons start at 4. Six names take
    // columns 4 to 9 and leave column at 10.
    int column = 4;
    for (const char *name : {"shink_button", "expend_button", "changeskin_button", "menu_button", "minimun_button",
                             "close_button"}) {
        auto *b = button(QStringLiteral(":/sysButton/") + QLatin1String(name), frame);
        if (QLatin1String(name) == QLatin1String("close_button"))
            hover(b);
        states->addWidget(b, 1, column++, Qt::AlignCenter);
    }
    // The span of 6 matches the six names in the loop above; adding a name there means widening
    // this too.
    states->addWidget(caption(QStringLiteral("title bar (close under the pointer)")), 2, 4, 1, 6);
    // Column is now 10, the first empty one. Giving it the stretch pushes the filled columns to
    // the left instead of spreading them out.
    states->setColumnStretch(column, 1);
    body->addLayout(states);
    return frame;
}

QWidget *GalleryWindow::timeAndListCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("TimeIndicator · 频谱色"), &body);

    auto *row = new QHBoxLayout;
    auto *digits = new TimeIndicator(frame);
    digits->setNeedToShowTime(true);
    // The time is given in seconds: 3 * 60 + 27 is 207, which stands for 3:27.
    digits->setTime(3 * 60 + 27);
    digits->setFixedSize(150, 40); // the owner sizes it; the digits sit centred
    row->addWidget(digits, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    row->addStretch();
    body->addLayout(row);

    // The 24 visualisation colours of the skin.
    auto *swatches = new QLabel(frame);
    const QList<QColor> &colours = Skin::instance()->getVisualColors();
    // There are 24 cells of 14 pixels, 336 in total. Colour i is a 12 x 12 square starting at i *
    // 14 + 1, which leaves a one-pixel margin around it; the last one, i = 23, starts at 323 and
    // ends inside the strip. Colours past the 24th would fall outside the pixmap and not be seen.
    QPixmap strip(24 * 14, 14);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < colours.size(); ++i)
        p.fillRect(i * 14 + 1, 1, 12, 12, colours.at(i));
    // The painter is ended before the pixmap goes to the label, since a pixmap should not be
    // copied while it is being painted on.
    p.end();
    swatches->setPixmap(strip);
    swatches->setStyleSheet(QStringLiteral("background:transparent;"));
    body->addWidget(swatches);
    body->addWidget(caption(QStringLiteral("viscolor.txt: background, dots, 16 analyser levels, 5 scope levels, peak")), 0, Qt::AlignLeft);
    return frame;
}

QWidget *GalleryWindow::picturesCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("ImageView · RoundImageView"), &body);
    // One sample file feeds the three views below, so differences between them come from the
    // widgets and not from the picture.
    const QString sample = samplePicture();

    auto *row = new QGridLayout;
    row->setHorizontalSpacing(22);
    auto *square = new ImageView(frame);
    square->setPicName(sample, 50, 50);
    auto *rounded = new ImageView(true, frame);
    rounded->setPicName(sample, 48, 48);
    auto *round = new RoundImageView(frame);
    round->setPicName(sample, 48, 48);
    auto *fallback = new ImageView(true, frame);
    // This view gets the built-in user picture directly, to show how a member without a picture
    // looks.
    fallback->setPicName(QStringLiteral(":/sysButton/user"), 48, 48);
    auto *vip = new QLabel(frame);
    vip->setPixmap(QPixmap(QStringLiteral(":/sysButton/vip_button")));
    row->addWidget(square, 0, 0, Qt::AlignCenter);
    row->addWidget(rounded, 0, 1, Qt::AlignCenter);
    row->addWidget(round, 0, 2, Qt::AlignCenter);
    row->addWidget(fallback, 0, 3, Qt::AlignCenter);
    row->addWidget(vip, 0, 4, Qt::AlignCenter);
    row->addWidget(caption(QStringLiteral("square")), 1, 0);
    row->addWidget(caption(QStringLiteral("rounded")), 1, 1);
    row->addWidget(caption(QStringLiteral("round")), 1, 2);
    row->addWidget(caption(QStringLiteral("no picture")), 1, 3);
    row->addWidget(caption(QStringLiteral("VIP")), 1, 4);
    // Column 5 holds nothing and takes the spare width, which keeps the five samples together on
    // the left.
    row->setColumnStretch(5, 1);
    body->addLayout(row);

    auto *marks = new QHBoxLayout;
    marks->setSpacing(8);
    for (const char *name : {"hq", "sq", "small_collect", "small_download", "small_rabishi", "small_folder",
                             "collect_move", "attention", "alert_error", "logo_header"}) {
        auto *l = new QLabel(frame);
        QPixmap pm(QStringLiteral(":/sysButton/") + QLatin1String(name));
        // Tall marks are shrunk to 24 pixels with their proportions kept, so 60 x 30 would become
        // 48 x 24. Smaller ones stay as they are, because enlarging would blur them.
        if (pm.height() > 24)
            pm = pm.scaledToHeight(24, Qt::SmoothTransformation);
        l->setPixmap(pm);
        l->setStyleSheet(QStringLiteral("background:transparent;"));
        marks->addWidget(l, 0, Qt::AlignVCenter);
    }
    marks->addStretch();
    body->addLayout(marks);
    body->addStretch();
    return frame;
}

QWidget *GalleryWindow::busyCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("QProgressIndicator · QLightBoxWidget"), &body);
    auto *row = new QHBoxLayout;
    for (int side : {15, 24, 40}) {
        auto *spinner = new QProgressIndicator(frame);
        spinner->setFixedSize(side, side);
        spinner->startAnimation();
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }

    // A page under a light box while it loads.
    auto *page = new QWidget(frame);
    page->setFixedSize(260, 110);
    // A rule without a selector also applies to the child widgets. That is why the labels on this
    // page set a transparent background of their own.
    page->setStyleSheet(QStringLiteral("background-color:#2c303a;border-radius:6px;"));
    auto *pageText = new QLabel(QStringLiteral("我的音乐 · 默认列表\n共 128 首歌曲"), page);
    pageText->setStyleSheet(QStringLiteral("color:#e8eaf0;background:transparent;"));
    // The text is placed by hand, as the page has no layout. The light box is created after it and
    // so is stacked above it.
    pageText->move(12, 10);
    auto *box = new QLightBoxWidget(page);
    auto *boxLayout = new QGridLayout(box);
    auto *boxSpinner = new QProgressIndicator(box);
    boxSpinner->setFixedSize(24, 24);
    boxSpinner->startAnimation();
    auto *boxText = new QLabel(QStringLiteral("正在从互联网上下载数据\n请稍后..."), box);
    boxText->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    // The spinner is aligned right in its column and the text left in the next, so the two meet in
    // the middle however wide the box is.
    boxLayout->addWidget(boxSpinner, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    boxLayout->addWidget(boxText, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // A zero timer fires once the event loop runs, which is after this card has been built. The
    // box is the timer's context object, so nothing is called if it is destroyed first.
    QTimer::singleShot(0, box, &QWidget::show);
    row->addWidget(page);
    row->addStretch();
    body->addLayout(row);

    // The picture skins' chooser tiles and the import tile.
    auto *skins = new QHBoxLayout;
    skins->setSpacing(6);
    for (const QString &name : {QStringLiteral("skin_1_small"), QStringLiteral("skin_3_small"), QStringLiteral("skin_4_small"),
                                QStringLiteral("skin_6_small"), QStringLiteral("customize")}) {
        auto *tile = new QLabel(frame);
        tile->setPixmap(QPixmap(QStringLiteral(":/skin/") + name));
        tile->setStyleSheet(QStringLiteral("background:transparent;"));
        skins->addWidget(tile);
    }
    skins->addStretch();
    body->addSpacing(6);
    body->addLayout(skins);
    body->addWidget(caption(QStringLiteral("skin tiles (69 x 41)")), 0, Qt::AlignLeft);
    body->addStretch();
    return frame;
}

QWidget *GalleryWindow::toastCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("PopupWidget · 皮肤"), &body);
    auto *holder = new QWidget(frame);
    // The holder has a fixed size and no layout, so the toast can be positioned inside it with
    // move().
    holder->setFixedSize(300, 125);
    holder->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *toast = new PopupWidget;
    // Passing Qt::Widget replaces the window flags, so the toast is embedded in the card instead
    // of being a window of its own. The dialogs card does the same with its dialogs.
    toast->setParent(holder, Qt::Widget);
    toast->showMetaData(QStringLiteral("音乐已收藏."));
    // Stopped after the message is set, so that a timer started by that call cannot hide the toast
    // while the gallery is open.
    toast->hideTimer()->stop();
    toast->move(5, 3);
    body->addWidget(holder);

    // Colour skins.
    auto *colours = new QHBoxLayout;
    colours->setSpacing(3);
    // The number is put in place of %1, giving ":/skin/color1_big" up to ":/skin/color14_big".
    for (int n = 1; n <= 14; ++n) {
        auto *swatch = new QLabel(frame);
        swatch->setPixmap(QPixmap(QStringLiteral(":/skin/color%1_big").arg(n)));
        swatch->setStyleSheet(QStringLiteral("background:transparent;"));
        colours->addWidget(swatch);
    }
    colours->addStretch();
    body->addLayout(colours);
    body->addWidget(caption(QStringLiteral("colour skins")), 0, Qt::AlignLeft);
    body->addStretch();
    return frame;
}

QWidget *GalleryWindow::dialogsCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *frame = card(QStringLiteral("DropShadowDialog · MsgBox"), &body);

    auto *plain = new DropShadowDialog;
    plain->setParent(frame, Qt::Widget);
    plain->setFixedSize(280, 160);
    auto *plainLayout = new QVBoxLayout(plain);
    plainLayout->setContentsMargins(24, 20, 24, 20);
    auto *plainText = new QLabel(QStringLiteral("无边框对话框\n白色主体与 10 像素柔和阴影，可拖动。"), plain);
    plainText->setStyleSheet(QStringLiteral("color:#333333;background:transparent;"));
    plainText->setAlignment(Qt::AlignCenter);
    plainLayout->addWidget(plainText);
    body->addWidget(plain, 0, Qt::AlignHCenter);

    auto *box = new MsgBox;
    box->setParent(frame, Qt::Widget);
    box->setInfo(QStringLiteral("问题"), QStringLiteral("你真的要删除该歌曲列表?"),
                 QPixmap(QStringLiteral(":/sysButton/attention")), false);
    box->setFixedSize(280, 160);
    body->addWidget(box, 0, Qt::AlignHCenter);

    auto *box2 = new MsgBox;
    box2->setParent(frame, Qt::Widget);
    box2->setInfo(QStringLiteral("温馨提示"), QStringLiteral("已有 3 首歌曲在手机列表里，是否仍要传送？"),
                  QPixmap(QStringLiteral(":/sysButton/alert_error")), false);
    box2->setText(QStringLiteral("删除"), QStringLiteral("忽略"));
    box2->setFixedSize(280, 160);
    body->addWidget(box2, 0, Qt::AlignHCenter);

    // The track detail card, with an uploader picture from the images folder.
    QImage face(QStringLiteral(":/sysButton/user"));
    // This is a path prefix and not a directory: the file name is completed by appending
    // "777.jpg". The sample is read back from its PNG file and saved again as JPEG, the format
    // being taken from the suffix.
    const QString folder = QDir::tempPath() + QStringLiteral("/sonvi-gallery-");
    QImage(samplePicture()).save(folder + QStringLiteral("777.jpg"));
    // The prefix is a program-wide variable and stays changed after this card is built. The
    // prefix, the item's HYhomeID 777 and ".jpg" together give the file saved above, so both must
    // be in place before prepare() is called.
    GlobalVariables::dj_dj_image120_url = folder;
    // The detail widget is given a pointer to the item. Being static, the item is still there
    // after this function returns.
    static PlayListItem item;
    item.setValue(PlayListItem::Name, QStringLiteral("夜店舞曲 Club Mix 2024 (Extended)"));
    item.setValue(PlayListItem::PlayTime, QStringLiteral("05:21"));
    item.setValue(PlayListItem::FileSize, QStringLiteral("12.3M"));
    item.setValue(PlayListItem::HYhomeID, QStringLiteral("777"));
    auto *detail = new Popup_MusicDetail_Widget;
    detail->prepare(&item, QPoint(0, 0));
    detail->setParent(frame, Qt::Widget);
    detail->setFixedSize(310, 150);
    body->addSpacing(6);
    body->addWidget(detail, 0, Qt::AlignHCenter);
    body->addStretch();
    return frame;
}
