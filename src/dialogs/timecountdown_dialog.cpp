/*
 * Lets the member choose a stop time and reports it without an OK button. The constructor loads
 * the stored choice, clicks change only m_selection, and commit() writes the program-wide values,
 * emits hideTimeCount and closes. Both losing the window activation and Enter lead to commit(),
 * while Escape puts the stored values back and closes. m_committed, cleared at each showing, keeps
 * the report to one per showing.
 */
#include "dialogs/timecountdown_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "utility/globalvariables.h"

namespace {
// The dynamic property in which each radio button carries its tag as text, such as "30".
const char kTagProperty[] = "tag";
}

timeCountDown_dialog::timeCountDown_dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_minutes(new QLineEdit)
    , m_choices(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("timeCountDown_dialog"));
    // What the panel picture does not cover stays see-through; paintEvent() draws the panel
    // itself.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(214, 253);
    // Light texts on the dark panel.
    setStyleSheet(QStringLiteral("*{font-size:12px;} QLabel, QRadioButton{color:#dfdfdf;}"));

    // The order counts: the layout below stacks the first five entries and sets the sixth beside
    // the minutes field.
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("取消定时"), QStringLiteral("0")}, {QStringLiteral("10分钟"), QStringLiteral("10")},
        {QStringLiteral("15分钟"), QStringLiteral("15")},  {QStringLiteral("30分钟"), QStringLiteral("30")},
        {QStringLiteral("60分钟"), QStringLiteral("60")},  {QStringLiteral("自定义"), QStringLiteral("999")}};
    m_choices->setExclusive(true);
    for (const auto &entry : entries) {
        auto *button = new QRadioButton(entry.first);
        button->setProperty(kTagProperty, entry.second);
        m_choices->addButton(button);
        if (entry.second.toInt() == GlobalVariables::g_timeStopSelection)
            button->setChecked(true);
        m_buttons << button;
    }
    connect(m_choices, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &timeCountDown_dialog::onButtonClicked);

    // setChecked() emits no buttonClicked, so the preselected tag has to be stored here as well.
    m_selection = QString::number(GlobalVariables::g_timeStopSelection);
    m_minutes->setText(QString::number(GlobalVariables::g_timeStopValue));
    m_minutes->setFixedSize(30, 25);
    // The validator refuses anything but digits, yet the field can still be emptied; commit() then
    // stores 0 minutes.
    m_minutes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_minutes));
    // Eight digits always read back as the number typed, and already go past
    // the longest count-down the bar can hold (which it then runs): a longer
    // number would be kept as 0 and reopen as other minutes than it sent.
    m_minutes->setMaxLength(8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(QStringLiteral("定时停止播放音乐")), 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    for (int i = 0; i < 5; ++i) {
        layout->addWidget(m_buttons.at(i), 0, Qt::AlignLeft);
        layout->addSpacing(5);
    }
    auto *customRow = new QHBoxLayout;
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->setSpacing(0);
    customRow->addWidget(m_buttons.at(5));
    customRow->addSpacing(2);
    customRow->addWidget(m_minutes, 0, Qt::AlignTop | Qt::AlignLeft);
    customRow->addSpacing(2);
    customRow->addWidget(new QLabel(QStringLiteral("分钟")));
    customRow->addStretch();
    layout->addLayout(customRow);
    layout->addStretch();

    // The dialog watches its own events, so that eventFilter() gets its WindowDeactivate.
    installEventFilter(this);
}

timeCountDown_dialog::~timeCountDown_dialog() = default;

// Uses click() rather than setChecked(), so onButtonClicked() runs just as for the mouse. A tag
// that no button carries changes nothing.
void timeCountDown_dialog::choose(const QString &tag)
{
    for (QRadioButton *button : qAsConst(m_buttons)) {
        if (button->property(kTagProperty).toString() == tag) {
            button->click();
            return;
        }
    }
}

void timeCountDown_dialog::onButtonClicked(QAbstractButton *button)
{
    m_selection = button->property(kTagProperty).toString();
    // The custom entry needs a count of minutes to start from: with 0 stored, the field is set to
    // 1.
    if (m_selection == QLatin1String("999") && GlobalVariables::g_timeStopValue == 0)
        m_minutes->setText(QStringLiteral("1"));
}

void timeCountDown_dialog::showEvent(QShowEvent *event)
{
    // A popup that is shown again may commit again.
    m_committed = false;
    QWidget::showEvent(event);
}

bool timeCountDown_dialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate && !m_committed) {
        // A receiver of hideTimeCount may delete the popup. The guarded pointer notices it, and
        // the handler then returns without touching the object or its base class.
        const QPointer<timeCountDown_dialog> self(this);
        commit();
        if (!self)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void timeCountDown_dialog::commit()
{
    // One commit per showing: closing can deactivate the window once more.
    if (m_committed)
        return;
    // Set before the signal and close(), so that a deactivation brought on by either finds the
    // work done and returns.
    m_committed = true;
    GlobalVariables::g_timeStopSelection = m_selection.toInt();
    // The stored value is the number, while the signal carries the text as typed: "045" is stored
    // as 45 and sent as "045", and an empty field is stored as 0 and sent empty.
    GlobalVariables::g_timeStopValue = m_minutes->text().toInt();
    const QPointer<timeCountDown_dialog> self(this);
    emit hideTimeCount(m_selection, m_minutes->text());
    if (self)
        close();
}

void timeCountDown_dialog::focusInEvent(QFocusEvent *event)
{
    // The bar focuses the popup itself, which takes no keys: the choices do.
    QAbstractButton *choice = m_choices->checkedButton();
    // A stored selection that matches none of the six tags leaves no button checked; the first
    // entry then takes the focus.
    if (!choice && !m_buttons.isEmpty())
        choice = m_buttons.first();
    if (choice)
        choice->setFocus(event->reason());
    QWidget::focusInEvent(event);
}

void timeCountDown_dialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        // Back to the choice committed before: the deactivation that
        // closing brings repeats it, which the bar leaves alone.
        m_selection = QString::number(GlobalVariables::g_timeStopSelection);
        m_minutes->setText(QString::number(GlobalVariables::g_timeStopValue));
        close();
        return;
    }
    // Enter on the number pad arrives with the keypad modifier, so that one is let through. Enter
    // together with Ctrl, Shift or Alt goes on to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            commit();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void timeCountDown_dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is scaled to leave one pixel free on every side: a window of 214 x 253 gets a
    // panel of 212 x 251.
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/dialogui/timecount_bg")));
}
