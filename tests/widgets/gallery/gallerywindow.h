#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class TextScroller;

// One window showing each widget of the kit in its main states, on the
// default skin's background picture.
class GalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *card(const QString &title, QVBoxLayout **body);
    QWidget *buttonsCard();
    QWidget *timeAndListCard();
    QWidget *picturesCard();
    QWidget *busyCard();
    QWidget *dialogsCard();
    QWidget *toastCard();
    QWidget *playerBarCard();
    QWidget *listsCard();
    static QLabel *caption(const QString &text);

    TextScroller *m_titleStrip = nullptr;
};
