#include "dialogs/changeskin_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

ChangeSkin_Dialog::ChangeSkin_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    setObjectName(QStringLiteral("ChangeSkin_Dialog"));
    setFixedSize(330, 230);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(new QLabel(QStringLiteral("换肤")));

    auto *grid = new QGridLayout;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral(":/skin/skin_%0").arg(i);
        auto *button = new QPushButton;
        button->setIcon(QIcon(name));
        button->setIconSize(QSize(60, 36));
        button->setFixedSize(66, 40);
        connect(button, &QPushButton::clicked, this, [this, name]() {
            if (!ignoreSelection)
                emit skinClicked(name);
        });
        grid->addWidget(button, (i - 1) / 4, (i - 1) % 4);
    }
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral(":/skin/color%0").arg(i * 7);
        auto *button = new QPushButton;
        button->setIcon(QIcon(name));
        button->setIconSize(QSize(60, 18));
        button->setFixedSize(66, 22);
        connect(button, &QPushButton::clicked, this, [this, name]() {
            if (!ignoreSelection)
                emit skinColorClicked(name);
        });
        grid->addWidget(button, 2, i - 1);
    }
    layout->addLayout(grid);

    m_opacity = new QSlider(Qt::Horizontal);
    m_opacity->setRange(0, 80);
    if (GlobalVariables::systemSetting)
        m_opacity->setValue(GlobalVariables::systemSetting->opacity);
    connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
        if (!ignoreSelection)
            emit skinOpacity(value);
    });
    layout->addWidget(m_opacity);
}

ChangeSkin_Dialog::~ChangeSkin_Dialog() = default;

void ChangeSkin_Dialog::changeEvent(QEvent *event)
{
    DropShadowDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}
