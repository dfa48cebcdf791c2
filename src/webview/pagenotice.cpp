#include "webview/pagenotice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageNotice::PageNotice(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(QStringLiteral("页面暂时无法打开，请检查网络连接后重试。"), this))
    , m_retry(new QPushButton(QStringLiteral("重试"), this))
{
    setObjectName(QStringLiteral("WebPageNotice"));
    m_text->setObjectName(QStringLiteral("WebPageNoticeText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("WebPageNoticeRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumWidth(96);
    connect(m_retry, &QPushButton::clicked, this, &PageNotice::retryClicked);
    // Focus given to the notice is the button's: Enter or Space retries.
    setFocusProxy(m_retry);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addStretch(2);
    layout->addWidget(m_text);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

PageNotice::~PageNotice() = default;

QString PageNotice::text() const
{
    return m_text->text();
}

void PageNotice::setWaiting(bool waiting)
{
    m_retry->setEnabled(!waiting);
    m_retry->setText(waiting ? QStringLiteral("正在重试…") : QStringLiteral("重试"));
}
