#include "webengine/policywebpage.h"

#include <QNetworkRequest>

namespace {

// Stands in for the window a script asked for: it lets the engine's initial
// blank document through, passes the first real address to the owner, and
// loads nothing. It is a child of the owner's page, so a script that keeps
// its window without ever navigating it costs only this object until the
// page goes.
class WindowRequestPage : public QWebPage
{
public:
    explicit WindowRequestPage(PolicyWebPage *owner)
        : QWebPage(owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(QWebFrame *, const QNetworkRequest &request, NavigationType) override
    {
        const QUrl url = request.url();
        if (url.isEmpty() || url.toString() == QLatin1String("about:blank"))
            return true;
        if (!m_handedOver) {
            m_handedOver = true;
            emit m_owner->windowRequested(url);
            deleteLater();
        }
        return false;
    }

private:
    PolicyWebPage *m_owner;
    bool m_handedOver = false;
};

} // namespace

PolicyWebPage::PolicyWebPage(QObject *parent)
    : QWebPage(parent)
{
}

PolicyWebPage::~PolicyWebPage() = default;

QWebPage *PolicyWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return new WindowRequestPage(this);
}
