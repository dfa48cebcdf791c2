// A general plug-in for the registry tests. Every object it makes, and the
// plug-in's own creation, are noted in properties of the application, so a
// test can see what the registry made and in which order. Built under
// several names (TEST_GENERAL_NAME) and, for the refusal test, with the
// interface id of another kind (TEST_GENERAL_IID).
#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include "playback/generalfactory.h"

#ifndef TEST_GENERAL_IID
#define TEST_GENERAL_IID "GeneralFactory/1.0"
#endif

namespace {

void note(const char *property, const QString &text)
{
    QStringList list = qApp->property(property).toStringList();
    list << text;
    qApp->setProperty(property, list);
}

} // namespace

class TestGeneral : public QObject, public GeneralFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TEST_GENERAL_IID)
    Q_INTERFACES(GeneralFactory)
public:
    TestGeneral()
    {
        note("sonviTestPluginsMade", QStringLiteral(TEST_GENERAL_NAME));
    }
    GeneralProperties properties() const override
    {
        GeneralProperties properties;
        properties.shortName = QStringLiteral(TEST_GENERAL_NAME);
        properties.name = QStringLiteral(TEST_GENERAL_NAME);
        return properties;
    }
    QObject *create(QObject *parent) override
    {
        note("sonviTestObjectsMade", QStringLiteral(TEST_GENERAL_NAME));
        auto *object = new QObject(parent);
        object->setObjectName(QStringLiteral(TEST_GENERAL_NAME));
        return object;
    }
    QDialog *createSettingsDialog(QWidget *) override { return nullptr; }
    void showAbout(QWidget *) override {}
    QTranslator *createTranslator(QObject *) override { return nullptr; }
};

#include "testgeneral.moc"
