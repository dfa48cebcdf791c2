#include "widgets/lazypage.h"

#include <QVBoxLayout>

LazyPage::LazyPage(std::function<QWidget *(QWidget *parent)> factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

LazyPage::~LazyPage() = default;

QWidget *LazyPage::page()
{
    if (m_page || !m_factory)
        return m_page;
    // Made once: asked for again while it is being made, there is none yet.
    const auto factory = std::move(m_factory);
    m_factory = nullptr;
    // Made with its parent, so that it is polished once (see the window).
    m_page = factory(this);
    if (m_page) {
        layout()->addWidget(m_page);
        // Asked for from showEvent, the children have been shown already.
        if (isVisible())
            m_page->show();
        emit made();
    }
    return m_page;
}

void LazyPage::showEvent(QShowEvent *event)
{
    page();
    QWidget::showEvent(event);
}
