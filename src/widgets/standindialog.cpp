/*
 * Lays out a title row over a message body and paints the band behind the title itself, so the
 * layout's margins and the painted rectangle have to agree.
 */
#include "widgets/standindialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/pushbutton.h"

StandinDialog::StandinDialog(const QString &title, const QString &text, QWidget *parent)
    : DropShadowDialog(parent)
    , m_title(new QLabel(title))
    , m_closeButton(new PushButton)
    , m_body(new QVBoxLayout)
{
    setWindowTitle(title);
    resize(380, 220);
    m_title->setStyleSheet(QStringLiteral("color:#ffffff;font-weight:bold;"));
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(12, 6, 6, 0);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto *message = new QLabel(text);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color:#33363d;"));
    m_body->setContentsMargins(24, 24, 24, 16);
    m_body->addWidget(message);
    // Widgets a derived class appends to body() come after this stretch, so they sit at the
    // bottom.
    m_body->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addLayout(titleRow);
    layout->addSpacing(14);
    layout->addLayout(m_body, 1);
}

StandinDialog::~StandinDialog() = default;

void StandinDialog::paintEvent(QPaintEvent *event)
{
    // The base class paints first, or its drawing could cover the band.
    DropShadowDialog::paintEvent(event);
    QPainter painter(this);
    // Inset by 10 like the layout: at width 380 the band spans x 10 to 369.
    painter.fillRect(QRect(10, 10, width() - 20, 34), QColor(0x16, 0x4a, 0x7a));
}
