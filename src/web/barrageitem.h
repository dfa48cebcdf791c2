#pragma once

#include <QWidget>

class QLabel;

// STAND-IN for the on-screen comment bubble, which the bottom bar's issue
// owns (it will replace this file). It builds the bubble as that issue
// describes it: the text on the bubble picture between two end caps, 23 px
// high. GUI thread only.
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
