/*
 * Builds the transfer dialog's widgets by hand at fixed pixel positions, with small helpers for
 * labels, pictures, bold fonts and flat buttons. setupUi() first lays down the background and the
 * white panel, then fills the panel from the left half to the right, and last adds the title strip
 * on the dialog itself. Widgets made later lie above their earlier siblings, so the order of
 * creation is also the order of stacking. The object names must be set before the final connection
 * by name, which finds widgets through them.
 */
#include "transfer/transfermusic_ui.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include "transfer/musicconnecttransferingtablewidget.h"
#include "transfer/musicconnecttransfertablewidget.h"
#include "widgets/pushbutton.h"

namespace {
// An empty style sets no style sheet on the label, so it keeps what it inherits. The parent owns
// the label.
QLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &style = QString(),
              const QString &text = QString())
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    // Captions only; the texts the dialog fills in are titles and figures.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QLabel *picture(QWidget *parent, const char *name, const QRect &geometry, const QString &path)
{
    QLabel *l = makeLabel(parent, name, geometry);
    l->setPixmap(QPixmap(path));
    return l;
}

// A pointSize of 0 keeps the widget's present size and changes only the weight, as for lblUsage
// and lblAva.
void boldFont(QWidget *widget, int pointSize)
{
    QFont font = widget->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(true);
    widget->setFont(font);
}

// Flat and without a filled background, the button's look comes from style alone; the column
// captions use this to pass for plain text.
QPushButton *flatButton(QWidget *parent, const char *name, const QRect &geometry, const QString &style, const QString &text)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFlat(true);
    b->setAutoFillBackground(false);
    b->setStyleSheet(style);
    b->setText(text);
    return b;
}
} // namespace

void Ui_TransferMusic_UI::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("TransferMusic_UI"));
    dialog->resize(852, 500);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    dialog->setAutoFillBackground(false);
    dialog->setStyleSheet(QString());

    background = makeLabel(dialog, "background", QRect(0, 0, 851, 499));
    // The panel starts at y = 34, which leaves the top strip of background in view for the title,
    // icon and close button. Children of the panel count from its corner: y = 110 inside it is y =
    // 144 in the dialog.
    backgroundMask = new QWidget(dialog);
    backgroundMask->setObjectName(QStringLiteral("backgroundMask"));
    backgroundMask->setGeometry(2, 34, 849, 465);
    backgroundMask->setStyleSheet(QStringLiteral("background-color:rgb(255, 255, 255)"));

    QWidget *m = backgroundMask;
    const QString grey = QStringLiteral("color:rgb(150, 150, 150)");
    const QString bar = QStringLiteral("background-color:rgb(235, 235, 235)");
    const QString caption = QStringLiteral("background-color:transparent;color:rgb(120, 120, 120);");
    label = picture(m, "label", QRect(12, 14, 99, 84), QStringLiteral(":/main/transfer_pc"));
    label_2 = makeLabel(m, "label_2", QRect(126, 18, 95, 23), QString(), QStringLiteral("本地音乐"));
    boldFont(label_2, 12);
    label_3 = makeLabel(m, "label_3", QRect(128, 51, 251, 17), grey, QStringLiteral("将您电脑中下载完成的音乐文件发送到手机端"));
    label_4 = makeLabel(m, "label_4", QRect(128, 69, 259, 19), grey, QStringLiteral("如果本地音乐不在列表中，请先添加到我的音乐"));
    label_5 = picture(m, "label_5", QRect(428, 12, 51, 84), QStringLiteral(":/main/transfer_mobile2"));
    label_7 = makeLabel(m, "label_7", QRect(494, 72, 39, 16), grey, QStringLiteral("已用："));
    label_8 = makeLabel(m, "label_8", QRect(626, 70, 39, 16), grey, QStringLiteral("剩余："));
    progressBar = new QProgressBar(m);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(492, 44, 341, 16);
    progressBar->setTextVisible(false);
    // The grey bar must come before the check box and captions that stand on it; made after them,
    // it would cover them. The same holds for label_14 and label_16 below.
    label_9 = makeLabel(m, "label_9", QRect(0, 110, 383, 27), bar);
    allSelectedcheckBox = new QCheckBox(m);
    allSelectedcheckBox->setObjectName(QStringLiteral("allSelectedcheckBox"));
    allSelectedcheckBox->setGeometry(6, 116, 21, 16);
    allSelectedcheckBox->setStyleSheet(QStringLiteral("background-color:transparent"));
    pushButton = flatButton(m, "pushButton", QRect(26, 112, 75, 23),
                            QStringLiteral("color:rgb(150, 150, 150);background-color:transparent;border:none;"),
                            QStringLiteral("歌曲名"));
    label_10 = makeLabel(m, "label_10", QRect(256, 118, 54, 12), caption, QStringLiteral("大小"));
    lstLocalMusic = new MusicConnectTransferTableWidget(m);
    lstLocalMusic->setObjectName(QStringLiteral("lstLocalMusic"));
    // The list ends at 136 + 295 = 431, just above the bar at 432 that holds the summary and the
    // send button. The right-hand list has no such bar and runs to 136 + 329 = 465, the panel's
    // full height.
    lstLocalMusic->setGeometry(0, 136, 383, 295);
    lblMobileModel = makeLabel(m, "lblMobileModel", QRect(490, 12, 95, 23));
    boldFont(lblMobileModel, 12);
    lblUsage = makeLabel(m, "lblUsage", QRect(528, 72, 89, 16));
    boldFont(lblUsage, 0);
    lblAva = makeLabel(m, "lblAva", QRect(660, 70, 129, 16));
    boldFont(lblAva, 0);
    // One pixel wide at x = 383, between the left list, which covers 0 to 382, and the right one,
    // which starts at 384.
    line = makeLabel(m, "line", QRect(383, 0, 1, 469), QStringLiteral("background-color:rgb(150, 150, 150)"));
    QFont thin = line->font();
    thin.setPointSize(1);
    thin.setBold(true);
    line->setFont(thin);
    label_14 = makeLabel(m, "label_14", QRect(0, 432, 383, 33), bar);
    lblSummary = makeLabel(m, "lblSummary", QRect(8, 440, 211, 19), caption);
    bntSend = flatButton(m, "bntSend", QRect(302, 434, 75, 29),
                         QStringLiteral("QPushButton:hover{background-color:rgb(84,180,244);}\n"
                                        "QPushButton:pressed{background-color:rgb(25,155,243);}\n"
                                        "QPushButton{background-color:rgb(25,155,243);color:white;border-radius:3px;}\n"
                                        "QPushButton:focus{border:2px solid #0b3c6e;}"),
                         QStringLiteral("传 歌"));
    label_16 = makeLabel(m, "label_16", QRect(384, 110, 467, 27), bar);
    // Column captions, not buttons: no face or frame from the program's
    // style sheet.
    pushButton_3 = flatButton(m, "pushButton_3", QRect(416, 112, 75, 23),
                              grey + QStringLiteral(";background-color:transparent;border:none;"), QStringLiteral("歌曲名"));
    label_17 = makeLabel(m, "label_17", QRect(622, 116, 54, 16), caption, QStringLiteral("大小"));
    lstTransferMusic = new MusicConnectTransferingTableWidget(m);
    lstTransferMusic->setObjectName(QStringLiteral("lstTransferMusic"));
    lstTransferMusic->setGeometry(384, 136, 465, 329);

    // From here the parent is the dialog, not the panel: these widgets lie in the strip above y =
    // 34 and use the dialog's own coordinates.
    lblIcon = picture(dialog, "lblIcon", QRect(2, 0, 33, 27), QStringLiteral(":/mini/mini_logo"));
    bntClose2 = new PushButton(dialog);
    bntClose2->setObjectName(QStringLiteral("bntClose2"));
    bntClose2->setGeometry(824, 4, 25, 25);
    bntClose2->setFlat(true);
    label_12 = makeLabel(dialog, "label_12", QRect(34, 8, 89, 16), QStringLiteral("color:rgb(255, 255, 255)"),
                       QStringLiteral("传歌到手机"));

    // The lists join the Tab chain between the controls around them; Tab
    // leaves a list instead of walking its cells.
    for (QTableWidget *list : {static_cast<QTableWidget *>(lstLocalMusic), static_cast<QTableWidget *>(lstTransferMusic)}) {
        list->setFocusPolicy(Qt::TabFocus);
        list->setTabKeyNavigation(false);
    }

    // Has to stay last: it looks only at children that exist by now and matches their object names
    // against slots named on_<name>_<signal>. Renaming bntClose2 or its slot breaks the link
    // without a compile error.
    QMetaObject::connectSlotsByName(dialog);
}
