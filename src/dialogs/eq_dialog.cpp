#include "dialogs/eq_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>

#include "database/databasemanager.h"
#include "database/entity_eq.h"
#include "dialogs/addfolderdialog.h"
#include "eqsettings.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/tooltiptext.h"

namespace {

using GlobalVariables::toast;

const char kSwitchProperty[] = "open_close";

QSlider *verticalSlider(int low, int high)
{
    auto *slider = new QSlider(Qt::Vertical);
    slider->setObjectName(QStringLiteral("eqSlider"));
    slider->setFixedSize(26, 186);
    slider->setRange(low, high);
    slider->setValue(0);
    return slider;
}

QSlider *smallSlider()
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("smallSlider"));
    slider->setFixedSize(112, 26);
    return slider;
}

QWidget *panel(const QString &picture, const QSize &size)
{
    auto *widget = new QWidget;
    widget->setFixedSize(size);
    widget->setObjectName(QStringLiteral("eqPanel"));
    widget->setStyleSheet(QStringLiteral("#eqPanel{border-image:url(%0);}").arg(picture));
    return widget;
}

QLabel *picture(const QString &name)
{
    auto *label = new QLabel;
    const QPixmap pixmap(name);
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.size());
    return label;
}

int band(const Entity_EQ *eq, int i)
{
    const int values[] = {eq->eq1, eq->eq2, eq->eq3, eq->eq4, eq->eq5, eq->eq6, eq->eq7, eq->eq8, eq->eq9, eq->eq10};
    return values[i];
}

void setBand(Entity_EQ *eq, int i, int value)
{
    int *fields[] = {&eq->eq1, &eq->eq2, &eq->eq3, &eq->eq4, &eq->eq5, &eq->eq6, &eq->eq7, &eq->eq8, &eq->eq9, &eq->eq10};
    *fields[i] = value;
}
} // namespace

EQ_Dialog::EQ_Dialog(QWidget *parent)
    : SkinnedDialog(35, parent)
    , m_view(new QListWidget)
    , m_switch(new PushButton)
    , m_save(new PushButton)
    , m_delete(new PushButton)
    , m_reset(new PushButton)
    , m_preamp(verticalSlider(-EqSettings::MaxPreamp, EqSettings::MaxPreamp))
    , m_balance(smallSlider())
    , m_surround(smallSlider())
{
    setObjectName(QStringLiteral("EQ_Dialog"));
    setFixedSize(640, 500);
    setStyleSheet(QStringLiteral("font-size:12px;"));
    for (int i = 0; i < 10; ++i)
        m_bands << verticalSlider(-EqSettings::MaxBandGain, EqSettings::MaxBandGain);

    QHBoxLayout *titleRow = makeTitleRow(QStringLiteral("均衡器"), 25);

    auto *topRow = new QHBoxLayout;
    topRow->addSpacing(5);
    auto *caption = new QLabel(QStringLiteral("预设音效"));
    caption->setStyleSheet(QStringLiteral("font-size:14px;font-weight:bold;"));
    topRow->addWidget(caption);
    topRow->addStretch();
    topRow->addWidget(m_switch);
    topRow->addSpacing(10);

    m_view->setViewMode(QListView::IconMode);
    m_view->setFixedSize(606, 168);
    m_view->setIconSize(QSize(40, 40));
    m_view->setSpacing(5);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setAutoScroll(false);
    m_view->setContentsMargins(0, 0, 0, 0);
    // Scoped to the list itself: its tips and scroll bar keep their own
    // solid look (a tip takes the style sheet of the widget it is shown for).
    m_view->setStyleSheet(QStringLiteral("QListWidget{background-color:transparent; border:0; margin-top:5px;}"));

    auto *line = new QWidget;
    line->setFixedSize(600, 1);
    line->setStyleSheet(QStringLiteral("background-color:#b6b6b6;"));

    QWidget *preampPanel = panel(QStringLiteral(":/dialogui/eq_bg1"), QSize(64, 213));
    auto *preampLayout = new QVBoxLayout(preampPanel);
    preampLayout->setContentsMargins(0, 12, 0, 0);
    preampLayout->addWidget(m_preamp, 0, Qt::AlignLeft | Qt::AlignTop);
    preampLayout->addStretch();

    // Ten 26 px sliders share the 326 px panel evenly, under them the band
    // names, beside them the gain scale.
    QWidget *bandPanel = panel(QStringLiteral(":/dialogui/eq_bg2"), QSize(326, 213));
    auto *bandLayout = new QHBoxLayout(bandPanel);
    bandLayout->setContentsMargins(3, 12, 3, 0);
    bandLayout->setSpacing(6);
    for (QSlider *slider : qAsConst(m_bands))
        bandLayout->addWidget(slider, 0, Qt::AlignTop);
    auto *bandColumn = new QVBoxLayout;
    bandColumn->setSpacing(0);
    bandColumn->addWidget(bandPanel);
    bandColumn->addWidget(picture(QStringLiteral(":/dialogui/eq_bg4")));

    // The right column, captions over their sliders and the three buttons
    // one under another: the band panel and its gain scale take 428 of the
    // 608 px of the row, and a column of "caption, slider" rows and three
    // buttons side by side would need more than what is left at the
    // default font; squeezed, the layout laid the scale under the 16K
    // slider.
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addSpacing(14);
    for (QSlider *slider : {m_balance, m_surround}) {
        auto *sliderCaption = new QLabel(slider == m_balance ? QStringLiteral("声道平衡") : QStringLiteral("环绕音效"));
        right->addWidget(sliderCaption);
        right->addSpacing(2);
        right->addWidget(slider);
        right->addSpacing(10);
    }
    right->addStretch();
    m_save->setPicName(QStringLiteral(":/dialogui/eq_save"));
    m_delete->setPicName(QStringLiteral(":/dialogui/eq_delete"));
    m_reset->setPicName(QStringLiteral(":/dialogui/eq_reset"));
    for (PushButton *button : {m_save, m_delete, m_reset}) {
        right->addWidget(button);
        right->addSpacing(6);
    }
    right->addSpacing(18);

    m_scale = picture(QStringLiteral(":/dialogui/eq_bg3"));
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(0);
    bottomRow->addSpacing(10);
    bottomRow->addWidget(preampPanel, 0, Qt::AlignTop);
    bottomRow->addSpacing(8);
    bottomRow->addLayout(bandColumn);
    bottomRow->addWidget(m_scale, 0, Qt::AlignTop);
    bottomRow->addSpacing(20);
    bottomRow->addLayout(right);
    bottomRow->addStretch();

    auto *center = new QVBoxLayout;
    center->setContentsMargins(10, 10, 10, 10);
    center->setSpacing(2);
    center->addLayout(topRow);
    center->addWidget(m_view);
    center->addWidget(line);
    center->addLayout(bottomRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(0);
    layout->addSpacing(5);
    layout->addLayout(titleRow);
    layout->addLayout(center);
    layout->addStretch();

    // The picture buttons take the focus by Tab. The presets keep the first
    // focus as the dialog opens (a Space then does not turn the sound on or
    // off); the chain runs down the sliders to save, delete and reset, and
    // the switch closes it (Shift+Tab from the presets reaches it).
    for (PushButton *button : {m_switch, m_save, m_delete, m_reset})
        button->setFocusPolicy(Qt::TabFocus);
    QList<QWidget *> order{m_view, m_preamp};
    for (QSlider *band : qAsConst(m_bands))
        order << band;
    order << m_balance << m_surround << m_save << m_delete << m_reset << m_switch;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // The chain is a ring: the switch before the presets there would still
    // be the first widget after the dialog, so the presets are named.
    m_view->setFocus(Qt::OtherFocusReason);

    // The presets, and the one the setting names.
    const QString eqName = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->eq_name : QString();
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (store) {
        const std::unique_ptr<QList<Entity_EQ *>> presets(store->getEQList());
        if (presets)
            m_presets = *presets;
    }
    int matched = -1;
    for (int row = 0; row < m_presets.size(); ++row) {
        const Entity_EQ *preset = m_presets.at(row);
        auto *item = new QListWidgetItem(preset->name);
        item->setSizeHint(QSize(46, 67));
        item->setToolTip(toolTipText(preset->name));
        m_view->addItem(item);
        const bool current = !eqName.isEmpty() && preset->name == eqName && matched < 0;
        setItemIcon(item, preset->icon, current);
        if (current) {
            matched = row;
            m_row = row;
            m_item = item;
            m_iconName = preset->icon;
            m_isSystem = preset->is_system_eq;
        }
    }

    // A view that never had a current row makes its first item current
    // when it gets the keyboard focus, which the opening gives it: that
    // would choose "默认" for the member. Settling "no current row" here
    // leaves the choice to the member's click.
    m_view->setCurrentIndex(QModelIndex());

    connect(m_view, &QListWidget::currentRowChanged, this, &EQ_Dialog::selectedEQ);
    // A click on the view's current row changes no row: after the switch was
    // turned off, or a preset was created from this row, that click would be
    // lost although the member chose the row's preset again.
    connect(m_view, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && (index.row() != m_row || !isSwitchedOn()))
            selectedEQ(index.row());
    });
    connect(m_switch, &PushButton::clicked, this, &EQ_Dialog::EQ_Switch_Click);
    connect(m_save, &PushButton::clicked, this, &EQ_Dialog::bntEQSave_Click);
    connect(m_delete, &PushButton::clicked, this, &EQ_Dialog::bntEQDelete_Click);
    connect(m_reset, &PushButton::clicked, this, &EQ_Dialog::bntEQReset_Click);
    connect(m_preamp, &QSlider::valueChanged, this, &EQ_Dialog::writeEq);
    for (QSlider *slider : qAsConst(m_bands))
        connect(slider, &QSlider::valueChanged, this, &EQ_Dialog::writeEq);

    if (!eqName.isEmpty()) {
        setSwitch(true);
        if (matched >= 0)
            selectedEQ(matched);
    } else {
        setSwitch(false);
    }
}

EQ_Dialog::~EQ_Dialog()
{
    qDeleteAll(m_presets);
}

bool EQ_Dialog::isSwitchedOn() const
{
    return m_switch->property(kSwitchProperty).toString() == QLatin1String("open");
}

QString EQ_Dialog::iconNameOf(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void EQ_Dialog::setSwitch(bool on)
{
    m_switch->setProperty(kSwitchProperty, on ? QStringLiteral("open") : QStringLiteral("close"));
    m_switch->setPicName(on ? QStringLiteral(":/dialogui/eq_switch_open") : QStringLiteral(":/dialogui/eq_switch_close"));
    m_switch->update();
}

void EQ_Dialog::storeEqName(const QString &name)
{
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->eq_name = name;
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("eq_name"), name);
}

void EQ_Dialog::setItemIcon(QListWidgetItem *item, const QString &iconName, bool selected)
{
    const QString name = QStringLiteral(":/dialogui/%0").arg(iconName) + (selected ? QStringLiteral("_selected") : QString());
    item->setIcon(QIcon(name));
    item->setData(Qt::UserRole, name);
}

void EQ_Dialog::fillRecord(Entity_EQ *record) const
{
    record->volumn = m_preamp->value();
    for (int i = 0; i < 10; ++i)
        setBand(record, i, m_bands.at(i)->value());
    record->bass = m_balance->value();
    record->surround = m_surround->value();
}

void EQ_Dialog::selectedEQ(int idx)
{
    if (m_item && !m_iconName.isEmpty())
        setItemIcon(m_item, m_iconName, false);
    m_iconName.clear();
    m_isSystem = 1;
    m_row = -1;

    m_loading = true;
    if (idx >= 0 && idx < m_presets.size() && idx < m_view->count()) {
        const Entity_EQ *preset = m_presets.at(idx);
        m_preamp->setValue(preset->volumn);
        for (int i = 0; i < 10; ++i)
            m_bands.at(i)->setValue(band(preset, i));
        m_balance->setValue(preset->bass);
        m_surround->setValue(preset->surround);
        m_item = m_view->item(idx);
        m_iconName = preset->icon;
        m_isSystem = preset->is_system_eq;
        m_row = idx;
        storeEqName(preset->name);
        setItemIcon(m_item, m_iconName, true);
        m_item->setSelected(true);
    }
    setSwitch(true);
    if (m_item)
        storeEqName(m_item->text());
    m_loading = false;
    update();
    writeEq();
}

void EQ_Dialog::EQ_Switch_Click()
{
    if (m_switch->property(kSwitchProperty).toString() != QLatin1String("close")) {
        setSwitch(false);
        storeEqName(QString());
    } else {
        setSwitch(true);
        if (m_item)
            storeEqName(m_item->text());
    }
    writeEq();
}

void EQ_Dialog::writeEq()
{
    if (m_loading)
        return;
    EqSettings settings(10);
    settings.setPreamp(m_preamp->value());
    for (int i = 0; i < 10; ++i)
        settings.setGain(i, m_bands.at(i)->value());
    settings.setEnabled(isSwitchedOn());
    if (SoundCore *core = SoundCore::instance())
        core->setEqSettings(settings);
}

void EQ_Dialog::bntEQSave_Click()
{
    if (m_isSystem == 0 && m_item && m_row >= 0 && m_row < m_presets.size()) {
        Entity_EQ changed = *m_presets.at(m_row);
        changed.name = m_item->text();
        fillRecord(&changed);
        DatabaseManager *store = GlobalVariables::g_databaseManager;
        if (!store || !store->updateEQ(&changed)) {
            toast(QStringLiteral("保存失败."));
            return;
        }
        *m_presets[m_row] = changed;
        toast(QStringLiteral("数据已保存."));
        return;
    }

    // The prompt shown before closes and stays, answerless, until this
    // dialog goes.
    if (m_prompt) {
        m_prompt->disconnect(this);
        m_prompt->close();
    }
    m_prompt = new AddfolderDialog(this);
    connect(m_prompt.data(), &AddfolderDialog::bntOKclicked, this, &EQ_Dialog::addFolder);
    centreOnDesktop(m_prompt);
    m_prompt->open();
}

void EQ_Dialog::addFolder(QString folderID, QString folderName, QString actionType)
{
    Q_UNUSED(folderID)
    Q_UNUSED(actionType)
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (folderName.isEmpty()) {
        toast(QStringLiteral("请输入定义均衡器的名称."));
        return;
    }
    if (store && store->checkEQExist(folderName)) {
        toast(QStringLiteral("输入均衡器名称已经存在，请输入其他名称."));
        return;
    }
    auto record = std::make_unique<Entity_EQ>();
    record->name = folderName;
    fillRecord(record.get());
    record->icon = QStringLiteral("default");
    record->is_system_eq = 0;
    if (!store || store->insertEQ(record.get()) <= 0) {
        toast(QStringLiteral("保存失败."));
        return;
    }
    m_presets.append(record.release());

    if (m_prompt) {
        m_prompt->disconnect(this);
        m_prompt->close();
    }
    if (m_item && !m_iconName.isEmpty())
        setItemIcon(m_item, m_iconName, false);
    m_iconName.clear();
    m_isSystem = 0;

    auto *item = new QListWidgetItem(folderName);
    item->setSizeHint(QSize(46, 67));
    item->setToolTip(toolTipText(folderName));
    setItemIcon(item, QStringLiteral("default"), true);
    {
        // Appending must not move the view's current row. The mark moves to
        // the new preset, now the one in force: left on the row it was made
        // from, it names a preset no longer applied.
        const QSignalBlocker blocker(m_view);
        m_view->addItem(item);
        m_view->clearSelection();
        item->setSelected(true);
    }
    m_item = item;
    m_row = m_view->count() - 1;
    m_iconName = QStringLiteral("default");
    m_isSystem = 0;
    storeEqName(folderName);
}

void EQ_Dialog::bntEQReset_Click()
{
    if (m_row != -1)
        selectedEQ(m_row);
}

void EQ_Dialog::bntEQDelete_Click()
{
    if (m_isSystem == 1) {
        toast(QStringLiteral("系统均衡器设置不能删除."));
        return;
    }
    if (m_row == -1)
        return;
    const int oldRow = m_row;
    if (m_item) {
        DatabaseManager *store = GlobalVariables::g_databaseManager;
        if (!store || !store->deleteEQ(m_item->text())) {
            toast(QStringLiteral("保存失败."));
            return;
        }
        if (!m_iconName.isEmpty())
            setItemIcon(m_item, m_iconName, false);
    }
    m_iconName.clear();
    m_isSystem = 0;
    m_row = -1;
    storeEqName(QString());
    m_item = nullptr;

    if (oldRow < m_presets.size())
        delete m_presets.takeAt(oldRow);
    const bool wasCurrent = m_view->currentRow() == oldRow;
    {
        // The view's own reaction to a removed row is not a choice of the
        // member; only the explicit move below selects a preset.
        const QSignalBlocker blocker(m_view);
        if (wasCurrent)
            m_view->setCurrentRow(-1);
        delete m_view->takeItem(oldRow);
    }
    if (wasCurrent && oldRow - 1 >= 0)
        m_view->setCurrentRow(oldRow - 1);
}

AddfolderDialog *EQ_Dialog::namePrompt() const
{
    return m_prompt;
}
