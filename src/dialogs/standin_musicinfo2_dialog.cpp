/*
 * Shows a track's name and its local path, or its address when there is no local path, as plain
 * text; the dialog owns the record it is given, and a null record leaves both labels empty.
 */
#include "dialogs/standin_musicinfo2_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "playback/entity_music.h"

Musicinfo2_Dialog::Musicinfo2_Dialog(Entity_Music *music, QWidget *parent)
    : StandinDialog(QStringLiteral("歌曲信息"), QString(), parent), m_music(music), m_name(new QLabel(this)),
      m_path(new QLabel(this))
{
    m_name->setTextFormat(Qt::PlainText);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setWordWrap(true);
    if (m_music) {
        m_name->setText(m_music->name);
        // A finished download's row holds the file's path as its address.
        m_path->setText(m_music->local_url.isEmpty() ? m_music->upload_url : m_music->local_url);
    }
    body()->addWidget(m_name);
    body()->addWidget(m_path);
    resize(420, 200);
}

Musicinfo2_Dialog::~Musicinfo2_Dialog() = default;
