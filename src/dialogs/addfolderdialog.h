#pragma once

#include <QString>

#include "dialogs/skinneddialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The list-name prompt "添加列表": the name of a new list (local list,
// cloud folder, equaliser preset) or the new name of one. "确定" checks the
// name as typed (never trimmed) and hands it on by bntOKclicked(id, name,
// action), action "update" once setFolderInfo() gave a non-empty name,
// else "add"; then the prompt closes. It stores nothing itself.
//
// The checks depend on the page the window shows, not on the opener: on
// the cloud favourites page only "默认歌单" is refused; elsewhere, in add
// mode only, the name of an existing local list.
//
// GUI thread only.
class AddfolderDialog : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit AddfolderDialog(QWidget *parent = nullptr);
    ~AddfolderDialog() override;

    // A non-empty name switches to rename mode and is put into the edit.
    void setFolderInfo(QString id, QString name);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *quitButton() const { return m_quitButton; }
    bool isRenaming() const { return !m_currentName.isEmpty(); }

signals:
    void bntOKclicked(QString id, QString name, QString action);

private slots:
    void addFolder();

private:
    QString m_folderId;
    QString m_currentName;
    QLineEdit *m_nameEdit;
    QPushButton *m_okButton;
    QPushButton *m_quitButton;
};
