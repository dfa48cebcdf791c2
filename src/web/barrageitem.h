#pragma once

#include <QWidget>

class QLabel;

// One on-screen comment: a bubble 23 px high with the comment on the bubble
// picture between its two end caps. The web host makes, places and fades
// it; the bottom bar's posts and the player bar's comments come to it
// through the host. The text is a listener's: always shown as plain text.
// GUI thread only.
class BarrageItem : public QWidget
{
    Q_OBJECT
public:
    explicit BarrageItem(QWidget *parent = nullptr);
    ~BarrageItem() override;

    void init(QString text);
    QString text() const;

private:
    QLabel *m_textLabel = nullptr;
};
