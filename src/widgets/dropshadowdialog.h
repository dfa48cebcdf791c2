#pragma once

#include <QDialog>
#include <QPoint>

// The base of every frameless dialog: a borderless translucent QDialog that
// paints a white body with a 10 px soft shadow around it and can be dragged
// with the left mouse button by any part that does not take the press
// itself. Derived dialogs that paint a background call paintEvent() of this
// class first. GUI thread only.
class DropShadowDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DropShadowDialog(QWidget *parent = nullptr);
    ~DropShadowDialog() override;

    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // A repeat of a held Enter or Return. A dialog opened by an Enter the
    // member still holds down receives its repeats: where a button would
    // spend money, the repeats must press nothing.
    static bool isHeldEnter(const QEvent *event);

private:
    QPoint m_dragOffset;
    bool m_dragging = false;
};
