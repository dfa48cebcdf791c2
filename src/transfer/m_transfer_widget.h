#pragma once

#include <QPointer>
#include <QWidget>

#include "transfer/transfermusicdialog.h"

class ImageView;
class MusicFileSenderServer;
class QLabel;
class QProgressBar;

// The phone-transfer page of the left column. While no phone is paired it
// shows the QR block: the QR picture of this computer's address for the
// phone app to scan, a refresh, a help link and links to the app's pages.
// While a phone is paired it shows the connected block: the phone's model
// and storage, "开始传歌" (opens the transfer dialog) and "断开". It follows
// the pairing through the phone link's signals. GUI thread only.
class M_Transfer_Widget : public QWidget
{
    Q_OBJECT
public:
    explicit M_Transfer_Widget(QWidget *parent = nullptr);
    ~M_Transfer_Widget() override;

    QWidget *qrBlock() const { return m_qrBlock; }
    QWidget *connectedBlock() const { return m_connectedBlock; }
    ImageView *qrView() const { return m_qrView; }
    // Stands in the QR picture's place while the computer has no address
    // a phone could reach, or the phone link could not take its port.
    QLabel *noAddressNotice() const { return m_noAddress; }
    QLabel *phoneLabel() const { return m_phoneLabel; }
    QLabel *usedLabel() const { return m_usedLabel; }
    QLabel *freeLabel() const { return m_freeLabel; }
    QProgressBar *storageBar() const { return m_storageBar; }
    TransferMusicDialog *transferDialog() const { return m_transferDialog; }

    // Writes the QR picture of GlobalVariables::ip_address into a
    // size x size picture at path (QrPicture); false, and nothing written,
    // for size 0 or an empty path.
    bool saveImage(QString path, int size);

signals:
    // The app page of a phone ("Android" or "iPhone") for the web view.
    void appPageWanted(QString key);

public slots:
    void startButton_Click();
    void disConnectButton_Click();

private slots:
    void slot_connect_to_mobile();
    void refersh_button_Click();
    void help_button_Click();
    void slot_disconnect_to_mobile();
    void android_button_Click();
    void iphone_button_Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fillBlock();
    void fillConnectedBlock();
    void showPaired(bool paired);
    void showAddress();

    MusicFileSenderServer *m_senderServer = nullptr;
    QLabel *m_phoneLabel = nullptr;
    QLabel *m_usedLabel = nullptr;
    QLabel *m_freeLabel = nullptr;
    QProgressBar *m_storageBar = nullptr;
    QPointer<TransferMusicDialog> m_transferDialog;
    QWidget *m_qrBlock = nullptr;
    QWidget *m_connectedBlock = nullptr;
    ImageView *m_qrView = nullptr;
    QLabel *m_noAddress = nullptr;
};
