/*
 * Shows a one-field prompt and, on the OK button, checks the typed name and emits it with the
 * folder id and an action. The name stored by setFolderInfo(), not the text in the edit, tells a
 * rename from an add. A refused name brings a toast and leaves the prompt open; the quit button
 * just hides it and emits nothing.
 */
#include "dialogs/addfolderdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"

namespace {

using GlobalVariables::toast;
} // namespace

AddfolderDialog::AddfolderDialog(QWidget *parent)
    : SkinnedDialog(35, parent)
    , m_nameEdit(new QLineEdit)
    , m_okButton(new QPushButton(QStringLiteral("确定")))
    , m_quitButton(new QPushButton(QStringLiteral("退出")))
{
    setObjectName(QStringLiteral("AddfolderDialog"));
    setFixedSize(370, 275);
    setStyleSheet(QStringLiteral("font-size:12px;"));

    QHBoxLayout *titleRow = makeTitleRow(QStringLiteral("添加列表"), 30);

    auto *caption = new QLabel(QStringLiteral("列表名称："));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(20, 0, 20, 0);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);

    for (QPushButton *button : {m_okButton, m_quitButton}) {
        button->setFixedSize(82, 25);
        // Both buttons carry the same object name, so a look-up by name cannot tell them apart;
        // okButton() and quitButton() can.
        button->setObjectName(QStringLiteral("loginGreenButton"));
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(20, 0, 10, 5);
    buttons->addWidget(m_okButton);
    buttons->addSpacing(5);
    buttons->addWidget(m_quitButton);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(titleRow);
    layout->addStretch();
    layout->addLayout(grid);
    layout->addSpacing(30);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_okButton, &QPushButton::clicked, this, &AddfolderDialog::addFolder);
    connect(m_quitButton, &QPushButton::clicked, this, &QWidget::hide);
}

AddfolderDialog::~AddfolderDialog() = default;

void AddfolderDialog::setFolderInfo(QString id, QString name)
{
    // The id is kept even when the name is empty, and is then emitted with "add". Nothing in this
    // class resets these fields after a rename, so reusing the prompt for an add takes another
    // call with an empty name.
    m_folderId = id;
    m_currentName = name;
    m_nameEdit->setText(name);
}

void AddfolderDialog::addFolder()
{
    const QString name = m_nameEdit->text();
    if (name.isEmpty()) {
        toast(QStringLiteral("请输入名称。"));
        return;
    }
    // On this page the local lists are not consulted, so the name of one is accepted. Elsewhere a
    // rename skips the look-up, which lets an unchanged name through, and without a store no name
    // counts as taken.
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect) {
        if (name == QStringLiteral("默认歌单")) {
            toast(QStringLiteral("请输入名称不能为默认歌单。"));
            return;
        }
    } else if (m_currentName.isEmpty() && GlobalVariables::g_databaseManager
               && GlobalVariables::g_databaseManager->findFolder(name) > 0) {
        toast(QStringLiteral("输入的名称已经存在，请重新输入。"));
        return;
    }
    // The receiver may run a nested loop or drop this prompt meanwhile.
    const QPointer<AddfolderDialog> self(this);
    // After setFolderInfo("7", "Rock"), typing "Jazz" emits "7", "Jazz", "update"; without that
    // call the id is empty and the action is "add".
    emit bntOKclicked(m_folderId, name, m_currentName.isEmpty() ? QStringLiteral("add") : QStringLiteral("update"));
    if (self)
        close();
}
