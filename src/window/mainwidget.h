#pragma once

#include <QWidget>

class QLabel;

// The program's frameless main window. For now it holds the header and the
// start-up hand-over; the columns, bars and pages are built into it as they
// arrive.
class MainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    QString headerTitle() const;

public slots:
    void showWidget();
    void handleMessage(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void chooseMachineAddresses();

    QLabel *m_titleLabel;
    QLabel *m_versionLabel;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_shownOnce = false;
};
