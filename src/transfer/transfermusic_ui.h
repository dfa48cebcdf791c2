#pragma once

class QCheckBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class MusicConnectTransferTableWidget;
class MusicConnectTransferingTableWidget;
class PushButton;

// The transfer dialog's form: fixed geometry on an 852 x 500 dialog, local
// tracks on the left, the phone queue on the right, the phone's storage
// above it. setupUi() builds every widget as a child of the dialog (or of
// backgroundMask) and joins bntClose2 to on_bntClose2_clicked() by name.
class Ui_TransferMusic_UI
{
public:
    QLabel *background = nullptr;
    QWidget *backgroundMask = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_8 = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *label_9 = nullptr;
    QCheckBox *allSelectedcheckBox = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *label_10 = nullptr;
    MusicConnectTransferTableWidget *lstLocalMusic = nullptr;
    QLabel *lblMobileModel = nullptr;
    QLabel *lblUsage = nullptr;
    QLabel *lblAva = nullptr;
    QLabel *line = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *bntSend = nullptr;
    QLabel *label_16 = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QLabel *label_17 = nullptr;
    MusicConnectTransferingTableWidget *lstTransferMusic = nullptr;
    QLabel *lblIcon = nullptr;
    PushButton *bntClose2 = nullptr;
    QLabel *label_12 = nullptr;

    void setupUi(QDialog *dialog);
};
