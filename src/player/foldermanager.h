#pragma once

#include <QList>
#include <QObject>

class FoldersModel;

// The single owner of the local-list column's model. On construction it
// reads the local lists from table "folder", adds the recent-plays entry
// behind them and makes the list that showed at the last exit current (which
// publishes its id in GlobalVariables::g_CurrentFolderID); on destruction it
// stores the column's names and order back into the table. Everything else
// goes through the model, reached by selectedPlayList().
//
// Threads: GUI thread only.
class FolderManager : public QObject
{
    Q_OBJECT
public:
    // Stops the program when a manager exists already.
    explicit FolderManager(QObject *parent = nullptr);
    ~FolderManager() override;

    static FolderManager *instance();

    FoldersModel *selectedPlayList() const;
    FoldersModel *currentPlayList() const;

public slots:
    void clearSelectionAndCurrent();

private slots:
    void readPlayLists();
    void writePlayLists();

private:
    static FolderManager *m_instance;

    QList<FoldersModel *> m_models;
    FoldersModel *m_current = nullptr;
    FoldersModel *m_selected = nullptr;
};
