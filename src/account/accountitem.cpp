/*
 * Builds the row and turns mouse events into its two requests. setAccountNumber() puts the shown
 * text in the label and the hidden one in a property of that same label, and both signals read
 * them back from there, so the label is the row's only store of data.
 */
#include "account/accountitem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

AccountItem::AccountItem(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_deleteButton(new QPushButton)
{
    m_label->setFixedWidth(160);
    m_label->setTextFormat(Qt::PlainText);

    const QPixmap picture(QStringLiteral(":/sysButton/delete"));
    m_deleteButton->setIcon(picture);
    m_deleteButton->setIconSize(picture.size());
    // No frame or padding of the program's buttons: only the cross shows.
    m_deleteButton->setStyleSheet(QStringLiteral("background:transparent;border:none;padding:0px;"));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    // The slot shares its name with a signal; QOverload<>::of picks the one without arguments,
    // which is the slot.
    connect(m_deleteButton, &QPushButton::clicked, this, QOverload<>::of(&AccountItem::removeAccount));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(m_label);
    layout->addWidget(m_deleteButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

AccountItem::~AccountItem() = default;

void AccountItem::setAccountNumber(QString account, QString password)
{
    m_label->setText(account);
    m_label->setProperty("password", password);
}

QString AccountItem::getAccountNumber() const
{
    return m_label->text();
}

QString AccountItem::hiddenText() const
{
    return m_label->property("password").toString();
}

void AccountItem::removeAccount()
{
    emit removeAccount(m_label->text());
}

void AccountItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void AccountItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that began elsewhere or a release dragged off the row is no click. m_pressed is
    // cleared either way, so it cannot count towards a later release.
    const bool click = m_pressed && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    if (click)
        emit showAccount(m_label->text(), m_label->property("password").toString());
}
