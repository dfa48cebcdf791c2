#pragma once

#include <QProxyStyle>

// The style of a slider that moves to where it is clicked: a left press on
// the groove puts the handle under the pointer at once and holds it there,
// as if the handle itself had been pressed, so the press goes on as a drag
// (sliderPressed, the moves, sliderReleased). Every other answer is the
// application style's; a style sheet set on the slider still draws it.
//
// Owned by the slider it is given to (setStyle() does not take it, so the
// slider parents it). GUI thread only.
class ClickSeekStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ClickSeekStyle();
    ~ClickSeekStyle() override;

    // Gives slider a ClickSeekStyle of its own.
    static void apply(QWidget *slider);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
