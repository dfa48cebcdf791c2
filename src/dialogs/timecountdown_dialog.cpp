#include "dialogs/timecountdown_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "utility/globalvariables.h"

namespace {
const int kCustomTag = 999;
}

timeCountDown_dialog::timeCountDown_dialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("timeCountDown_dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(214, 253);
    setStyleSheet(QStringLiteral("QLabel, QRadioButton{color:#dfdfdf;}"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 16, 22, 16);
    layout->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("定时停止播放音乐"));
    layout->addWidget(title);

    m_choices = new QButtonGroup(this);
    m_choices->setExclusive(true);
    const QList<QPair<QString, int>> entries = {{QStringLiteral("取消定时"), 0},
                                                {QStringLiteral("10分钟"), 10},
                                                {QStringLiteral("15分钟"), 15},
                                                {QStringLiteral("30分钟"), 30},
                                                {QStringLiteral("60分钟"), 60}};
    for (const auto &entry : entries) {
        auto *button = new QRadioButton(entry.first);
        m_choices->addButton(button, entry.second);
        layout->addWidget(button);
    }
    auto *customRow = new QHBoxLayout;
    auto *custom = new QRadioButton(QStringLiteral("自定义"));
    m_choices->addButton(custom, kCustomTag);
    m_minutes = new QLineEdit;
    m_minutes->setFixedSize(30, 25);
    m_minutes->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_minutes));
    customRow->addWidget(custom);
    customRow->addWidget(m_minutes);
    customRow->addWidget(new QLabel(QStringLiteral("分钟")));
    customRow->addStretch();
    layout->addLayout(customRow);
    layout->addStretch();

    if (QAbstractButton *preselected = m_choices->button(GlobalVariables::g_timeStopSelection))
        preselected->setChecked(true);
    m_minutes->setText(QString::number(GlobalVariables::g_timeStopValue));
    connect(custom, &QRadioButton::clicked, this, [this]() {
        if (GlobalVariables::g_timeStopValue == 0)
            m_minutes->setText(QStringLiteral("1"));
    });
}

timeCountDown_dialog::~timeCountDown_dialog() = default;

QString timeCountDown_dialog::currentTag() const
{
    const int id = m_choices->checkedId();
    return id < 0 ? QString() : QString::number(id);
}

void timeCountDown_dialog::choose(const QString &tag)
{
    if (QAbstractButton *button = m_choices->button(tag.toInt()))
        button->click();
}

void timeCountDown_dialog::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    const QString tag = currentTag();
    GlobalVariables::g_timeStopSelection = tag.toInt();
    GlobalVariables::g_timeStopValue = m_minutes->text().toInt();
    emit hideTimeCount(tag, m_minutes->text());
    close();
}

void timeCountDown_dialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        finish();
}

void timeCountDown_dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/dialogui/timecount_bg")));
}
