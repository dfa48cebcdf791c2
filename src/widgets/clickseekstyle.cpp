/*
 * Makes a slider jump to a left click by answering two style hints itself and passing the others
 * to the base style; apply() gives each slider its own instance.
 */
#include "widgets/clickseekstyle.h"

#include <QWidget>

ClickSeekStyle::ClickSeekStyle() = default;

ClickSeekStyle::~ClickSeekStyle() = default;

void ClickSeekStyle::apply(QWidget *slider)
{
    auto *style = new ClickSeekStyle;
    style->setParent(slider);
    slider->setStyle(style);
}

int ClickSeekStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    // QSlider tests the pressed button against this mask.
    case SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    case SH_Slider_PageSetButtons:
        // The left button jumps; no button pages.
        return Qt::NoButton;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
