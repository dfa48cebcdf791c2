/*
 * Builds radio list models from station records and swaps the newest one in as the shown list.
 * Both readPlayLists() overloads go through buildModel(), which lets go of the shown model, fills
 * a new one and passes it to selectPlayList() to be announced. The repeat, shuffle and autosave
 * setters return early when nothing changes and otherwise push the value to each held model. The
 * constructor relies on this: its first model must exist before the stored settings are applied.
 */
#include "player/radiomanager.h"

#include <QSettings>
#include <QTimer>

#include "database/entity_radio.h"
#include "playback/sonviuisettings.h"
#include "player/radiomodel.h"
#include "qmmp.h"

RadioManager *RadioManager::m_instance = nullptr;

RadioManager::RadioManager(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("RadioManager: only one instance is allowed");
    m_instance = this;

    // Each start() restarts the single shot, so a burst of count changes ends in one timeout:
    // changes at 0 s and 3 s fire it once, at 8 s.
    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    if (SonviUiSettings *ui = SonviUiSettings::instance())
        connect(ui, &SonviUiSettings::playListSettingsChanged, this, &RadioManager::readSettings);
    connect(m_timer, &QTimer::timeout, this, &RadioManager::writePlayLists);

    readPlayLists();

    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    setRepeatableList(settings.value(QStringLiteral("Playlist/repeatable"), false).toBool());
    setShuffle(settings.value(QStringLiteral("Playlist/shuffle"), false).toBool());
    // m_autoSave is still false here, so a setting of true wires the first model to the timer now,
    // while false returns early.
    readSettings();
}

RadioManager::~RadioManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

RadioManager *RadioManager::instance()
{
    return m_instance;
}

QStringList RadioManager::playListNames() const
{
    QStringList names;
    for (const RadioModel *model : m_models)
        names << model->name();
    return names;
}

void RadioManager::readPlayLists(QList<Entity_Radio *> *list)
{
    buildModel(list, true);
}

void RadioManager::readPlayLists()
{
    buildModel(nullptr, false);
}

void RadioManager::buildModel(const QList<Entity_Radio *> *list, bool withEndMarker)
{
    // removePlayList() refuses the current model, so the first one survives this call. After three
    // builds the first and the third are held, the second having been dropped here.
    if (!m_models.isEmpty())
        removePlayList(m_selected);
    auto *model = new RadioModel(QStringLiteral("value"), this);
    m_models.append(model);
    QList<RadioItem *> items;
    if (list) {
        for (const Entity_Radio *radio : *list) {
            if (!radio)
                continue;
            auto *item = new RadioItem;
            item->setValue(RadioItem::RadioId, QString::number(radio->RID));
            item->setValue(RadioItem::Title, radio->ZZname);
            item->setValue(RadioItem::ImgUrl, radio->imgURL);
            item->setValue(RadioItem::LikeCount, QString::number(radio->SCcount));
            items << item;
        }
    }
    if (withEndMarker)
        items << RadioItem::endMarker();
    // Filled before it is selected, so receivers of selectedPlayListChanged find the rows in
    // place.
    model->add(items);
    selectPlayList(model);
    if (!m_current)
        m_current = m_selected;
}

void RadioManager::selectPlayList(RadioModel *model)
{
    if (!m_models.contains(model) || model == m_selected)
        return;
    // On a rebuild this may be the model just dropped; deleteLater() keeps the object alive while
    // directly connected receivers use it.
    RadioModel *previous = m_selected;
    m_selected = model;
    emit selectedPlayListChanged(model, previous);
    emit playListsChanged();
}

void RadioManager::removePlayList(RadioModel *model)
{
    // Refusing the current model keeps m_current from pointing at a deleted object.
    if (!model || model == m_current || !m_models.contains(model))
        return;
    m_models.removeAll(model);
    model->deleteLater();
}

RadioModel *RadioManager::createPlayList(QString name)
{
    if (name.isEmpty())
        name = tr("Playlist");
    // The new model is not in m_models yet, so its own name cannot count as a clash. With "Jazz"
    // and "Jazz (1)" held, n stops at 2 and the name becomes "Jazz (2)".
    auto *model = new RadioModel(name, this);
    if (playListNames().contains(name)) {
        int n = 1;
        while (playListNames().contains(QStringLiteral("%0 (%1)").arg(name).arg(n)))
            ++n;
        model->setName(QStringLiteral("%0 (%1)").arg(name).arg(n));
    }
    m_models.append(model);
    model->prepareForRepeatablePlaying(m_repeatable);
    model->prepareForShufflePlaying(m_shuffle);
    // Connected after the renaming above, which therefore sends no extra playListsChanged.
    connect(model, &RadioModel::nameChanged, this, &RadioManager::playListsChanged);
    if (m_autoSave)
        connect(model, &RadioModel::countChanged, m_timer, QOverload<>::of(&QTimer::start), Qt::UniqueConnection);
    emit playListAdded(m_models.indexOf(model));
    emit playListsChanged();
    return model;
}

void RadioManager::setRepeatableList(bool r)
{
    if (r == m_repeatable)
        return;
    m_repeatable = r;
    for (RadioModel *model : qAsConst(m_models))
        model->prepareForRepeatablePlaying(r);
    emit repeatableListChanged(r);
}

void RadioManager::setShuffle(bool s)
{
    if (s == m_shuffle)
        return;
    m_shuffle = s;
    for (RadioModel *model : qAsConst(m_models))
        model->prepareForShufflePlaying(s);
    emit shuffleChanged(s);
}

void RadioManager::readSettings()
{
    SonviUiSettings *ui = SonviUiSettings::instance();
    // Without a settings object autosave counts as on.
    const bool autoSave = ui ? ui->autoSavePlayList() : true;
    if (autoSave == m_autoSave)
        return;
    m_autoSave = autoSave;
    setAutoSavePlayList();
}

void RadioManager::setAutoSavePlayList()
{
    for (RadioModel *model : qAsConst(m_models)) {
        // The unique connection keeps a model that is already wired from starting the timer twice
        // per change.
        if (m_autoSave)
            connect(model, &RadioModel::countChanged, m_timer, QOverload<>::of(&QTimer::start), Qt::UniqueConnection);
        else
            disconnect(model, &RadioModel::countChanged, m_timer, nullptr);
    }
}

void RadioManager::writePlayLists()
{
}
