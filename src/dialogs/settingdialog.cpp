#include "dialogs/settingdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "dialogs/autostart.h"
#include "filedialog/filedialog.h"
#include "utility/entity_setting.h"
#include "utility/fileutils.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"

namespace {

using GlobalVariables::toast;

const int kSmallestCache = 512;
const int kLargestCache = 5120;

QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("settingText"));
    return label;
}

// The tab's one group box, titled like the tab, and its column.
QWidget *tabPage(const QString &title, QVBoxLayout **column)
{
    auto *page = new QWidget;
    auto *box = new QGroupBox(title);
    QFont bold = box->font();
    bold.setWeight(75);
    box->setFont(bold);
    // 520 x 280 at most: the dialog keeps its 560 x 400, and the title and
    // the button row leave the tab pages a little less than that height, so
    // the box takes what its page has rather than losing its lower frame
    // under the button row.
    box->setFixedWidth(520);
    box->setMaximumHeight(280);
    *column = new QVBoxLayout(box);
    (*column)->setContentsMargins(30, 24, 0, 0);
    (*column)->setSpacing(0);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->addWidget(box, 1, Qt::AlignHCenter);
    return page;
}

// A folder row: caption, a 300 px field and "浏览".
QGridLayout *folderRow(const QString &caption, QLineEdit *field, QPushButton *browse)
{
    auto *row = new QGridLayout;
    row->setSpacing(5);
    row->setRowMinimumHeight(0, 25);
    field->setFixedWidth(300);
    row->addWidget(new QLabel(caption), 0, 0);
    row->addWidget(field, 0, 1);
    row->addWidget(browse, 0, 2);
    row->setColumnStretch(3, 1);
    return row;
}

int wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString withoutOneTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
}
} // namespace

SettingDialog::SettingDialog(QWidget *parent)
    : SkinnedDialog(65, parent)
    , m_autostart(std::make_unique<XdgAutostart>())
    , m_tabs(new QTabWidget)
    , m_minimize(new QRadioButton(QStringLiteral("最小化至托盘")))
    , m_exit(new QRadioButton(QStringLiteral("退出程序")))
    , m_autoPlay(new QCheckBox(QStringLiteral("程序启动时自动播放（默认播放上一次退出时歌曲)")))
    , m_defaultPlayer(new QCheckBox(QStringLiteral("设置为默认播放器")))
    , m_cacheFolder(new QLineEdit)
    , m_cacheBrowse(new QPushButton(QStringLiteral("浏览")))
    , m_autoCache(new QRadioButton(QStringLiteral("自动设置缓存大小")))
    , m_manualCache(new QRadioButton(QStringLiteral("手动设置缓存大小")))
    , m_cacheSize(new QLineEdit)
    , m_downloadFolder(new QLineEdit)
    , m_downloadBrowse(new QPushButton(QStringLiteral("浏览")))
    , m_threadCount(new QLineEdit)
    , m_save(new QPushButton(QStringLiteral("保存")))
    , m_close(new QPushButton(QStringLiteral("关闭")))
{
    setObjectName(QStringLiteral("SettingDialog"));
    setFixedSize(560, 400);
    setStyleSheet(QStringLiteral("font-size:12px;"));

    QHBoxLayout *titleRow = makeTitleRow(QStringLiteral("设置选项"), 25);

    m_tabs->setFixedWidth(560 - 12);
    m_tabs->setContentsMargins(0, 0, 0, 0);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab {min-width:80px;height:10px;color: black;background-color:white;border: 1px solid "
        "lightgray;border-top-left-radius: 10px;border-top-right-radius: 10px;padding:5px;}    "
        "QTabBar::tab:!selected {margin-top: 5px;}     QTabBar::tab:selected {color: green;}"));

    // "常规设置"
    QVBoxLayout *general = nullptr;
    QWidget *generalPage = tabPage(QStringLiteral("常规设置"), &general);
    auto *closeGroup = new QButtonGroup(this);
    closeGroup->addButton(m_minimize);
    closeGroup->addButton(m_exit);
    general->addWidget(sectionLabel(QStringLiteral("点击关闭主面板")));
    general->addSpacing(10);
    general->addWidget(m_minimize);
    general->addSpacing(10);
    general->addWidget(m_exit);
    general->addSpacing(15);
    general->addStretch();

    // "播放设置"
    QVBoxLayout *play = nullptr;
    QWidget *playPage = tabPage(QStringLiteral("播放设置"), &play);
    play->addWidget(sectionLabel(QStringLiteral("播放")));
    play->addSpacing(6);
    play->addWidget(m_autoPlay);
    play->addSpacing(4);
    play->addWidget(m_defaultPlayer);
    play->addSpacing(12);
    play->addWidget(sectionLabel(QStringLiteral("缓存目录设置")));
    play->addSpacing(6);
    play->addLayout(folderRow(QStringLiteral("试听缓存目录："), m_cacheFolder, m_cacheBrowse));
    play->addSpacing(5);
    auto *note = new QLabel(QStringLiteral("缓存目录为系统自动设置，请不要随便更改，否则可能不能在线播放。"));
    note->setStyleSheet(QStringLiteral("color:red;"));
    play->addWidget(note);
    play->addSpacing(12);
    auto *cacheGroup = new QButtonGroup(this);
    cacheGroup->addButton(m_autoCache);
    cacheGroup->addButton(m_manualCache);
    play->addWidget(m_autoCache);
    play->addSpacing(4);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(3);
    m_cacheSize->setFixedWidth(60);
    sizeRow->addWidget(m_manualCache);
    sizeRow->addWidget(m_cacheSize);
    sizeRow->addWidget(new QLabel(QStringLiteral("MB，最少512M，推荐5120MB或更高。")));
    sizeRow->addStretch();
    play->addLayout(sizeRow);
    play->addStretch();

    // "下载设置"
    QVBoxLayout *download = nullptr;
    QWidget *downloadPage = tabPage(QStringLiteral("下载设置"), &download);
    download->addWidget(sectionLabel(QStringLiteral("目录设置")));
    download->addSpacing(10);
    download->addLayout(folderRow(QStringLiteral("下载目录："), m_downloadFolder, m_downloadBrowse));
    download->addSpacing(30);
    download->addWidget(sectionLabel(QStringLiteral("线程控制")));
    download->addSpacing(10);
    auto *threadRow = new QHBoxLayout;
    threadRow->setSpacing(3);
    m_threadCount->setFixedWidth(60);
    threadRow->addWidget(new QLabel(QStringLiteral("同时下载任务数(1-5)")));
    threadRow->addWidget(m_threadCount);
    threadRow->addStretch();
    download->addLayout(threadRow);
    download->addStretch();

    m_tabs->addTab(generalPage, QStringLiteral("常规设置"));
    m_tabs->addTab(playPage, QStringLiteral("播放设置"));
    m_tabs->addTab(downloadPage, QStringLiteral("下载设置"));

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(20);
    bottomRow->setContentsMargins(0, 10, 20, 20);
    bottomRow->addStretch();
    for (QPushButton *button : {m_save, m_close}) {
        button->setFixedSize(75, 25);
        button->setObjectName(QStringLiteral("loginGreenButton2"));
        bottomRow->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addLayout(titleRow);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottomRow);
    layout->addStretch();

    // The stored options.
    const Entity_Setting none;
    const Entity_Setting *s = GlobalVariables::systemSetting ? GlobalVariables::systemSetting : &none;
    (s->close_exit ? m_exit : m_minimize)->setChecked(true);
    m_autoPlay->setChecked(s->auto_start);
    m_defaultPlayer->setChecked(s->default_player);
    m_cacheFolder->setText(s->cache_folder);
    (s->auto_cache ? m_autoCache : m_manualCache)->setChecked(true);
    m_cacheSize->setText(QString::number(s->auto_cache_size == 0 ? kLargestCache : s->auto_cache_size));
    m_downloadFolder->setText(s->download_folder);
    m_threadCount->setText(QString::number(s->download_thread_count));

    // Enter in a field is "保存". A dialog's Enter presses its first
    // button in tab order, here the cache folder's "浏览": a folder chooser
    // on the playback tab and nothing at all on the others.
    for (QPushButton *browse : {m_cacheBrowse, m_downloadBrowse})
        browse->setAutoDefault(false);
    m_save->setDefault(true);

    connect(m_cacheSize, &QLineEdit::editingFinished, this, &SettingDialog::checkValue);
    connect(m_save, &QPushButton::clicked, this, &SettingDialog::updateConfig);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_downloadBrowse, &QPushButton::clicked, this, &SettingDialog::bntTab3_1_Click);
    connect(m_cacheBrowse, &QPushButton::clicked, this, &SettingDialog::bntTab3_2_Click);
}

SettingDialog::~SettingDialog()
{
    // A dialog destroyed while shown is hidden by QDialog's destructor; the
    // field then losing the focus would call checkValue() on a dialog that
    // is no longer one.
    m_cacheSize->disconnect(this);
}

void SettingDialog::setAutostart(std::unique_ptr<Autostart> autostart)
{
    m_autostart = std::move(autostart);
}

bool SettingDialog::isUsableFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // The nearest part of the path that exists must be a folder that takes
    // new files; whatever lies below it is made by the folder tree.
    QString existing = QDir::cleanPath(path);
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return false;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return false;
    QTemporaryFile probe(existing + QStringLiteral("/.sonvi-probe-XXXXXX"));
    return probe.open();
}

void SettingDialog::checkValue()
{
    const int size = wholeNumber(m_cacheSize->text());
    if (size < kSmallestCache || size > kLargestCache)
        m_cacheSize->setText(QString::number(kLargestCache));
}

void SettingDialog::chooseFolder(QLineEdit *field)
{
    const QPointer<QLineEdit> guard(field);
    FileDialog *dialogs = FileDialog::instance();
    if (!dialogs)
        return;
    // It opens at the folder the field names, so the member starts from the
    // folder in use rather than the working folder.
    const QString chosen =
        dialogs->existingDirectory(this, QStringLiteral("请选择文件夹"), FileUtils::dialogStartFolder(field->text()));
    if (!chosen.isEmpty() && guard)
        guard->setText(chosen);
}

void SettingDialog::bntTab3_1_Click()
{
    chooseFolder(m_downloadFolder);
}

void SettingDialog::bntTab3_2_Click()
{
    chooseFolder(m_cacheFolder);
}

void SettingDialog::updateConfig()
{
    Entity_Setting *s = GlobalVariables::systemSetting;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!s || !store) {
        toast(QStringLiteral("设置保存失败."));
        return;
    }

    // The size is held to 512 ... 5120 here too: a size still being typed
    // would otherwise be stored unchecked, and 0 would empty the cache.
    checkValue();

    const QString downloadFolder = m_downloadFolder->text();
    const QString cacheFolder = m_cacheFolder->text();
    for (QLineEdit *field : {m_downloadFolder, m_cacheFolder}) {
        const QString folder = field->text();
        if (!folder.isEmpty() && !isUsableFolder(folder)) {
            // Saved from another tab (a folder on a drive that has gone
            // while the member changed the closing behaviour), the message
            // alone would not say which folder it means.
            for (int i = 0; i < m_tabs->count(); ++i) {
                if (m_tabs->widget(i)->isAncestorOf(field))
                    m_tabs->setCurrentIndex(i);
            }
            field->setFocus();
            field->selectAll();
            toast(QStringLiteral("目录不可用."));
            return;
        }
    }

    const int news = (s->news_showing >= 1 && s->news_showing <= 3) ? s->news_showing : 0;
    const bool closeExit = m_exit->isChecked();
    const bool autoStart = m_autoPlay->isChecked();
    const bool defaultPlayer = m_defaultPlayer->isChecked();
    const bool autoCache = m_autoCache->isChecked();
    const int cacheSize = wholeNumber(m_cacheSize->text());
    // Stored as typed: the download scheduler holds what it reads to 1 ... 5.
    const int threadCount = wholeNumber(m_threadCount->text());

    const bool stored = store->updateScript({{QStringLiteral("login_start"), int(s->login_start)},
                                             {QStringLiteral("close_exit"), int(closeExit)},
                                             {QStringLiteral("news_showing"), news},
                                             {QStringLiteral("auto_start"), int(autoStart)},
                                             {QStringLiteral("default_player"), int(defaultPlayer)},
                                             {QStringLiteral("voice_option"), int(s->voice_option)},
                                             {QStringLiteral("option_in"), s->option_in},
                                             {QStringLiteral("option_out"), s->option_out},
                                             {QStringLiteral("download_folder"), downloadFolder},
                                             {QStringLiteral("cache_folder"), cacheFolder},
                                             {QStringLiteral("auto_cache"), int(autoCache)},
                                             {QStringLiteral("auto_cache_size"), cacheSize},
                                             {QStringLiteral("download_thread_count"), threadCount}});
    if (!stored) {
        toast(QStringLiteral("设置保存失败."));
        return;
    }
    toast(QStringLiteral("设置成功保存."));

    s->news_showing = news;
    s->close_exit = closeExit;
    s->auto_start = autoStart;
    s->default_player = defaultPlayer;
    s->download_folder = withoutOneTrailingSlash(downloadFolder);
    s->cache_folder = cacheFolder;
    s->auto_cache = autoCache;
    s->auto_cache_size = cacheSize;
    s->download_thread_count = threadCount;

    if (m_autostart)
        m_autostart->apply(s->login_start);
    // The folders the member named are made whole here; the tree itself
    // makes one level at a time.
    for (const QString &folder : {downloadFolder, cacheFolder}) {
        if (!folder.isEmpty())
            QDir().mkpath(folder);
    }
    GlobalVariables::createFolders();
    emit saved();
}
