/*
 * Builds the title row that derived dialogs share and paints the ground behind them. A derived
 * class hands its body line to the constructor, calls makeTitleRow() and places the returned row
 * in its own layout. The skin name is read from the settings at each repaint, so a changed skin
 * shows the next time the dialog is painted.
 */
#include "dialogs/skinneddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/pushbutton.h"
#include "widgets/skinbackground.h"

SkinnedDialog::SkinnedDialog(int bodyTop, QWidget *parent)
    : DropShadowDialog(parent)
    , m_bodyTop(bodyTop)
{
}

SkinnedDialog::~SkinnedDialog() = default;

QHBoxLayout *SkinnedDialog::makeTitleRow(const QString &title, int titleHeight)
{
    auto *logo = new QLabel;
    logo->setFixedSize(16, 16);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));

    m_titleLabel = new QLabel(title);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    m_titleLabel->setFixedHeight(titleHeight);
    setWindowTitle(title);

    m_closeButton = new PushButton;
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    connect(m_closeButton, &PushButton::clicked, this, &QWidget::close);

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(10, 0, 5, 0);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    return row;
}

void SkinnedDialog::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the ground lies over whatever it drew.
    DropShadowDialog::paintEvent(event);

    // With no settings record yet, an empty skin name is passed on.
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    paintDialogGround(this, skinBackgroundPicture(skin), m_bodyTop);
}
