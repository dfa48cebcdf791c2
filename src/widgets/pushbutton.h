#pragma once

#include <QPushButton>
#include <QString>

class QPainter;

// A push button that is nothing but a picture. The picture is chosen by the
// button's state from a family sharing one base name N: N (normal),
// N + "_hover", N + "_pressed" and N + "_selected". A left press released
// inside the button emits clicked(false); the inherited mouse handling never
// runs, so mouse use emits neither pressed(), released() nor toggled().
// It takes no keyboard focus, by click or Tab, unless its owner sets a focus
// policy (dialogs use Qt::TabFocus); focused, it shows a ring over its
// picture, and Space (and Enter in a dialog) activate it as QPushButton
// does. GUI thread only.
class PushButton : public QPushButton
{
    Q_OBJECT
public:
    // Visual states. 3 is never assigned; any value but 1, 2 and 4 paints
    // like Normal.
    enum State { Normal = 0, Hover = 1, Pressed = 2, Selected = 4 };

    explicit PushButton(QWidget *parent = nullptr);
    ~PushButton() override;

    // Stores the base name and fixes the button to the size of picture N
    // (0 x 0 when N names no picture). The other pictures of the family do
    // not influence the size.
    void setPicName(const QString &name);
    // Clearing the flag also returns the state to normal.
    void setSelected(bool selected);

    QString picName() const { return m_picName; }
    bool isSelected() const { return m_selected; }
    int state() const { return m_state; }
    // The resource or file name that the current state paints.
    QString currentPictureName() const;
    // For a button on a dark background: its focus ring is light outside
    // and dark inside, which shows there where the usual dark ring would
    // not.
    void setFocusRingOnDark(bool onDark);
    bool focusRingOnDark() const { return m_ringOnDark; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFocusRing(QPainter &painter) const;

    int m_state = Normal;
    QString m_picName;
    bool m_selected = false;
    bool m_pressedMark = false;
    bool m_ringOnDark = false;
};
