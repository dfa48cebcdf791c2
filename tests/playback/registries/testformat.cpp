// A playlist-format plug-in for the registry tests: one path per line of a
// ".sonvilist" file.
#include <QCoreApplication>
#include <QObject>

#include "playback/playlistformat.h"

class TestFormat : public QObject, public PlayListFormat
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "PlayListFormat/1.0")
    Q_INTERFACES(PlayListFormat)
public:
    PlayListProperties properties() const override
    {
        PlayListProperties properties;
        properties.shortName = QStringLiteral("sonvilist");
        properties.filters = QStringList({QStringLiteral("*.sonvilist")});
        properties.contentTypes = QStringList({QStringLiteral("audio/x-sonvilist")});
        return properties;
    }
    QStringList parsePaths(const QString &contents) override
    {
        // Told to the test, which checks which files reached the format.
        if (QCoreApplication *app = QCoreApplication::instance())
            app->setProperty("sonviTestListsParsed", app->property("sonviTestListsParsed").toInt() + 1);
        QStringList paths;
        const QStringList lines = contents.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty())
                paths << line.trimmed();
        }
        return paths;
    }
    QString buildText(const QList<PlayListItem *> &) override
    {
        return QString();
    }
};

#include "testformat.moc"
