#pragma once

#include <QWidget>

// A dark translucent overlay that covers its parent (a page or dialog)
// while data loads; the owner puts its own labels into it and shows or
// hides it. It keeps itself above every sibling and, while visible, follows
// its parent's size. GUI thread only.
class QLightBoxWidget : public QWidget
{
    Q_OBJECT
public:
    // coverTopLevel: cover the top-most ancestor of parent instead.
    QLightBoxWidget(QWidget *parent, bool coverTopLevel = false);
    ~QLightBoxWidget() override;

    // The loading overlay the pages and dialogs share: "Quindar", the
    // turning loader and "正在从互联网上下载数据 请稍后...", hidden.
    static QLightBoxWidget *loadingOverlay(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateSelf();

    bool m_isInUpdateSelf = false;
};
