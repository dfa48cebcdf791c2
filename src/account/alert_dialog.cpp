/*
 * Lays out the notice once in the constructor and fills it afterwards through one of the two
 * setInfo() forms. Both pass through fill(), which sets the texts and the icon and fits the
 * height, and then dress the buttons. The int form also records m_mode, which later decides the
 * signal a button emits and whether a repeated Enter is swallowed. The swallowing happens in two
 * places, since the key reaches either a focused button or the dialog itself.
 */
#include "account/alert_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "utility/util.h"
#include "widgets/pushbutton.h"
#include "widgets/wrappinglabel.h"

namespace {
const QSize kUsualSize(347, 215);
} // namespace

Alert_Dialog::Alert_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
    , m_logoLabel(new QLabel)
    , m_titleLabel(new QLabel)
    , m_closeButton(new PushButton)
    , m_iconLabel(new QLabel)
    , m_textLabel(new WrappingLabel)
    , m_firstButton(new QPushButton)
    , m_secondButton(new QPushButton)
    , m_thirdButton(new QPushButton)
{
    setObjectName(QStringLiteral("Alert_Dialog"));
    resize(kUsualSize);

    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));
    m_logoLabel->setFixedSize(16, 16);
    m_logoLabel->setScaledContents(true);
    m_titleLabel->setFixedHeight(30);
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    m_iconLabel->setFixedSize(45, 45);
    m_iconLabel->setScaledContents(true);
    m_textLabel->setWordWrap(true);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setStyleSheet(QStringLiteral("font-size:16px;"));
    m_firstButton->setFixedSize(113, 25);
    m_secondButton->setFixedSize(80, 25);
    m_thirdButton->setFixedSize(70, 25);
    // The three buttons share one object name so that one style sheet rule dresses them; setInfo()
    // renames the second when it is to look different.
    for (QPushButton *button : {m_firstButton, m_secondButton, m_thirdButton}) {
        button->setObjectName(QStringLiteral("loginGreenButton2"));
        button->setCursor(Qt::PointingHandCursor);
        // A focused button takes Enter itself, before the dialog sees it.
        button->installEventFilter(this);
    }

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_logoLabel, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    titleRow->addWidget(m_closeButton, 0, Qt::AlignTop);
    titleRow->setSpacing(5);
    titleRow->setContentsMargins(10, 0, 5, 20);

    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(m_iconLabel);
    messageRow->addWidget(m_textLabel);
    messageRow->setSpacing(10);
    messageRow->setContentsMargins(15, 0, 15, 0);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_firstButton, 0, Qt::AlignCenter);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(m_secondButton, 0, Qt::AlignCenter);
    buttonRow->addSpacing(20);
    buttonRow->addWidget(m_thirdButton, 0, Qt::AlignCenter);
    buttonRow->addStretch();
    buttonRow->setSpacing(10);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addLayout(messageRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    layout->addSpacing(30);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);

    connect(m_firstButton, &QPushButton::clicked, this, &Alert_Dialog::ok_2Operate);
    connect(m_secondButton, &QPushButton::clicked, this, &Alert_Dialog::okOperate);
    connect(m_thirdButton, &QPushButton::clicked, this, &Alert_Dialog::cancelOperate);
    connect(m_closeButton, &PushButton::clicked, this, &Alert_Dialog::cancelOperate);

    // Sets m_confirmText and m_cancelText, which both setInfo() forms put on the third button, so
    // it has to run before any filling.
    translateLanguage();
    setStyleSheet(QStringLiteral("font-size:12px;"));
}

Alert_Dialog::~Alert_Dialog() = default;

void Alert_Dialog::translateLanguage()
{
    m_closeButton->setToolTip(tr("close"));
    m_confirmText = QStringLiteral("确认");
    m_cancelText = QStringLiteral("取消");
}

void Alert_Dialog::fill(const QString &title, const QString &text, const QPixmap &icon)
{
    m_titleLabel->setText(title);
    m_textLabel->setText(text);
    m_iconLabel->setPixmap(icon);
    fitText();
}

void Alert_Dialog::fitText()
{
    // A window takes no height from its wrapped text by itself: a long text
    // (the service words some refusals) would run under the buttons. The
    // lines at the usual width decide the height, never less than usual.
    // They are measured in the style sheet's font, and with the limits the
    // last text set gone.
    ensurePolished();
    layout()->activate();
    // The title is not wrapped, so a long one can push the minimum width past the usual 347; the
    // text is then measured at that greater width.
    const int width = qMax(kUsualSize.width(), minimumSizeHint().width());
    // At the usual width, a message needing 260 px in all gives a window 260 high, while one
    // needing 150 stays at 215. A shorter text set later shrinks the window again, because the
    // height is worked out afresh at each filling.
    resize(width, qMax(kUsualSize.height(), layout()->totalHeightForWidth(width)));
}

// The type of the last argument alone picks the form: true or false comes here, a number goes to
// the mode form. This form leaves m_mode as it was, so on a new dialog it is 0 and the buttons
// emit the top-up signals.
void Alert_Dialog::setInfo(QString title, QString text, QPixmap icon, bool hideSecond)
{
    fill(title, text, icon);
    m_secondButton->setHidden(hideSecond);
    if (hideSecond) {
        m_thirdButton->setText(m_confirmText);
        return;
    }
    m_firstButton->setText(QStringLiteral("充DJ币升VIP会员"));
    // A style sheet rule that selects by object name is not looked up again when the name changes;
    // taking the style off and putting it back makes the orange rule apply.
    m_secondButton->style()->unpolish(m_secondButton);
    m_secondButton->setObjectName(QStringLiteral("loginOrangeButton2"));
    m_secondButton->style()->polish(m_secondButton);
    m_secondButton->setText(QStringLiteral("体验高音质"));
    m_thirdButton->setText(m_cancelText);
}

void Alert_Dialog::setInfo(QString title, QString text, QPixmap icon, int mode)
{
    fill(title, text, icon);
    m_mode = mode;
    // For another mode the texts, the icon and m_mode are already set at this point; only the
    // buttons are left as they stand.
    if (mode != 1)
        return;
    // An earlier filling or a caller may have hidden some of them, and the question needs all
    // three answers.
    for (QPushButton *button : {m_firstButton, m_secondButton, m_thirdButton})
        button->show();
    m_thirdButton->setText(m_cancelText);
    m_firstButton->setText(QStringLiteral("确定重新下载"));
    m_secondButton->setText(QStringLiteral("跳过"));
    // Enter buys nothing unless the member chose to: the question's only
    // harmless answer is the default and has the focus when it opens.
    m_thirdButton->setDefault(true);
    m_thirdButton->setFocus(Qt::OtherFocusReason);
}

bool Alert_Dialog::isHeldEnterOnQuestion(const QEvent *event) const
{
    return m_mode == 1 && isHeldEnter(event);
}

// Handles a repeated Enter that arrives at the dialog, where it would otherwise press the default
// button. It is accepted so that it goes no further.
void Alert_Dialog::keyPressEvent(QKeyEvent *event)
{
    if (isHeldEnterOnQuestion(event)) {
        event->accept();
        return;
    }
    DropShadowDialog::keyPressEvent(event);
}

bool Alert_Dialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the event from the button. Outside mode 1, and for a fresh key press,
    // the event goes on to the base class as usual.
    if (isHeldEnterOnQuestion(event)
        && (watched == m_firstButton || watched == m_secondButton || watched == m_thirdButton))
        return true;
    return DropShadowDialog::eventFilter(watched, event);
}

QString Alert_Dialog::titleText() const
{
    return m_titleLabel->text();
}

QString Alert_Dialog::messageText() const
{
    return m_textLabel->text();
}

void Alert_Dialog::ok_2Operate()
{
    // Copied before close(), so the signal follows the mode the button was pressed in, even if
    // something run by the closing fills the dialog again.
    const int mode = m_mode;
    close();
    if (mode == 1)
        emit OK();
    else
        emit chongDJBi();
}

void Alert_Dialog::okOperate()
{
    const int mode = m_mode;
    close();
    if (mode == 1)
        emit SKIP();
    else
        emit highSongTest();
}

void Alert_Dialog::cancelOperate()
{
    close();
}

void Alert_Dialog::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The skin picture covers all but a 1 px edge, and the white body then covers it from y = 35
    // down, leaving the picture only behind the title. At 347 x 215 both end at x = 345 and y =
    // 213, as a QRect made of two points includes its second corner.
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(Util::getSkinName_dialog()));
    painter.fillRect(QRect(QPoint(1, 35), QPoint(width() - 2, height() - 2)), Qt::white);
}
