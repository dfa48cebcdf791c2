#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the drop-down list of an editable combo box: a text with a
// delete button beside it, and a second, hidden text. A click on the row
// (left press and release inside it) hands both texts to the owner through
// showAccount(); the delete button asks the owner to forget the row through
// removeAccount(). The row decides nothing itself. The sign-in dialog uses
// it for remembered accounts, the download dialogs for download folders.
//
// GUI thread only.
class AccountItem : public QWidget
{
    Q_OBJECT
public:
    explicit AccountItem(QWidget *parent = nullptr);
    ~AccountItem() override;

    void setAccountNumber(QString account, QString password);
    QString getAccountNumber() const;
    // The second, hidden text given to setAccountNumber().
    QString hiddenText() const;

    QLabel *textLabel() const { return m_label; }
    QPushButton *deleteButton() const { return m_deleteButton; }

signals:
    void showAccount(QString account, QString password);
    void removeAccount(QString account);

private slots:
    void removeAccount();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_label;
    QPushButton *m_deleteButton;
    bool m_pressed = false;
};
