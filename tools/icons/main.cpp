// norvane-icons OUTPUT.ico [SHEET.png]: paints the main window's icon set and
// writes it as one icon file; the sheet shows every icon enlarged.
// norvane-icons --png SET.ico INDEX SIZE OUTPUT.png: one icon of a set as a
// square PNG, for the desktop's icon theme.
#include "Icon_art.h"
#include "Icon_file.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

namespace {

int ExportPng(const QString& set, int index, int size, const QString& output)
{
    QImageReader reader(set, "ico");
    QImage icon;
    if (size > 0 && reader.jumpToImage(index))
        icon = reader.read();
    if (icon.isNull()) {
        std::fprintf(stderr, "norvane-icons: no icon %d in %s\n", index, qPrintable(set));
        return 1;
    }
    if (icon.size() != QSize(size, size))
        icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!icon.save(output, "PNG")) {
        std::fprintf(stderr, "norvane-icons: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--png"))
        return ExportPng(args[2], args[3].toInt(), args[4].toInt(), args[5]);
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
