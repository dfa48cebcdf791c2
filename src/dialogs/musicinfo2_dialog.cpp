/*
 * Builds a fixed-size window from one track record and fills it a single time, in the constructor.
 * The record's values go into text fields and plain-text labels, and the file path is also kept as
 * a member. That member is what the reveal button later hands to the file manager, while the
 * return button closes the window.
 */
#include "dialogs/musicinfo2_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "playback/entity_music.h"
#include "widgets/filerevealer.h"

namespace {
// QLabel by default guesses whether its text is rich text. Forcing plain text makes a value such
// as "<b>x</b>" appear literally instead of being rendered.
QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

Musicinfo2_Dialog::Musicinfo2_Dialog(Entity_Music *music, QWidget *parent)
    : SkinnedDialog(35, parent)
    , m_nameEdit(new QLineEdit)
    , m_placeEdit(new QLineEdit)
    , m_sizeLabel(plainLabel(QString()))
    , m_playTimeLabel(plainLabel(QString()))
    , m_formatLabel(plainLabel(QString()))
    , m_revealButton(new QPushButton(QStringLiteral("打开")))
    , m_returnButton(new QPushButton(QStringLiteral("返回")))
{
    setObjectName(QStringLiteral("Musicinfo2_Dialog"));
    setFixedSize(500, 260);
    setStyleSheet(QStringLiteral("font-size:12px;"));

    // A null record is accepted: the path and text fields stay empty and the format reads "mp3".
    if (music) {
        // Kept apart from the place field, so text typed there does not change which file is
        // revealed.
        m_filePath = music->upload_url;
        m_nameEdit->setText(music->name);
        m_placeEdit->setText(music->upload_url);
        m_sizeLabel->setText(music->filesize);
        m_playTimeLabel->setText(music->playtime);
        // Only an exact "flac" is shown as such; an empty or different format falls back to "mp3".
        m_formatLabel->setText(music->format == QLatin1String("flac") ? QStringLiteral("flac") : QStringLiteral("mp3"));
    } else {
        m_formatLabel->setText(QStringLiteral("mp3"));
    }
    // setText() leaves the cursor at the end, which would scroll a long name or path to its tail;
    // position 0 shows the beginning.
    m_nameEdit->setCursorPosition(0);
    m_placeEdit->setCursorPosition(0);

    QHBoxLayout *titleRow = makeTitleRow(QStringLiteral("歌曲信息"), 30);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 10, 20, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 5);
    grid->addWidget(plainLabel(QStringLiteral("歌曲名称：")), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(plainLabel(QStringLiteral("所在目录：")), 1, 0);
    grid->addWidget(m_placeEdit, 1, 1);
    m_revealButton->setFixedSize(35, 20);
    m_revealButton->setStyleSheet(QStringLiteral("padding:0px;"));
    grid->addWidget(m_revealButton, 1, 2);
    grid->addWidget(plainLabel(QStringLiteral("文件大小：")), 2, 0);
    grid->addWidget(m_sizeLabel, 2, 1);
    grid->addWidget(plainLabel(QStringLiteral("播放时间：")), 3, 0);
    grid->addWidget(m_playTimeLabel, 3, 1);
    grid->addWidget(plainLabel(QStringLiteral("文件格式：")), 4, 0);
    grid->addWidget(m_formatLabel, 4, 1);
    for (int row = 0; row < 5; ++row)
        grid->setRowMinimumHeight(row, 20);

    m_returnButton->setFixedSize(80, 25);
    m_returnButton->setObjectName(QStringLiteral("loginGreenButton2"));
    m_returnButton->setCursor(Qt::PointingHandCursor);

    auto *center = new QVBoxLayout;
    center->addLayout(grid);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 10, 0, 0);

    // The widgets were created without a parent; installing this layout on the dialog makes it
    // their owner, so they are destroyed with it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addSpacing(5);
    layout->addLayout(titleRow);
    layout->addLayout(center);
    layout->addWidget(m_returnButton, 0, Qt::AlignHCenter);
    layout->addLayout(bottomRow);
    // Takes up the spare height, keeping the rows above together at the top.
    layout->addStretch();

    connect(m_revealButton, &QPushButton::clicked, this, &Musicinfo2_Dialog::bntQ2_Click);
    connect(m_returnButton, &QPushButton::clicked, this, &Musicinfo2_Dialog::bntQ3_Click);
}

Musicinfo2_Dialog::~Musicinfo2_Dialog() = default;

void Musicinfo2_Dialog::bntQ2_Click()
{
    // Does nothing when the file is gone; the path travels as one argument
    // of the file manager's call, never through a command line.
    FileRevealer::reveal(m_filePath);
}

void Musicinfo2_Dialog::bntQ3_Click()
{
    close();
}
