#pragma once

#include <QUrl>

#include "widgets/dropshadowdialog.h"

class PushButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class WebView;

// The frame shared by the comments, share and listeners windows: a
// frameless, draggable dialog with a drop shadow, a title row (logo, title,
// close button), one web view showing one service page, and the member's
// skin picture as a 29 px title band. Links clicked in the page, and windows
// its scripts open, load in the same view when they are web links and not
// the internet provider's portal; everything else is dropped.
//
// GUI thread only.
class WebPageDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    ~WebPageDialog() override;

    WebView *webView() const { return m_webView; }
    // The address the dialog opened; empty when its arguments named no page.
    QUrl pageAddress() const { return m_pageAddress; }
    QString titleText() const;

    // The picture painted behind the title band for a skin name: a built-in
    // skin (the name holds ":/skin") uses its "_big" picture, a member's
    // picture the full picture stored with its thumbnail.
    static QString backgroundPictureFor(const QString &skinName);

public slots:
    void openLinkSlot(QUrl url);

protected:
    WebPageDialog(const QString &title, QWidget *parent);
    // Loads the page; an empty address leaves the view empty.
    void loadPage(const QUrl &address);
    void paintEvent(QPaintEvent *event) override;

    WebView *m_webView = nullptr;

private:
    QLabel *m_logoLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    PushButton *m_closeButton = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QVBoxLayout *m_centerLayout = nullptr;
    QHBoxLayout *m_bottomLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QUrl m_pageAddress;
};
