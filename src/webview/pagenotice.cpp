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
    // The notice's look is its own sheet, not the program's: a dialog that
    // gives its page panel a sheet of its own ("background-color:white;")
    // would otherwise win over the program's rules and paint the white
    // caption on a white button.
    setStyleSheet(QStringLiteral("QLabel#WebPageNoticeText { color: #6b7480; font-size: 14px; }"
                                 "QPushButton#WebPageNoticeRetry { background-color: #1fa463; border: 1px solid "
                                 "#1b8f57; border-radius: 3px; padding: 5px 18px; color: #ffffff; }"
                                 "QPushButton#WebPageNoticeRetry:hover { background-color: #25b871; }"
                                 "QPushButton#WebPageNoticeRetry:pressed, QPushButton#WebPageNoticeRetry:disabled "
                                 "{ background-color: #1b8f57; }"));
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
