#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;
class ImageView;
class PlayListItem;

// The small card a track list shows beside the pointer when it rests on a
// row: the uploader's picture, the title, the play time and the file size,
// and for a file of this computer its folder, which tells apart the rows of
// files of one name (the list shows only the name).
// Pressing the uploader's picture hides the card and reports the uploader.
// The card is a frameless window of its own. It comes up without taking
// activation, so the window the member types in keeps the keyboard; it hides
// itself on a press anywhere else in the program, on Escape, when another
// window (or another program) takes the keyboard, and when it loses
// activation. Texts
// come from the service and are shown as plain text.
// GUI thread only.
class Popup_MusicDetail_Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Popup_MusicDetail_Widget(QWidget *parent = nullptr);
    ~Popup_MusicDetail_Widget() override;

    // Fills the card for item and shows it from the event loop near pos (a
    // global point, the mouse position); a null item hides it.
    void prepare(PlayListItem *item, QPoint pos);
    // Hides the card and forgets its track.
    void deactivate();
    // The play address of the track the card was last prepared for; the list
    // compares it with the row under the mouse.
    QString url() const { return m_url; }

    ImageView *userImage() const { return m_userImage; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    // Hidden for the service's tracks.
    QLabel *folderLabel() const { return m_folderLabel; }

signals:
    void signal_ClickAuthor(QString homeID, QString uploadName);

private slots:
    void loadCover();
    void bntUserImage_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_showTimer;
    QString m_url;
    ImageView *m_userImage;
    QLabel *m_titleLabel;
    QLabel *m_timeLabel;
    QLabel *m_sizeLabel;
    QLabel *m_folderCaption;
    QLabel *m_folderLabel;
    QString m_homeId;
    QString m_uploadName;
};
