// norvane-icons OUTPUT.ico [SHEET.png]: paints the main window's icon set and
// writes it as one icon file; the sheet shows every icon enlarged.
// norvane-icons --png SET.ico INDEX SIZE OUTPUT.png: one icon of a set as a
// square PNG, for the desktop's icon theme.
// norvane-icons --app-ico SET.ico INDEX OUTPUT.ico: one icon of a set at the
// sizes Windows shows a program's icon, for the Windows build.
#include "Icon_art.h"
#include "Icon_file.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

namespace {

QImage IconOfSet(const QString& set, int index)
{
    QImageReader reader(set, "ico");
    QImage icon;
    if (reader.jumpToImage(index))
        icon = reader.read();
    if (icon.isNull())
        std::fprintf(stderr, "norvane-icons: no icon %d in %s\n", index, qPrintable(set));
    return icon;
}

QImage Sized(const QImage& icon, int size)
{
    if (icon.size() == QSize(size, size))
        return icon;
    return icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int ExportAppIcon(const QString& set, int index, const QString& output)
{
    const QImage icon = IconOfSet(set, index);
    if (icon.isNull())
        return 1;
    std::vector<QImage> sizes;
    for (const int size : {16, 24, 32, 48, 64, 128})
        sizes.push_back(Sized(icon, size).convertToFormat(QImage::Format_ARGB32));
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteIconFile(sizes)) < 0 || !out.commit()) {
        std::fprintf(stderr, "norvane-icons: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

int ExportPng(const QString& set, int index, int size, const QString& output)
{
    QImage icon = size > 0 ? IconOfSet(set, index) : QImage();
    if (icon.isNull())
        return 1;
    icon = Sized(icon, size);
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
    if (args.size() == 5 && args[1] == QLatin1String("--app-ico"))
        return ExportAppIcon(args[2], args[3].toInt(), args[4]);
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
