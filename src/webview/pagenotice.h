#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What a page view shows in place of a page that did not load: a line in
// the program's words and a button that loads that page again. It paints
// no background of its own, so it sits on whatever its view sits on (the
// right column's grey, a page window's white card).
//
// GUI thread only.
class PageNotice : public QWidget
{
    Q_OBJECT
public:
    explicit PageNotice(QWidget *parent = nullptr);
    ~PageNotice() override;

    QString text() const;
    QPushButton *retryButton() const { return m_retry; }
    // While a retry runs the button waits, so one click asks once.
    void setWaiting(bool waiting);

signals:
    void retryClicked();

private:
    QLabel *m_text;
    QPushButton *m_retry;
};
