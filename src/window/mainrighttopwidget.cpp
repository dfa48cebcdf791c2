#include "window/mainrighttopwidget.h"

#include "widgets/dialogowner.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>

#include "database/databasemanager.h"
#include "service/parser_login.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/util.h"
#include "web/mainrightmiddlewidget.h"
#include "account/accountclock.h"
#include "account/signindialog.h"
#include "widgets/imageview.h"
#include "widgets/picturelimit.h"
#include "widgets/picturemask.h"
#include "widgets/pushbutton.h"
#include "service/collectfolders.h"
#include "utility/memberpicture.h"
#include "utility/savefile.h"
#include "utility/watchedjob.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/eq_dialog.h"
#include "account/register_dialog.h"
#include "dialogs/settingdialog.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "account/welcomewidget.h"
#include "web/news_dialog.h"
#include "widgets/dialogplacement.h"

namespace {

const char kDefaultPicture[] = ":/sysButton/user";
const int kPictureSide = 40;

} // namespace

MainRightTopWidget::MainRightTopWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (setting && setting->autologin == 1)
        startAutoLogin();
    // A start that signs nobody in leaves nobody signed in: the pages are
    // told no member name and no password until a member signs in. The
    // stored row keeps the name it had.
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (setting && !autoLoginRunning() && (!user || user->HYname.isEmpty())) {
        setting->currentuser_name.clear();
        setting->password.clear();
    }
    buildWidgets();
}

MainRightTopWidget::~MainRightTopWidget()
{
    cancelPictureDownload();
    // The welcome panel and the news window are top-level windows without a
    // parent; they go with the bar.
    delete m_welcome;
}

void MainRightTopWidget::buildWidgets()
{
    // The parts that are shown or hidden here are made with the bar as their
    // parent: shown without one, a part would become a window of its own.
    m_backButton = new PushButton;
    m_forwardButton = new PushButton;
    m_refreshButton = new PushButton;
    m_homeButton = new PushButton;
    m_textFont = m_backButton->font();
    m_textFont.setPixelSize(12);

    m_backButton->setToolTip(QStringLiteral("后退"));
    m_forwardButton->setToolTip(QStringLiteral("前进"));
    m_refreshButton->setToolTip(QStringLiteral("刷新"));
    m_homeButton->setToolTip(QStringLiteral("主页"));
    m_backButton->setPicName(QStringLiteral(":/sysButton/left_button"));
    m_forwardButton->setPicName(QStringLiteral(":/sysButton/right_button"));
    m_refreshButton->setPicName(QStringLiteral(":/sysButton/refresh_button"));
    m_homeButton->setPicName(QStringLiteral(":/mini/home_button"));
    connect(m_backButton, &PushButton::clicked, this, &MainRightTopWidget::browserLeft);
    connect(m_forwardButton, &PushButton::clicked, this, &MainRightTopWidget::browserRight);
    connect(m_refreshButton, &PushButton::clicked, this, &MainRightTopWidget::browserRefresh);
    connect(m_homeButton, &PushButton::clicked, this, &MainRightTopWidget::browserHome);

    m_picture = new ImageView(true);
    connect(m_picture, &ImageView::signal_click, this, &MainRightTopWidget::bntUserName_Click);
    showDefaultPicture();

    m_loginButton = new QPushButton(this);
    m_loginButton->setFont(m_textFont);
    m_loginButton->hide();
    m_loginButton->setObjectName(QStringLiteral("downloadButton2"));
    m_loginButton->setText(QStringLiteral("登录"));
    m_loginButton->setToolTip(QStringLiteral("登录"));
    m_loginButton->setCursor(Qt::PointingHandCursor);
    connect(m_loginButton, &QPushButton::clicked, this, &MainRightTopWidget::login_button_Click);

    m_separator = new QLabel(this);
    m_separator->setFont(m_textFont);
    m_separator->setText(QStringLiteral("|"));
    m_separator->hide();
    m_separator->setStyleSheet(QStringLiteral("color:#b0b9be;"));

    m_registerButton = new QPushButton(this);
    m_registerButton->setFont(m_textFont);
    m_registerButton->setText(QStringLiteral("注册"));
    m_registerButton->hide();
    m_registerButton->setObjectName(QStringLiteral("downloadButton2"));
    m_registerButton->setCursor(Qt::PointingHandCursor);
    m_registerButton->setToolTip(QStringLiteral("注册"));
    connect(m_registerButton, &QPushButton::clicked, this, &MainRightTopWidget::register_button_Click);

    m_userNameButton = new QPushButton(this);
    m_userNameButton->setFont(m_textFont);
    m_userNameButton->setText(QStringLiteral("Sonvi"));
    m_userNameButton->hide();
    m_userNameButton->setObjectName(QStringLiteral("downloadButton2"));
    m_userNameButton->setCursor(Qt::PointingHandCursor);
    m_userNameButton->setToolTip(QStringLiteral("显示用户资料"));
    connect(m_userNameButton, &QPushButton::clicked, this, &MainRightTopWidget::bntUserName_Click);

    m_vipMark = new QLabel(this);
    m_vipMark->setFont(m_textFont);
    m_vipMark->setFixedSize(40, 40);
    m_vipMark->hide();
    m_vipMark->setCursor(Qt::PointingHandCursor);
    m_vipMark->setPixmap(QPixmap(QStringLiteral(":/sysButton/vip_button")));
    m_vipMark->installEventFilter(this);

    m_redBag = new QLabel(this);
    m_redBag->setFont(m_textFont);
    m_redBag->setFixedSize(24, 26);
    m_redBag->setToolTip(QStringLiteral("红包"));
    m_redBag->setCursor(Qt::PointingHandCursor);
    m_redBag->setPixmap(QPixmap(QStringLiteral(":/dialogui/redbag")));
    m_redBag->installEventFilter(this);

    m_loginButton->show();
    m_separator->show();
    m_registerButton->show();
    m_userNameButton->hide();
    m_vipMark->hide();

    const auto windowButton = [this](const QString &tip, const QString &picture, void (MainRightTopWidget::*slotOrSignal)()) {
        auto *button = new PushButton;
        button->setToolTip(tip);
        button->setPicName(picture);
        connect(button, &PushButton::clicked, this, slotOrSignal);
        return button;
    };
    m_listModeButton = windowButton(QStringLiteral("列表模式"), QStringLiteral(":/sysButton/shink_button"),
                                    &MainRightTopWidget::right_top_shink_button_Click);
    m_miniModeButton = windowButton(QStringLiteral("迷你模式"), QStringLiteral(":/sysButton/expend_button"),
                                    &MainRightTopWidget::clickMini);
    m_skinButton = windowButton(QStringLiteral("换肤"), QStringLiteral(":/sysButton/changeskin_button"),
                                &MainRightTopWidget::changeskin_button_Click);
    m_menuButton = windowButton(QStringLiteral("菜单"), QStringLiteral(":/sysButton/menu_button"),
                                QOverload<>::of(&MainRightTopWidget::setting));
    m_minimiseButton = windowButton(QStringLiteral("最小化"), QStringLiteral(":/sysButton/minimun_button"),
                                    &MainRightTopWidget::minWidget);
    m_closeButton = windowButton(QStringLiteral("关闭"), QStringLiteral(":/sysButton/close_button"),
                                 &MainRightTopWidget::closeWin);

    auto *layout = new QHBoxLayout;
    layout->addSpacing(20);
    layout->addWidget(m_homeButton, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(m_backButton, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(m_forwardButton, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(m_refreshButton, 0, Qt::AlignVCenter);
    // 100 px while the bar has room; in the smallest window it gives way,
    // so that the member's name and the window buttons keep theirs.
    layout->addSpacerItem(new QSpacerItem(100, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    layout->addWidget(m_picture, 0, Qt::AlignVCenter);
    layout->addSpacing(15);
    layout->addWidget(m_loginButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_separator, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_registerButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_userNameButton, 0, Qt::AlignVCenter);
    layout->addSpacing(15);
    layout->addWidget(m_vipMark, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(m_redBag, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(m_listModeButton, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addWidget(m_miniModeButton, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addWidget(m_skinButton, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addWidget(m_menuButton, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addWidget(m_minimiseButton, 0, Qt::AlignTop);
    layout->addSpacing(12);
    layout->addWidget(m_closeButton, 0, Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    resize(609, 35);
    setLayout(layout);
}

bool MainRightTopWidget::isShowingMember() const
{
    return m_userNameButton && !m_userNameButton->isHidden();
}

// --- automatic sign-in -------------------------------------------------------

void MainRightTopWidget::startAutoLogin()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    // The stored row only: the remembered accounts of the sign-in dialog are
    // not consulted.
    if (Util::encodeUrlString(setting->currentuser_name).isEmpty() || Util::encodeUrlString(setting->password).isEmpty())
        return;

    // A day of use is counted at the first automatic sign-in of a day, before
    // the request goes out, whatever its answer.
    const bool sameDay = AccountClock::countSigninDay();

    // The address carries the password: it is built here, handed to the job
    // and never logged.
    const QString address = ServiceQuery::login(setting->currentuser_name, setting->password, setting->pid, sameDay);
    const quint64 generation = m_memberGeneration;
    const bool started = startWatchedJob(m_jobs, this, [address]() { return autoLogin(address); },
                                         [this, generation](QSharedPointer<Entity_Userinfo> answer) {
                                             --m_autoLoginJobs;
                                             m_autoLoginAnswer = answer;
                                             m_autoLoginGeneration = generation;
                                             handleAutoLogin();
                                         });
    if (started)
        ++m_autoLoginJobs;
}

QSharedPointer<Entity_Userinfo> MainRightTopWidget::autoLogin(QString address)
{
    parser_login reader;
    return QSharedPointer<Entity_Userinfo>(reader.startParser(address));
}

void MainRightTopWidget::handleAutoLogin()
{
    if (!m_autoLoginAnswer)
        return;
    const QSharedPointer<Entity_Userinfo> answer = *m_autoLoginAnswer;
    m_autoLoginAnswer.reset();

    // A member signed in or out through the window while the request ran:
    // that member stays, the late answer is dropped.
    if (m_autoLoginGeneration != m_memberGeneration) {
        qDebug("MainRightTopWidget: automatic sign-in answer dropped, the member changed meanwhile");
        return;
    }

    if (answer) {
        qDebug().noquote() << QStringLiteral("MainRightTopWidget: start login:back:") + answer->backValue;
        if (answer->backValue == QLatin1String("1") && !answer->HYname.isEmpty()) {
            MemberSession::instance()->signIn(*answer);
            GlobalVariables::systemSetting->currentuser_name = answer->HYname;
            GlobalVariables::systemSetting->password = answer->HYpwd;
        }
        m_signinMessage = answer->backInfo;
    } else {
        m_signinMessage = QStringLiteral("自动登录失败，可能是网络问题，请稍后再试。");
    }

    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (user->HYname.isEmpty()) {
        // Refused or unanswered: nobody is signed in, so the pages are told
        // no member and no password, as at a start without the automatic
        // sign-in; a page would otherwise greet and act for a member the
        // service turned away. The stored row keeps both for the next start.
        GlobalVariables::systemSetting->currentuser_name.clear();
        GlobalVariables::systemSetting->password.clear();
        return;
    }

    showSignedIn(user->HYname);
    if (!user->homeImg.isEmpty()) {
        showMemberPicture(user->homeImg, true);
        if (!GlobalVariables::g_CollectFolderList)
            startGetCollectFolderData();
    }

    m_welcome = new WelcomeWidget(nullptr);
    connect(m_welcome, &WelcomeWidget::sign_bntLevel2_2_Click, this, &MainRightTopWidget::bntLevel2_2_Click);
    connect(m_welcome, &WelcomeWidget::sign_bntLevel2_3_Click, this, &MainRightTopWidget::bntLevel2_3_Click);
    m_welcome->showMetaData(m_signinMessage);
}

// --- cloud favourites folders -------------------------------------------------

void MainRightTopWidget::startGetCollectFolderData()
{
    const QString member = GlobalVariables::currentUserInfo->HYname;
    const quint64 generation = m_memberGeneration;
    const bool started = startWatchedJob(m_jobs, this, [member]() { return CollectFolders::fetch(member); },
                                         [this, generation](const std::optional<QList<Entity_Folder>> &folders) {
                                             --m_folderJobs;
                                             // A failed request leaves the list as it was.
                                             if (!folders)
                                                 return;
                                             m_folderAnswer = *folders;
                                             m_folderGeneration = generation;
                                             handleGetCollectFolderData();
                                         });
    if (started)
        ++m_folderJobs;
}

bool MainRightTopWidget::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}

void MainRightTopWidget::handleGetCollectFolderData()
{
    if (!m_folderAnswer)
        return;
    const QList<Entity_Folder> folders = *m_folderAnswer;
    m_folderAnswer.reset();
    // The folders of a member who has signed out or been replaced meanwhile
    // are not the current member's.
    if (m_folderGeneration != m_memberGeneration)
        return;

    CollectFolders::install(folders);
}

// --- sign-in and registration dialogs -------------------------------------------

void MainRightTopWidget::openSigninDialog()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
}

void MainRightTopWidget::login_button_Click()
{
    openSigninDialog();
}

void MainRightTopWidget::register_button_Click()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Register, this);
}

void MainRightTopWidget::slot_uploadUserIcon()
{
    emit signal_uploadUserIcon();
}

void MainRightTopWidget::slot_updateUserInfo()
{
    emit signal_updateUserInfo();
}

void MainRightTopWidget::Logined(QString name)
{
    emit signal_logined(name);
}

// --- showing the member -------------------------------------------------------------

void MainRightTopWidget::showSignedIn(const QString &name)
{
    m_loginButton->hide();
    m_registerButton->hide();
    m_memberName = name;
    m_userNameButton->show();
    m_separator->hide();
    // The mark follows the member shown now: a member without VIP after a
    // VIP member must not keep it.
    m_vipMark->setVisible(GlobalVariables::currentUserInfo->HYVIP == QLatin1String("1"));
    fitMemberName();
}

void MainRightTopWidget::fitMemberName()
{
    QLayout *row = layout();
    if (!row || m_memberName.isEmpty())
        return;
    // Room for the text: at least a few characters, and never so much
    // that a long name pushes the window buttons out of the bar.
    constexpr int kLeast = 40;
    constexpr int kMost = 160;
    int others = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        QWidget *widget = item->widget();
        if (widget == m_userNameButton || (widget && widget->isHidden()))
            continue;
        // The gap after the browser buttons gives way to the name: count
        // a spacer at the least it takes (the fixed spacings at their own).
        others += item->spacerItem() ? item->minimumSize().width() : item->sizeHint().width();
    }
    m_userNameButton->ensurePolished();
    const QFontMetrics metrics(m_userNameButton->font());
    m_userNameButton->setText(m_memberName);
    // What the style adds around the text.
    const int frame = qMax(0, m_userNameButton->sizeHint().width() - metrics.horizontalAdvance(m_memberName));
    const int room = qBound(kLeast, width() - others - frame, kMost);
    const QString shown = metrics.elidedText(m_memberName, Qt::ElideRight, room);
    m_userNameButton->setText(shown);
    m_userNameButton->setToolTip(shown == m_memberName ? QStringLiteral("显示用户资料") : m_memberName);
    m_userNameButton->setFixedWidth(frame + metrics.horizontalAdvance(shown));
}

void MainRightTopWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_userNameButton->isHidden())
        fitMemberName();
}

void MainRightTopWidget::left_logined(QString name)
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (user->HYname.isEmpty())
        return;
    // A pending automatic sign-in or folder fetch belongs to the member
    // before this one.
    ++m_memberGeneration;

    showSignedIn(name);
    if (!user->homeImg.isEmpty())
        showMemberPicture(user->homeImg, false);
    else
        showDefaultPicture();

    CollectFolders::drop();
    startGetCollectFolderData();
}

void MainRightTopWidget::Logout(QString name)
{
    ++m_memberGeneration;

    // Signing out is meant: the next start must not sign the member back in,
    // so the stored row forgets the password and the automatic sign-in. The
    // remembered accounts of the sign-in dialog stay as the member chose.
    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->currentuser_name.clear();
    setting->password.clear();
    setting->autologin = 0;
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        store->updateSetting_Field(QStringLiteral("autologin"), 0);
        store->updateSetting_Field(QStringLiteral("password"), QString());
    }

    MemberSession::instance()->signOut();

    emit signal_logOut(name);
}

void MainRightTopWidget::left_logOut(QString)
{
    ++m_memberGeneration;
    showDefaultPicture();
    m_userNameButton->hide();
    m_memberName.clear();
    m_vipMark->hide();
    m_loginButton->show();
    m_separator->show();
    m_registerButton->show();
}

// --- the member's picture -------------------------------------------------------------

void MainRightTopWidget::showDefaultPicture()
{
    cancelPictureDownload();
    m_picture->setPicName(QLatin1String(kDefaultPicture), kPictureSide, kPictureSide);
    m_shownPicture = QLatin1String(kDefaultPicture);
}

void MainRightTopWidget::cancelPictureDownload()
{
    if (QNetworkReply *reply = m_pictureReply) {
        m_pictureReply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void MainRightTopWidget::showMemberPicture(const QString &address, bool useCache)
{
    // Only an http(s) address is fetched; anything else the service sends is
    // never opened as a path on this computer.
    if (!MemberPicture::isRemoteAddress(address)) {
        showDefaultPicture();
        return;
    }
    cancelPictureDownload();

    if (useCache) {
        const QString cached = MemberPicture::cachePath(address);
        if (!cached.isEmpty() && QFileInfo(cached).isFile()) {
            const QPixmap picture(cached);
            if (!picture.isNull()) {
                m_picture->setFixedSize(kPictureSide, kPictureSide);
                m_picture->setPixmap(PictureMask::rounded(picture, kPictureSide / 2, 99));
                m_picture->setScaledContents(true);
                m_shownPicture = cached;
                return;
            }
        }
    }

    if (!m_pictureNetwork) {
        m_pictureNetwork = new QNetworkAccessManager(this);
        connect(m_pictureNetwork, &QNetworkAccessManager::finished, this, &MainRightTopWidget::pictureArrived);
    }
    m_pictureAddress = address;
    m_pictureReply = m_pictureNetwork->get(QNetworkRequest(QUrl(address.trimmed())));
    PictureLimit::capDownload(m_pictureReply);
}

void MainRightTopWidget::pictureArrived(QNetworkReply *reply)
{
    reply->deleteLater();
    // Only the latest request may change the picture.
    if (reply != m_pictureReply)
        return;
    m_pictureReply = nullptr;

    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    const QPixmap picture = QPixmap::fromImage(PictureLimit::fromData(bytes));
    if (picture.isNull()) {
        showDefaultPicture();
        return;
    }
    const QString cached = MemberPicture::cachePath(m_pictureAddress);
    if (!cached.isEmpty())
        SaveFile::write(cached, bytes);
    m_picture->setFixedSize(kPictureSide, kPictureSide);
    m_picture->setPixmap(PictureMask::rounded(picture, kPictureSide / 2, 99));
    m_picture->setScaledContents(true);
    m_shownPicture = m_pictureAddress;
}

// --- accessors ---------------------------------------------------------------

bool MainRightTopWidget::pictureDownloadRunning() const
{
    return m_pictureReply != nullptr;
}

SigninDialog *MainRightTopWidget::signinDialog() const
{
    return m_dialogs ? m_dialogs->last<SigninDialog>(DialogOwner::Signin) : nullptr;
}

Register_Dialog *MainRightTopWidget::registerDialog() const
{
    return m_dialogs ? m_dialogs->last<Register_Dialog>(DialogOwner::Register) : nullptr;
}

SettingDialog *MainRightTopWidget::settingDialog() const
{
    return m_dialogs ? m_dialogs->last<SettingDialog>(DialogOwner::Setting) : nullptr;
}

Aboutus_Dialog *MainRightTopWidget::aboutDialog() const
{
    return m_dialogs ? m_dialogs->last<Aboutus_Dialog>(DialogOwner::About) : nullptr;
}

News_Dialog *MainRightTopWidget::newsDialog() const
{
    return m_dialogs ? m_dialogs->last<News_Dialog>(DialogOwner::News) : nullptr;
}

ChangeSkin_Dialog *MainRightTopWidget::skinDialog() const
{
    return m_skinDialog;
}

EQ_Dialog *MainRightTopWidget::eqDialog() const
{
    return m_dialogs ? m_dialogs->last<EQ_Dialog>(DialogOwner::Equaliser) : nullptr;
}

Userinfo_Dialog *MainRightTopWidget::userinfoDialog() const
{
    return m_userinfoDialog;
}

Vip_Dialog *MainRightTopWidget::vipDialog() const
{
    return m_vipDialog;
}

void MainRightTopWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}

void MainRightTopWidget::setMemberSession(MemberSession *session)
{
    connect(session, &MemberSession::signInAnnounced, this, &MainRightTopWidget::left_logined);
    connect(session, &MemberSession::signOutAnnounced, this, &MainRightTopWidget::left_logOut);
}
