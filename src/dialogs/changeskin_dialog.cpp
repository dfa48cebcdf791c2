#include "dialogs/changeskin_dialog.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

#include "database/databasemanager.h"
#include "database/entity_skin.h"
#include "filedialog/filedialog.h"
#include "utility/entity_setting.h"
#include "utility/fileutils.h"
#include "utility/globalvariables.h"
#include "utility/savefile.h"
#include "widgets/globalwidgets.h"
#include "widgets/menutext.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/popupdismissal.h"

namespace {

using GlobalVariables::toast;

const QSize kTile(69, 41);
const int kLargestWidth = 1280;
const int kThumbnailWidth = 69;

QString currentSkin()
{
    return GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
}

// The layout counts a spacing below the last row of tiles. With the rows
// filling the list exactly (three rows: the built-in skins and the import
// tile), that gap alone called up a scroll bar that hid no tile.
class TileList : public QListWidget
{
protected:
    void updateGeometries() override
    {
        QListWidget::updateGeometries();
        QScrollBar *bar = verticalScrollBar();
        if (bar->maximum() > 0 && bar->maximum() <= spacing())
            bar->setRange(0, 0);
    }
};

QListWidget *iconList(int spacing)
{
    auto *list = new TileList;
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSpacing(spacing);
    list->setAutoScroll(false);
    list->setContentsMargins(0, 0, 0, 0);
    // Scoped to the list itself: a rule without a selector reaches the
    // list's scroll bar too, which then lost the program's look and showed
    // as a bare transparent frame.
    list->setStyleSheet(QStringLiteral("QListWidget{background-color:transparent; border:0; margin-top:5px;}"));
    list->setFixedSize(333, 143);
    return list;
}

// "name (n).ext" for n above 1, name itself for n = 1.
QString numberedName(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
}

enum class Saved { Yes, Refused, NotStored };

// Scaled to at most width px wide, keeping the aspect ratio. Written to a
// file beside path that takes its place only when whole: a disk that fills
// midway leaves neither a cut picture using up the last room nor a cut
// copy over the one an earlier import of the same file left.
Saved saveScaled(const QImage &image, int width, const QString &path)
{
    const float factor = image.width() > width ? float(width) / float(image.width()) : 1.0f;
    const QImage scaled = image.scaled(int(float(image.width()) * factor), int(float(image.height()) * factor),
                                       Qt::KeepAspectRatio, Qt::FastTransformation);
    // Made in memory first: the writers of some formats do not look at how
    // much of each piece the file took.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer is given the device, so it cannot read the type from the
    // name itself.
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(scaled))
        return Saved::Refused;
    return SaveFile::write(path, bytes) ? Saved::Yes : Saved::NotStored;
}
} // namespace

ChangeSkin_Dialog::ChangeSkin_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_bntPic(new PushButton)
    , m_bntColor(new PushButton)
    , m_pages(new QStackedWidget)
    , m_picList(iconList(5))
    , m_netList(iconList(5))
    , m_colorList(iconList(2))
    , m_opacity(new QSlider(Qt::Horizontal))
    , m_opacityLabel(new QLabel)
{
    ignoreSelection = true;
    setObjectName(QStringLiteral("ChangeSkin_Dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(353, 252);
    setStyleSheet(QStringLiteral("font-size:12px;"));

    m_bntPic->setPicName(QStringLiteral(":/dialogui/bnt_skin_1"));
    m_bntColor->setPicName(QStringLiteral(":/dialogui/bnt_skin_2"));
    for (PushButton *tab : {m_bntPic, m_bntColor}) {
        tab->setFocusPolicy(Qt::TabFocus);
        // The chooser's picture is dark.
        tab->setFocusRingOnDark(true);
    }
    m_bntPic->setSelected(true);
    m_bntColor->setSelected(false);
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(10, 20, 0, 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_bntPic, 0, Qt::AlignLeft);
    topRow->addSpacing(5);
    topRow->addWidget(m_bntColor, 0, Qt::AlignLeft);
    topRow->addStretch();

    m_colorList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_colorList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pages->setFixedSize(333, 143);
    m_pages->addWidget(m_picList);
    m_pages->addWidget(m_netList);  // a page nothing offers
    m_pages->addWidget(m_colorList);
    m_picList->setMaximumWidth(347);
    m_colorList->setFixedWidth(340);
    auto *middleRow = new QHBoxLayout;
    middleRow->setContentsMargins(20, 0, 10, 0);
    middleRow->addWidget(m_pages);

    m_opacity->setObjectName(QStringLiteral("skinSlider"));
    m_opacity->setFixedSize(233, 26);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(20, 0, 20, 0);
    // Light on the chooser's dark picture.
    auto *opacityCaption = new QLabel(QStringLiteral("透明度："));
    for (QLabel *label : {opacityCaption, m_opacityLabel})
        label->setStyleSheet(QStringLiteral("color:#dfdfdf;"));
    bottomRow->addWidget(opacityCaption);
    bottomRow->addWidget(m_opacity);
    bottomRow->addWidget(m_opacityLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(topRow);
    layout->addLayout(middleRow);
    layout->addLayout(bottomRow);
    layout->addStretch();

    refreshData();

    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (store) {
        const std::unique_ptr<QList<Entity_Skin *>> colours(store->getColorSkinList());
        if (colours)
            m_colours = *colours;
    }
    for (const Entity_Skin *colour : qAsConst(m_colours)) {
        auto *item = new QListWidgetItem;
        item->setIcon(QIcon(colour->skin_name + QStringLiteral("_big")));
        item->setSizeHint(QSize(21, 21));
        m_colorList->addItem(item);
    }
    m_colorList->setIconSize(QSize(21, 21));
    m_colorList->setCurrentIndex(QModelIndex());

    m_opacity->setRange(0, 50);
    m_opacity->setValue(GlobalVariables::systemSetting ? GlobalVariables::systemSetting->opacity : 0);
    connect(m_opacity, &QSlider::valueChanged, this, &ChangeSkin_Dialog::prgbarOpacy_ValueChanged);
    m_opacityLabel->setText(QStringLiteral("%0%").arg(m_opacity->value()));
    connect(m_colorList, &QListWidget::currentRowChanged, this, &ChangeSkin_Dialog::selectedSkinColor);
    connect(m_colorList, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_colours.size() && m_colours.at(index.row())->skin_name != currentSkin())
            selectedSkinColor(index.row());
    });
    connect(m_bntPic, &PushButton::clicked, this, &ChangeSkin_Dialog::bntPic_Click);
    connect(m_bntColor, &PushButton::clicked, this, &ChangeSkin_Dialog::bntColor_Click);

    PopupDismissal::install(this, PopupDismissal::Mode::Hide);
    hide();
    ignoreSelection = false;
}

ChangeSkin_Dialog::~ChangeSkin_Dialog()
{
    qDeleteAll(m_skins);
    qDeleteAll(m_colours);
}

void ChangeSkin_Dialog::refreshData()
{
    m_picList->disconnect(this);
    m_marked = nullptr;
    m_picList->clear();
    qDeleteAll(m_skins);
    m_skins.clear();
    connect(m_picList, &QListWidget::currentRowChanged, this, &ChangeSkin_Dialog::selectedSkin);
    // A click on the list's current row changes no row: a picture chosen,
    // then a colour, then the same picture again would be lost.
    connect(m_picList, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        const int row = index.row();
        if (index.isValid() && row < m_skins.size() && m_skins.at(row)->skin_name != QLatin1String("customize")
            && m_skins.at(row)->skin_path != currentSkin())
            selectedSkin(row);
    });
    connect(m_picList, &QListWidget::customContextMenuRequested, this,
            &ChangeSkin_Dialog::on_picList_customContextMenuRequested);

    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (store) {
        const std::unique_ptr<QList<Entity_Skin *>> skins(store->getSkinList());
        if (skins)
            m_skins = *skins;
    }
    const QString skin = currentSkin();
    for (const Entity_Skin *entry : qAsConst(m_skins)) {
        auto *item = new QListWidgetItem;
        if (entry->skin_path == skin) {
            item->setIcon(QIcon(QStringLiteral(":/dialogui/skin_selected")));
            m_marked = item;
        }
        const bool ownOrImport = entry->skin_name.contains(QLatin1String("local_"))
                                 || entry->skin_name == QLatin1String("customize");
        const QPixmap tile(ownOrImport ? entry->skin_path : entry->skin_path + QStringLiteral("_small"));
        item->setBackground(QBrush(tile.scaled(kTile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        item->setSizeHint(kTile);
        m_picList->addItem(item);
    }
    // A list that never had a current row makes its first tile current when
    // it gets the focus, as it does when the other page hides with the focus
    // on it: that would choose the first skin for the member.
    m_picList->setCurrentIndex(QModelIndex());
}

bool ChangeSkin_Dialog::offersDelete() const
{
    return m_chosenName.contains(QLatin1String("local_"));
}

void ChangeSkin_Dialog::selectedSkin(int row)
{
    if (ignoreSelection || row < 0 || row >= m_skins.size())
        return;
    m_chosenName = m_skins.at(row)->skin_name;
    m_chosenPath = m_skins.at(row)->skin_path;
    if (m_chosenName == QLatin1String("customize")) {
        const QPointer<ChangeSkin_Dialog> self(this);
        importPicture();
        if (!self)
            return;
        // The import tile stays a button: the next click on it imports again.
        const QSignalBlocker blocker(m_picList);
        m_picList->setCurrentRow(-1);
        return;
    }
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->opacity = m_opacity->value();
    if (m_marked)
        m_marked->setIcon(QIcon());
    m_marked = m_picList->item(row);
    m_marked->setIcon(QIcon(QStringLiteral(":/dialogui/skin_selected")));
    emit skinClicked(m_chosenPath);
}

void ChangeSkin_Dialog::importPicture()
{
    FileDialog *dialogs = FileDialog::instance();
    if (!dialogs)
        return;
    const QPointer<ChangeSkin_Dialog> self(this);
    const QStringList files =
        dialogs->openFileNames(this, QStringLiteral("请选择图片"),
                               FileUtils::dialogStartFolder(
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
                               QStringLiteral("图片文件(*png *jpg)"), nullptr);
    if (!self || files.isEmpty())
        return;
    const QString chosen = files.first();
    // A pipe typed into the dialog would hold the window until something
    // writes to it, and a device is no picture either.
    if (!QFileInfo(chosen).isFile()) {
        toast(QStringLiteral("图片无法使用."));
        return;
    }
    const QString fileName = QFileInfo(chosen).fileName();
    const QString folder = GlobalVariables::folder_root_images_background;
    // The picture and its thumbnail are paired by the paths stored with the
    // skin, so their names only have to keep clear of the other skins'
    // files ("thumbnail_a.png" is the thumbnail of "a.png" and the picture
    // of "thumbnail_a.png"): a name another skin holds gets a number. The
    // same file imported again is the same skin, and is written over.
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    QString full;
    QString thumbnail;
    for (int n = 1; n < 1000; ++n) {
        const QString name = numberedName(fileName, n);
        full = folder + QLatin1Char('/') + name;
        thumbnail = folder + QStringLiteral("/thumbnail_") + name;
        if (!store || (!store->isSkinFileOfAnother(full, thumbnail) && !store->isSkinFileOfAnother(thumbnail, thumbnail)))
            break;
    }

    // The header first: a picture too large to hold is never decoded.
    QImageReader reader(chosen);
    const QSize size = reader.size();
    QImage image;
    if (size.isValid() && size.width() <= kLargestSide && size.height() <= kLargestSide)
        image = reader.read();
    if (image.isNull() || image.width() > kLargestSide || image.height() > kLargestSide) {
        toast(QStringLiteral("图片无法使用."));
        return;
    }
    const bool fullWasThere = QFileInfo::exists(full);
    Saved saved = saveScaled(image, kLargestWidth, full);
    if (saved == Saved::Yes) {
        saved = saveScaled(image, kThumbnailWidth, thumbnail);
        // A picture without its thumbnail is no skin, only room taken.
        if (saved != Saved::Yes && !fullWasThere)
            QFile::remove(full);
    }
    if (saved == Saved::Refused) {
        toast(QStringLiteral("图片无法使用."));
        return;
    }
    if (saved == Saved::NotStored) {
        toast(QStringLiteral("图片无法存入“%1”，请检查该文件夹是否可写、空间是否足够。")
                  .arg(shortenInMiddle(QDir::toNativeSeparators(folder), 24, 56)));
        return;
    }

    const QString name = QStringLiteral("local_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (store)
        store->insertSkin(name, thumbnail, full);
    emit skinClicked(thumbnail);
}

void ChangeSkin_Dialog::selectedSkinColor(int row)
{
    if (ignoreSelection || row < 0 || row >= m_colours.size())
        return;
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->opacity = m_opacity->value();
    emit skinColorClicked(m_colours.at(row)->skin_name);
}

void ChangeSkin_Dialog::bntPic_Click()
{
    m_bntPic->setSelected(true);
    m_bntColor->setSelected(false);
    m_pages->setCurrentIndex(0);
}

void ChangeSkin_Dialog::bntColor_Click()
{
    m_bntColor->setSelected(true);
    m_bntPic->setSelected(false);
    m_pages->setCurrentIndex(2);
}

void ChangeSkin_Dialog::prgbarOpacy_ValueChanged()
{
    const int value = m_opacity->value();
    m_opacityLabel->setText(QStringLiteral("%0%").arg(value));
    emit skinOpacity(value);
}

void ChangeSkin_Dialog::on_picList_customContextMenuRequested(QPoint pos)
{
    if (!offersDelete() || !m_picList->itemAt(pos))
        return;
    // The menu has no parent, so the dialog going during the menu's loop
    // cannot delete it twice; the action reaches the dialog only while it
    // lives, and nothing is read after the loop.
    QMenu menu;
    QAction *remove = menu.addAction(tr("Delete"));
    connect(remove, &QAction::triggered, this, &ChangeSkin_Dialog::deleteSeedSlot);
    menu.exec(m_picList->viewport()->mapToGlobal(pos));
}

void ChangeSkin_Dialog::deleteSeedSlot()
{
    if (m_chosenName.isEmpty() || m_chosenName == QLatin1String("customize") || !offersDelete())
        return;
    const QString path = m_chosenPath;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const QString full = store ? store->getSkinPicture(path) : QString();
    if (!store || !store->deleteSkinByPath(path)) {
        toast(QStringLiteral("删除失败."));
        return;
    }
    if (currentSkin() == path)
        emit skinClicked(QStringLiteral(":/skin/skin_3"));
    // The files this skin stored, and none that another skin still keeps.
    for (const QString &file : {full, path}) {
        if (!file.isEmpty() && !store->isSkinFileOfAnother(file, path))
            QFile::remove(file);
    }
    close();
}

void ChangeSkin_Dialog::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void ChangeSkin_Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/dialogui/changeskin_bg")));
}
