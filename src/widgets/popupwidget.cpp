#include "widgets/popupwidget.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include "widgets/dialogplacement.h"

namespace {
const char *const kIcon = ":/notifier_icon.png";
const QSize kSmallest(290, 118);
// More characters than the widest lines of the panel hold, even of the
// narrowest glyphs.
const int kMostCharacters = PopupWidget::MaxLines * 200;
} // namespace

PopupWidget::PopupWidget(QWidget *parent)
    : QFrame(parent)
    , m_hideTimer(new QTimer(this))
    , m_textLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("PopupWidget"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The panel picture has rounded corners: let the desktop show beside them.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kSmallest);

    // Notices may carry the service's own texts: never interpret them.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setObjectName(QStringLiteral("PopupWidgetText"));
    m_iconLabel->setFixedSize(32, 32);
    m_iconLabel->setPixmap(QPixmap(QLatin1String(kIcon)));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowOpacity(0.8);

    m_hideTimer->setInterval(2000);
    m_hideTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the notice stays its full time.
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

PopupWidget::~PopupWidget() = default;

QString PopupWidget::text() const
{
    return m_text;
}

void PopupWidget::showMetaData(const QString &text)
{
    m_hideTimer->stop();
    m_text = text;
    m_textLabel->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    m_textLabel->ensurePolished();
    m_iconLabel->setPixmap(QPixmap(QLatin1String(kIcon)));
    m_iconLabel->setFixedSize(32, 32);

    // The size is worked out for this notice alone.
    const QMargins margins = layout()->contentsMargins() + contentsMargins();
    const int chrome = margins.left() + margins.right() + m_iconLabel->width() + layout()->spacing();
    const QFontMetrics metrics = m_textLabel->fontMetrics();
    // Room beside the text for the bold glyphs' overhang and the label's
    // own margin.
    const int slack = 2 * metrics.averageCharWidth();
    const QStringList lines = fittedLines(text, MaxWidth - chrome - slack);
    int textWidth = 0;
    for (const QString &line : lines)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    textWidth += slack;
    const int textHeight = lines.size() * metrics.lineSpacing();
    m_textLabel->setText(lines.join(QLatin1Char('\n')));
    setFixedSize(qBound(kSmallest.width(), chrome + textWidth, int(MaxWidth)),
                 qMax(kSmallest.height(), margins.top() + margins.bottom() + textHeight + metrics.height()));

    update();
    // Raised every time: one still up from the last notice may have been
    // covered since, and a hidden one is shown again at its old place in the
    // stack, under any window opened after it first came up (the window
    // manager, which the panel bypasses, does not lift it).
    show();
    raise();
    placeOnScreen();
    m_hideTimer->start();
    emit shown(text);
}

QStringList PopupWidget::fittedLines(const QString &text, int width) const
{
    const QFontMetrics metrics = m_textLabel->fontMetrics();
    // No more of a text than the panel can hold is laid out: a service text
    // may be any length, and measuring all of it would stall the window.
    QString plain = text.left(kMostCharacters);
    if (text.size() > kMostCharacters)
        plain += QChar(0x2026);
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        // Broken at a blank where one is near, else anywhere: a long file
        // name is shown whole over two lines rather than cut.
        QTextLayout layout(paragraph, m_textLabel->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    if (lines.size() > MaxLines) {
        // The rest of the notice goes into the last line, ended by "…".
        const QString rest = lines.mid(MaxLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, MaxLines - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

void PopupWidget::placeOnScreen()
{
    centreOnWorkingScreen(this);
}

void PopupWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // While it shows, any other window of the program that comes up or to
    // the front (a modal dialog above all) is followed by the panel.
    qApp->installEventFilter(this);
}

void PopupWidget::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool PopupWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::ZOrderChange:
        if (watched != this && watched->isWidgetType()) {
            // Windows and dialogs; menus and tool tips may stay above.
            const Qt::WindowType type = static_cast<QWidget *>(watched)->windowType();
            if (type == Qt::Window || type == Qt::Dialog)
                raiseLater();
        }
        break;
    default:
        break;
    }
    return false;
}

void PopupWidget::raiseLater()
{
    // The other window is mapped or raised after its event: the panel goes
    // back on top once that has happened.
    if (m_raisePending)
        return;
    m_raisePending = true;
    QTimer::singleShot(0, this, [this] {
        m_raisePending = false;
        if (isVisible())
            raise();
    });
}

void PopupWidget::mousePressEvent(QMouseEvent *)
{
    hide();
}

void PopupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/dialogui/toast")));
}
