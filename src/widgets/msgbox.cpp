/*
 * Lays out the confirmation dialog, fills it for each question and turns its buttons into the
 * dialog's result. The constructor creates the widgets once, and setInfo() refills them before a
 * run. The standard labels are kept in m_okText and m_cancelText, so setInfo() replaces whatever
 * setText() left on the visible buttons; a caller with its own labels therefore calls setText()
 * after setInfo(). The ok button accepts, the cancel and close buttons reject.
 */
#include "widgets/msgbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "utility/util.h"
#include "widgets/pushbutton.h"
#include "widgets/wrappinglabel.h"

MsgBox::MsgBox(QWidget *parent)
    : DropShadowDialog(parent)
    , m_titleLabel(new QLabel)
    , m_titleIconLabel(new QLabel)
    , m_closeButton(new PushButton)
    , m_askLabel(new QLabel)
    , m_messageLabel(new WrappingLabel)
    , m_okButton(new QPushButton)
    , m_cancelButton(new QPushButton)
{
    setObjectName(QStringLiteral("MsgBox"));
    resize(280, 160);

    // Titles and messages may quote names the member or the service chose.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setObjectName(QStringLiteral("MsgBoxTitle"));
    m_messageLabel->setObjectName(QStringLiteral("MsgBoxText"));
    m_titleLabel->setFixedHeight(30);
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    m_titleIconLabel->setFixedSize(16, 16);
    m_titleIconLabel->setScaledContents(true);
    m_titleIconLabel->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    m_askLabel->setFixedSize(45, 45);
    m_askLabel->setScaledContents(true);
    m_messageLabel->setWordWrap(true);
    m_okButton->setFixedSize(60, 25);
    m_cancelButton->setFixedSize(60, 25);
    m_okButton->setObjectName(QStringLiteral("loginGreenButton2"));
    m_cancelButton->setObjectName(QStringLiteral("loginGreenButton2"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleRow->setContentsMargins(10, 0, 5, 20);
    titleRow->addWidget(m_titleIconLabel, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto *centreRow = new QHBoxLayout;
    centreRow->setSpacing(10);
    centreRow->setContentsMargins(15, 0, 15, 0);
    centreRow->addWidget(m_askLabel);
    centreRow->addWidget(m_messageLabel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 10, 10);
    buttonRow->addWidget(m_okButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(m_cancelButton);

    // The widgets were created without a parent. Attaching the rows to this layout, which belongs
    // to the dialog, makes them the dialog's children, so it shows and deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 10);
    layout->addLayout(titleRow);
    layout->addLayout(centreRow);
    layout->addStretch();
    layout->addLayout(buttonRow);

    connect(m_okButton, &QPushButton::clicked, this, &MsgBox::okOperate);
    connect(m_closeButton, &QPushButton::clicked, this, &MsgBox::cancelOperate);
    connect(m_cancelButton, &QPushButton::clicked, this, &MsgBox::cancelOperate);
    // Runs last: it writes to the buttons made above and fills the label strings that setInfo()
    // relies on.
    translateLanguage();
}

MsgBox::~MsgBox() = default;

void MsgBox::translateLanguage()
{
    m_closeButton->setToolTip(tr("close"));
    m_okText = QStringLiteral("确认");
    m_cancelText = QStringLiteral("取消");
    m_okButton->setText(m_okText);
    m_cancelButton->setText(m_cancelText);
}

void MsgBox::setInfo(const QString &title, const QString &text, const QPixmap &icon, bool hideOk)
{
    m_titleLabel->setText(title);
    m_messageLabel->setText(text);
    m_askLabel->setPixmap(icon);
    // The cancel button is visible in both modes; hideOk only decides whether ok stands beside it.
    // Both states are set afresh on each call, so an earlier hideOk does not linger.
    m_cancelButton->show();
    m_okButton->setHidden(hideOk);
    if (hideOk) {
        // The hidden ok button keeps its old label; the next call with hideOk false resets it.
        m_cancelButton->setText(m_okText);
    } else {
        m_okButton->setText(m_okText);
        m_cancelButton->setText(m_cancelText);
    }
}

void MsgBox::setText(const QString &okText, const QString &cancelText)
{
    m_okButton->setText(okText);
    m_cancelButton->setText(cancelText);
}

QString MsgBox::titleText() const
{
    return m_titleLabel->text();
}

QString MsgBox::messageText() const
{
    return m_messageLabel->text();
}

void MsgBox::okOperate()
{
    accept();
}

void MsgBox::cancelOperate()
{
    reject();
}

void MsgBox::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The dialog picture covers the shadow; its top 34 px stay visible as
    // the title band over a white body.
    painter.drawPixmap(QRect(1, 1, w - 2, h - 2), QPixmap(Util::getSkinName_dialog()));
    // Both corners are inclusive and there is no pen, so at 280 x 160 the fill covers x 1 to 278
    // and y 35 to 158, ending on the picture's last row. It must follow the picture, which spans
    // the same area.
    painter.drawRect(QRect(QPoint(1, 35), QPoint(w - 2, h - 2)));
}
