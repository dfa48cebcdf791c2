#include "dialogs/addfolderdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"

namespace {
void toast(const QString &text)
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->showMetaData(text);
}
} // namespace

AddfolderDialog::AddfolderDialog(QWidget *parent)
    : DropShadowDialog(parent)
    , m_nameEdit(new QLineEdit)
    , m_okButton(new QPushButton(QStringLiteral("确定")))
    , m_quitButton(new QPushButton(QStringLiteral("退出")))
    , m_closeButton(new PushButton)
{
    setWindowTitle(QStringLiteral("添加列表"));
    resize(340, 180);

    auto *title = new QLabel(QStringLiteral("添加列表"));
    title->setStyleSheet(QStringLiteral("color:#ffffff;font-weight:bold;"));
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(12, 6, 6, 0);
    titleRow->addWidget(title);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto *label = new QLabel(QStringLiteral("列表名称："));
    label->setStyleSheet(QStringLiteral("color:#33363d;"));
    m_nameEdit->setFixedHeight(26);
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(24, 0, 24, 0);
    nameRow->addWidget(label);
    nameRow->addWidget(m_nameEdit, 1);

    m_okButton->setObjectName(QStringLiteral("loginGreenButton2"));
    m_okButton->setFixedSize(80, 28);
    m_quitButton->setFixedSize(80, 28);
    connect(m_okButton, &QPushButton::clicked, this, &AddfolderDialog::okClicked);
    connect(m_quitButton, &QPushButton::clicked, this, &QWidget::hide);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_quitButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 16);
    layout->addLayout(titleRow);
    layout->addSpacing(18);
    layout->addLayout(nameRow);
    layout->addStretch();
    layout->addLayout(buttons);
}

AddfolderDialog::~AddfolderDialog() = default;

void AddfolderDialog::setFolderInfo(QString id, QString name)
{
    m_renaming = true;
    m_id = id;
    m_oldName = name;
    m_nameEdit->setText(name);
}

void AddfolderDialog::okClicked()
{
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty()) {
        toast(QStringLiteral("请输入名称。"));
        return;
    }
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect) {
        if (name == QStringLiteral("默认歌单")) {
            toast(QStringLiteral("请输入名称不能为默认歌单。"));
            return;
        }
    } else if (!m_renaming && GlobalVariables::g_databaseManager
               && GlobalVariables::g_databaseManager->findFolder(name) > 0) {
        toast(QStringLiteral("输入的名称已经存在，请重新输入。"));
        return;
    }
    emit bntOKclicked(m_id, name, m_renaming ? QStringLiteral("update") : QStringLiteral("add"));
    accept();
}

void AddfolderDialog::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(10, 10, width() - 20, 34), QColor(0x16, 0x4a, 0x7a));
}
