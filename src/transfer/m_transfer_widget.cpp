/*
 * Lays two blocks of 270 by 420 over each other and shows one at a time, depending on whether a
 * phone is paired. The pairing is kept outside the page, in GlobalVariables::ip_mobile_address:
 * the constructor reads it to choose the first block, and the server's connect and disconnect
 * signals switch blocks afterwards. The QR side works from GlobalVariables::ip_address, which a
 * refresh replaces before the picture is written anew and showAddress() chooses between picture
 * and notice. The server pointer may be null; the page then still works, but no signal reaches it.
 */
#include "transfer/m_transfer_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "transfer/musicutils.h"
#include "transfer/phonelink/musicfilesenderserver.h"
#include "transfer/qrpicture.h"
#include "transfer/transfermusicdialog.h"
#include "utility/globalvariables.h"
#include "utility/util.h"
#include "webview/linkpolicy.h"
#include "webview/servicehosts.h"
#include "widgets/dialogowner.h"
#include "widgets/dialogplacement.h"
#include "widgets/imageview.h"

namespace {
// Links, not buttons: no face and no padding whatever the program's style
// sheet gives push buttons.
const char kLinkStyle[] = "QPushButton{color:#e5951a;border:none;background:transparent;padding:0px;} "
                          "QPushButton:hover{color:red}";

// The button has no parent yet; the caller must put it into a layout, which hands it to the block.
// The style is a parameter because the help link needs a top margin that kLinkStyle lacks.
QPushButton *linkButton(const QString &text, const QString &style)
{
    auto *button = new QPushButton(text);
    button->setFixedSize(80, 25);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

// Plain text is forced because a QLabel otherwise guesses the format, and the phone's model, which
// ends up in such a label, could then be drawn as markup.
QLabel *plainLabel(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}
} // namespace

M_Transfer_Widget::M_Transfer_Widget(QWidget *parent)
    : QWidget(parent)
{
    m_senderServer = MusicFileSenderServer::instance();
    if (m_senderServer) {
        connect(m_senderServer, &MusicFileSenderServer::signal_connect_to_mobile, this,
                &M_Transfer_Widget::slot_connect_to_mobile);
        connect(m_senderServer, &MusicFileSenderServer::signal_disconnect_to_mobile, this,
                &M_Transfer_Widget::slot_disconnect_to_mobile);
    }
    // Both blocks must be filled before the pairing is looked at below: slot_connect_to_mobile()
    // writes to the labels and the bar that fillConnectedBlock() makes.
    m_qrBlock = new QWidget(this);
    m_connectedBlock = new QWidget(this);
    fillBlock();
    fillConnectedBlock();
    // The size is fixed before slot_connect_to_mobile() can run, since that reads the block's
    // width to shorten the phone's model: 270 - 20 leaves 250 pixels.
    for (QWidget *block : {m_qrBlock, m_connectedBlock}) {
        block->setGeometry(0, 0, 270, 420);
        block->setFixedSize(270, 420);
    }
    // The page is made when it is first shown, which may be after the phone
    // has paired: its figures are then already known.
    if (!GlobalVariables::ip_mobile_address.isEmpty())
        slot_connect_to_mobile();
    else
        showPaired(false);
}

M_Transfer_Widget::~M_Transfer_Widget() = default;

// Widgets are made here without a parent; they become children of m_qrBlock when their row or the
// block's own layout takes them in, and are deleted with it.
void M_Transfer_Widget::fillBlock()
{
    auto *layout = new QVBoxLayout(m_qrBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->addStretch();
    QLabel *hint = plainLabel(QStringLiteral("确保手机和电脑在同一wifi网络下"),
                              QStringLiteral("margin-left:10px;margin-top:10px;color:#a2a3a8;"));
    hint->setFixedSize(220, 25);
    top->addWidget(hint, 0, Qt::AlignLeft);
    top->addSpacing(20);
    // The top margin of 10 matches the hint's, so the two texts stand on one line.
    QPushButton *help = linkButton(QStringLiteral("查看帮助"),
                                   QStringLiteral("QPushButton{margin-top:10px;color:#e5951a;border:none;background:transparent;padding:0px;} "
                                                  "QPushButton:hover{color:red}"));
    connect(help, &QPushButton::clicked, this, &M_Transfer_Widget::help_button_Click);
    top->addWidget(help, 0, Qt::AlignLeft);
    top->addStretch();
    layout->addLayout(top);

    layout->addSpacing(5);
    auto *song = new QLabel;
    song->setFixedSize(97, 60);
    song->setPixmap(QPixmap(QStringLiteral(":/main/transfer_song"))
                        .scaled(97, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(song, 0, Qt::AlignHCenter);

    layout->addSpacing(2);
    auto *scan = new QHBoxLayout;
    scan->addStretch();
    scan->addWidget(plainLabel(QStringLiteral("手机扫描二维码进行连接"), QStringLiteral("color:#a2a3a8")), 0, Qt::AlignCenter);
    scan->addSpacing(5);
    QPushButton *refresh = linkButton(QStringLiteral("刷新二维码"), QString::fromLatin1(kLinkStyle));
    connect(refresh, &QPushButton::clicked, this, &M_Transfer_Widget::refersh_button_Click);
    scan->addWidget(refresh, 0, Qt::AlignCenter);
    scan->addStretch();
    layout->addLayout(scan);

    layout->addSpacing(2);
    m_qrView = new ImageView;
    // Only the path is handed over here. This method does not write the picture;
    // refersh_button_Click() does that through saveImage().
    m_qrView->setPicName(QrPicture::path(), 80, 80);
    layout->addWidget(m_qrView, 0, Qt::AlignHCenter);
    // Without an address the picture would be a blank white square.
    m_noAddress = plainLabel(QString(), QStringLiteral("color:#a2a3a8;background-color:rgba(0,0,0,40);"));
    m_noAddress->setObjectName(QStringLiteral("noAddressNotice"));
    m_noAddress->setWordWrap(true);
    m_noAddress->setAlignment(Qt::AlignCenter);
    m_noAddress->setFixedSize(220, 80);
    layout->addWidget(m_noAddress, 0, Qt::AlignHCenter);
    // Called only now because it uses both m_qrView and m_noAddress.
    showAddress();

    layout->addSpacing(5);
    layout->addWidget(plainLabel(QStringLiteral("手机上还没有安装Sonvi手机版app"), QStringLiteral("color:white")), 0,
                      Qt::AlignHCenter);

    layout->addSpacing(-3);
    auto *apps = new QHBoxLayout;
    apps->addStretch();
    QPushButton *android = linkButton(QStringLiteral("安卓手机版"), QString::fromLatin1(kLinkStyle));
    connect(android, &QPushButton::clicked, this, &M_Transfer_Widget::android_button_Click);
    apps->addWidget(android, 0, Qt::AlignCenter);
    apps->addSpacing(20);
    QPushButton *iphone = linkButton(QStringLiteral("iPhone手机版"), QString::fromLatin1(kLinkStyle));
    connect(iphone, &QPushButton::clicked, this, &M_Transfer_Widget::iphone_button_Click);
    apps->addWidget(iphone, 0, Qt::AlignCenter);
    apps->addStretch();
    layout->addLayout(apps);
    layout->addStretch();
}

// The texts and the bar's value set here are placeholders. slot_connect_to_mobile() replaces them
// before it shows the block, and nothing else shows it.
void M_Transfer_Widget::fillConnectedBlock()
{
    auto *layout = new QVBoxLayout(m_connectedBlock);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(0);

    layout->addSpacing(10);
    auto *disconnectButton = new QPushButton(QStringLiteral("断开"));
    disconnectButton->setObjectName(QStringLiteral("PopButton"));
    disconnectButton->setFixedSize(50, 20);
    connect(disconnectButton, &QPushButton::clicked, this, &M_Transfer_Widget::disConnectButton_Click);
    layout->addWidget(disconnectButton, 0, Qt::AlignRight);

    layout->addSpacing(-10);
    auto *phone = new QVBoxLayout;
    phone->setContentsMargins(0, 0, 0, 0);
    phone->setSpacing(0);
    auto *picture = new QLabel;
    const QPixmap mobile(QStringLiteral(":/main/transfer_mobile"));
    picture->setPixmap(mobile);
    picture->setFixedSize(mobile.size());
    phone->addWidget(picture, 0, Qt::AlignHCenter);
    phone->addSpacing(10);
    m_phoneLabel = plainLabel(QStringLiteral("我的设备"), QStringLiteral("color:white;"));
    phone->addWidget(m_phoneLabel, 0, Qt::AlignHCenter);
    layout->addLayout(phone);

    layout->addSpacing(10);
    auto *start = new QPushButton(QStringLiteral("开始传歌"));
    start->setObjectName(QStringLiteral("PopButton"));
    start->setFixedSize(100, 40);
    connect(start, &QPushButton::clicked, this, &M_Transfer_Widget::startButton_Click);
    layout->addWidget(start, 0, Qt::AlignHCenter);

    layout->addSpacing(20);
    m_storageBar = new QProgressBar;
    // With the default minimum of 0 the bar runs from 0 to 100; the 50 stands until showUsage() is
    // given the bar.
    m_storageBar->setMaximum(100);
    m_storageBar->setValue(50);
    m_storageBar->setFixedSize(250, 2);
    m_storageBar->setTextVisible(false);
    layout->addWidget(m_storageBar, 0, Qt::AlignHCenter);

    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(0);
    const QString style = QStringLiteral("color:white;background-color: rgba(82,72,65,80)");
    m_usedLabel = plainLabel(QStringLiteral("已用：0G"), style);
    m_freeLabel = plainLabel(QStringLiteral("剩余：0G"), style);
    // Two labels of 125 make 250 pixels, the width of the bar above them and of the block inside
    // its margins (270 - 2 * 10).
    for (QLabel *label : {m_usedLabel, m_freeLabel}) {
        label->setFixedSize(125, 30);
        label->setAlignment(Qt::AlignCenter);
        figures->addWidget(label);
    }
    layout->addLayout(figures);
    layout->addStretch();
}

// The one place that switches the blocks, so that exactly one of them is set visible.
void M_Transfer_Widget::showPaired(bool paired)
{
    m_connectedBlock->setVisible(paired);
    m_qrBlock->setVisible(!paired);
}

// The address is read at the moment of the call, so a caller that wants a new one must set
// GlobalVariables::ip_address first.
bool M_Transfer_Widget::saveImage(QString path, int size)
{
    return QrPicture::write(GlobalVariables::ip_address, path, size);
}

void M_Transfer_Widget::refersh_button_Click()
{
    // Listening is tried again before the address is read, so that the address, and the port
    // showAddress() checks, are those after the new attempt.
    if (m_senderServer)
        m_senderServer->listenAgain();
    GlobalVariables::ip_address = m_senderServer ? m_senderServer->advertisedAddress() : Util::getLocalHostIP();
    const QString path = QrPicture::path();
    // Written before the view is given the path, so that it is pointed at the picture of the new
    // address.
    saveImage(path, 150);
    m_qrView->setFixedSize(150, 150);
    m_qrView->setPicName(path, 130, 130);
    showAddress();
}

// Chooses between the picture and the notice from the server's port and
// GlobalVariables::ip_address. It changes neither, so it has to be called again after either may
// have changed. Without a server only the address counts.
void M_Transfer_Widget::showAddress()
{
    // While the link does not listen, the picture would send the phone to
    // whatever holds the port: on a computer shared by two members, the
    // other member's copy, which would take the tracks into that member's
    // library.
    const bool listening = !m_senderServer || m_senderServer->listenPort() != 0;
    const bool reachable = listening && !GlobalVariables::ip_address.isEmpty();
    // This branch implies a server, since a null one counts as listening. The port named comes
    // from the settings because listenPort() is 0 here. The other text is also set when the phone
    // can reach the computer, but then stays hidden.
    if (!listening)
        m_noAddress->setText(QStringLiteral("手机传歌的端口%1被占用（可能是本机另一位用户的Sonvi），"
                                            "关闭后请点击“刷新二维码”。")
                                 .arg(m_senderServer->settings().listenPort));
    else
        m_noAddress->setText(QStringLiteral("没有找到可用的网络，电脑连上wifi后请点击“刷新二维码”。"));
    // The desktop's font decides how many lines the text takes.
    m_noAddress->setFixedHeight(qMax(80, m_noAddress->heightForWidth(m_noAddress->width())));
    m_qrView->setVisible(reachable);
    m_noAddress->setVisible(!reachable);
}

// Runs on the server's signal, and from the constructor when the phone was paired earlier.
void M_Transfer_Widget::slot_connect_to_mobile()
{
    // The model is the phone's own text, of any length: what does not fit
    // the block ends in "…" and the whole line is the label's tooltip.
    MusicUtils::Widget::setElidedText(m_phoneLabel, QStringLiteral("连接成功 ") + GlobalVariables::mobile_model,
                                      m_connectedBlock->width() - 20);
    // Read once, so that both labels and the bar show the same state of the phone.
    const MusicUtils::Phone::Room room = MusicUtils::Phone::pairedRoom();
    m_usedLabel->setText(QStringLiteral("已用：") + MusicUtils::Phone::gigabytesText(room.used()));
    m_freeLabel->setText(QStringLiteral("剩余：") + MusicUtils::Phone::sizeText(room.free));
    MusicUtils::Phone::showUsage(m_storageBar, room);
    // Last, so that the block appears with its figures already filled in.
    showPaired(true);
}

// Clearing the address matters beyond this page: a page made later reads it to choose its first
// block.
void M_Transfer_Widget::slot_disconnect_to_mobile()
{
    GlobalVariables::ip_mobile_address.clear();
    showPaired(false);
    if (m_transferDialog)
        m_transferDialog->close();
}

// Tells the phone, then goes back to the QR block at once without waiting for the server's signal.
// Should that signal follow, repeating these steps in slot_disconnect_to_mobile() changes nothing.
void M_Transfer_Widget::disConnectButton_Click()
{
    if (m_senderServer)
        m_senderServer->SendDisconnect();
    GlobalVariables::ip_mobile_address.clear();
    showPaired(false);
}

void M_Transfer_Widget::startButton_Click()
{
    // The page addresses only the dialog it opened last.
    DialogOwner::renew(m_transferDialog, this);
    // Placed before it is shown, so that it does not appear elsewhere and then jump.
    centreOnDesktop(m_transferDialog);
    m_transferDialog->show();
}

// The page opens nothing itself; with no receiver connected to the signal the click has no effect.
void M_Transfer_Widget::android_button_Click()
{
    emit appPageWanted(QStringLiteral("Android"));
}

void M_Transfer_Widget::iphone_button_Click()
{
    emit appPageWanted(QStringLiteral("iPhone"));
}

// Unlike the app pages, the help goes to the browser and not through appPageWanted().
void M_Transfer_Widget::help_button_Click()
{
    LinkPolicy::openInBrowserOrSay(ServiceHosts::address(ServiceHosts::Help, QStringLiteral("/help2014/10.htm")));
}

// The empty body keeps the event accepted. QWidget's own handler would ignore it and pass it on to
// the parent, so a press on a bare part of the page would act on whatever lies behind it.
void M_Transfer_Widget::mousePressEvent(QMouseEvent *)
{
}

// Kept from the parent as the press is.
void M_Transfer_Widget::mouseReleaseEvent(QMouseEvent *)
{
}

// Kept from the parent too, so that a drag begun on the page does not reach it.
void M_Transfer_Widget::mouseMoveEvent(QMouseEvent *)
{
}

// Darkens the page with translucent black and draws a light line one pixel wide at its left edge.
// The two areas do not overlap, or the line would be dimmed: at a width of 270 the dark one covers
// x = 1 to 269, the line x = 0.
void M_Transfer_Widget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(1, 0, width() - 1, height()), QColor(0, 0, 0, 104));
    painter.fillRect(QRect(0, 0, 1, height()), QColor(255, 255, 255, 25));
}
