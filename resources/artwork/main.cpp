// artgen: draws the program's pictures and writes them, with the resource
// list "artwork.qrc", into the build tree. Run by the build; every picture
// is made here from code, none is copied from elsewhere.
//
//   artgen <output folder> <folder of the built-in skin's text files>
#include <QGuiApplication>

#include "artkit.h"

int main(int argc, char *argv[])
{
    // Fonts need a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        qWarning("usage: artgen <output folder> <skin text folder>");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString textDir = QString::fromLocal8Bit(argv[2]);

    Art::Catalogue catalogue(out);
    catalogue.addFile(QStringLiteral("/default/pledit.txt"), textDir + QStringLiteral("/pledit.txt"));
    catalogue.addFile(QStringLiteral("/default/viscolor.txt"), textDir + QStringLiteral("/viscolor.txt"));
    Art::buildSkinFiles(catalogue);
    Art::buildSkinBackgrounds(catalogue);
    Art::buildSystemButtons(catalogue);
    Art::buildDialogPictures(catalogue);
    Art::buildListPictures(catalogue);
    Art::buildTabPictures(catalogue);
    Art::buildMiniPictures(catalogue);
    Art::buildTransferPictures(catalogue);
    Art::buildDownloadPictures(catalogue);
    Art::buildDesktopIcons(catalogue);
    return catalogue.finish(QStringLiteral("artwork.qrc")) ? 0 : 1;
}
