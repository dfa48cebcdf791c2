#pragma once

#include <QPixmap>
#include <QString>

#include "widgets/dropshadowdialog.h"

class PushButton;
class QLabel;
class QPushButton;

// The modal notice with an icon, a message and up to three buttons that the
// player bar and the purchase dialogs raise. Two filling forms:
//  - the top-up form, setInfo(..., bool hideSecond): "充DJ币升VIP会员",
//    the orange "体验高音质" (hidden when hideSecond; the third button then
//    reads "确认" and the first keeps whatever text it had) and "取消";
//  - the mode form, setInfo(..., int mode): mode 1 is the re-download
//    question "确定重新下载", "跳过", "取消"; other modes change no button.
// Every button closes the dialog (exec() returns Rejected); then the first
// emits OK() in mode 1, chongDJBi() otherwise, the second SKIP() in mode 1,
// highSongTest() otherwise. The third and the close button emit nothing.
// Callers may hide or relabel the buttons after filling.
//
// The re-download question is reached by pressing Enter in a purchase
// dialog, and a held Enter goes on repeating into it: in mode 1 "取消" is
// the default button and has the focus first, and a repeated Enter or
// Return presses no button. A fresh Enter still presses the button the
// member has moved to.
//
// GUI thread only.
class Alert_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit Alert_Dialog(QWidget *parent = nullptr);
    ~Alert_Dialog() override;

    void setInfo(QString title, QString text, QPixmap icon, bool hideSecond);
    void setInfo(QString title, QString text, QPixmap icon, int mode);

    QString titleText() const;
    QString messageText() const;
    int mode() const { return m_mode; }
    QPushButton *firstButton() const { return m_firstButton; }
    QPushButton *secondButton() const { return m_secondButton; }
    // The third button.
    QPushButton *cancelButton() const { return m_thirdButton; }
    PushButton *closeButton() const { return m_closeButton; }

signals:
    void chongDJBi();
    void highSongTest();
    void OK();
    void SKIP();

private slots:
    void ok_2Operate();
    void okOperate();
    void cancelOperate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QString &title, const QString &text, const QPixmap &icon);
    void fitText();
    void translateLanguage();
    // A repeat of a held Enter or Return while the re-download question
    // is shown.
    bool isHeldEnterOnQuestion(const QEvent *event) const;

    QLabel *m_logoLabel;
    QLabel *m_titleLabel;
    PushButton *m_closeButton;
    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QPushButton *m_firstButton;
    QPushButton *m_secondButton;
    QPushButton *m_thirdButton;
    QString m_confirmText;
    QString m_cancelText;
    int m_mode = 0;
};
