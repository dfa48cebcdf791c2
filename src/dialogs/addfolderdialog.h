#pragma once

#include "widgets/dropshadowdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class PushButton;

// STAND-IN until the settings dialogs arrive: the list-name prompt
// "添加列表" with "列表名称：", a name field, "确定" and "退出". "确定"
// checks the name (empty; a new local list whose name exists; "默认歌单"
// on the cloud-favourites page), then emits bntOKclicked(id, name, mode)
// with mode "update" after setFolderInfo(), else "add", and closes.
class AddfolderDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit AddfolderDialog(QWidget *parent = nullptr);
    ~AddfolderDialog() override;

    // Rename mode: keeps the id and the old name and shows the name.
    void setFolderInfo(QString id, QString name);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *quitButton() const { return m_quitButton; }
    bool isRenaming() const { return m_renaming; }

signals:
    void bntOKclicked(QString id, QString name, QString mode);

private slots:
    void okClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_nameEdit;
    QPushButton *m_okButton;
    QPushButton *m_quitButton;
    PushButton *m_closeButton;
    QString m_id;
    QString m_oldName;
    bool m_renaming = false;
};
