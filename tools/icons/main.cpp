// norvane-icons OUTPUT.ico [SHEET.png]: paints the main window's icon set and
// writes it as one icon file; the sheet shows every icon enlarged.
#include "Icon_art.h"
#include "Icon_file.h"

#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: norvane-icons OUTPUT.ico [SHEET.png]\n");
        return 2;
    }
    const std::vector<QImage> icons = PaintIconSet();
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteIconFile(icons)) < 0 || !out.commit()) {
        std::fprintf(stderr, "norvane-icons: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    if (args.size() == 3 && !ContactSheet(icons).save(args[2])) {
        std::fprintf(stderr, "norvane-icons: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
