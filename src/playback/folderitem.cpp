/*
 * Holds the texts and marks of one list row. The first three getters read fixed keys of the open
 * map, the rest are plain members that do not affect one another.
 */
#include "playback/folderitem.h"

#include "fileinfo.h"

FolderItem::FolderItem() = default;

FolderItem::~FolderItem()
{
    // Deleting needs the complete type, hence the include of fileinfo.h; null is allowed.
    delete m_info;
}

// value() returns an empty text for a key not set and, unlike operator[], does not insert it.
QString FolderItem::FolderID() const { return m_metaData.value(0); }
QString FolderItem::FolderName() const { return m_metaData.value(1); }
QString FolderItem::FolderMusicCount() const { return m_metaData.value(2); }

void FolderItem::setHighlight(bool highlight) { m_highlight = highlight; }
bool FolderItem::isHighlight() const { return m_highlight; }
void FolderItem::setText(const QString &text) { m_text = text; }
QString FolderItem::text() const { return m_text; }
void FolderItem::setSelected(bool selected) { m_selected = selected; }
bool FolderItem::isSelected() const { return m_selected; }
void FolderItem::setCurrent(bool current) { m_current = current; }
bool FolderItem::isCurrent() const { return m_current; }
void FolderItem::setFlag(FLAGS flag) { m_flag = flag; }
FolderItem::FLAGS FolderItem::flag() const { return m_flag; }
void FolderItem::setLength(qint64 length) { m_length = length; }
qint64 FolderItem::length() const { return m_length; }
FileInfo *FolderItem::fileInfo() const { return m_info; }
