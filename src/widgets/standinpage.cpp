/*
 * Stacks a heading, a body layout left empty for derived pages, and a centred, wrapping hint.
 */
#include "widgets/standinpage.h"

#include <QLabel>
#include <QVBoxLayout>

StandinPage::StandinPage(const QString &heading, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(heading))
    , m_hint(new QLabel(hint))
    , m_body(new QVBoxLayout)
{
    m_heading->setStyleSheet(QStringLiteral("color:#dfdfdf;font-size:13px;font-weight:bold;"));
    m_hint->setStyleSheet(QStringLiteral("color:#9aa0aa;"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);

    // Installed on the page, this layout makes the labels, created without a parent, its children,
    // so they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_heading);
    layout->addLayout(m_body, 1);
    layout->addStretch();
    layout->addWidget(m_hint);
    layout->addStretch();
}

StandinPage::~StandinPage() = default;
