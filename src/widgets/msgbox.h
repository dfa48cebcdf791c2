#pragma once

#include <QPixmap>

#include "widgets/dropshadowdialog.h"

class QLabel;
class QPushButton;
class PushButton;

// The program's one confirmation dialog: a title band, an icon, a wrapped
// message and two buttons. Users fill it with setInfo(), may relabel the
// buttons with setText() for one use, and run it with exec(): Accepted for
// the ok button, Rejected for cancel, the close button or Escape. Titles and
// messages are plain text. Start-up makes the one instance
// (GlobalVariables::msg_box). GUI thread only.
class MsgBox : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit MsgBox(QWidget *parent = nullptr);
    ~MsgBox() override;

    // hideOk: only the cancel button stays, labelled with the ok text, and
    // it rejects.
    void setInfo(const QString &title, const QString &text, const QPixmap &icon, bool hideOk);
    // Relabels the two buttons until the next setInfo().
    void setText(const QString &okText, const QString &cancelText);

    QString titleText() const;
    QString messageText() const;
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    PushButton *closeButton() const { return m_closeButton; }
    QLabel *messageLabel() const { return m_messageLabel; }

signals:
    void okMessageHidden(bool hidden);
    void msgChecked(bool checked, bool ok);

private slots:
    void okOperate();
    void cancelOperate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void translateLanguage();

    QLabel *m_titleLabel;
    QLabel *m_titleIconLabel;
    PushButton *m_closeButton;
    QLabel *m_askLabel;
    QLabel *m_messageLabel;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QString m_okText;
    QString m_cancelText;
};
