#include "account/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/pushbutton.h"

Alert_Dialog::Alert_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
    , m_titleLabel(new QLabel)
    , m_iconLabel(new QLabel)
    , m_messageLabel(new QLabel)
    , m_closeButton(new PushButton)
    , m_firstButton(new QPushButton(QStringLiteral("充DJ币升VIP会员")))
    , m_secondButton(new QPushButton(QStringLiteral("体验高音质")))
    , m_cancelButton(new QPushButton(QStringLiteral("取消")))
{
    setObjectName(QStringLiteral("Alert_Dialog"));
    setFixedSize(347, 215);

    m_titleLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_iconLabel->setFixedSize(45, 45);
    m_iconLabel->setScaledContents(true);
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    for (QPushButton *button : {m_firstButton, m_secondButton, m_cancelButton}) {
        button->setObjectName(QStringLiteral("loginGreenButton2"));
        button->setFixedHeight(25);
        button->setCursor(Qt::PointingHandCursor);
    }

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(10, 0, 5, 10);
    titleRow->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto *centreRow = new QHBoxLayout;
    centreRow->setSpacing(12);
    centreRow->setContentsMargins(20, 0, 20, 0);
    centreRow->addWidget(m_iconLabel, 0, Qt::AlignTop);
    centreRow->addWidget(m_messageLabel, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 0, 15, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_firstButton);
    buttonRow->addWidget(m_secondButton);
    buttonRow->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(11, 11, 11, 20);
    layout->addLayout(titleRow);
    layout->addLayout(centreRow);
    layout->addStretch();
    layout->addLayout(buttonRow);

    connect(m_firstButton, &QPushButton::clicked, this, [this] {
        close();
        emit chongDJBi();
    });
    connect(m_secondButton, &QPushButton::clicked, this, [this] {
        close();
        emit highSongTest();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

Alert_Dialog::~Alert_Dialog() = default;

void Alert_Dialog::setInfo(QString title, QString text, QPixmap icon, bool hideSecond)
{
    m_titleLabel->setText(title);
    m_messageLabel->setText(text);
    m_iconLabel->setPixmap(icon);
    m_firstButton->setText(QStringLiteral("充DJ币升VIP会员"));
    m_secondButton->setText(QStringLiteral("体验高音质"));
    m_cancelButton->setText(QStringLiteral("取消"));
    m_firstButton->show();
    m_secondButton->setHidden(hideSecond);
    m_cancelButton->show();
}

QString Alert_Dialog::titleText() const
{
    return m_titleLabel->text();
}

QString Alert_Dialog::messageText() const
{
    return m_messageLabel->text();
}
