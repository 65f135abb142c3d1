/*
 * Finds the technician's guide on disk and builds the paths of its pages. Folder tries the place
 * relative to the programs and then the install folder, asking Installed, which looks for the
 * start page that Page names. The language comes from the locale chosen for the program's texts.
 */
#include "Guide.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set by the build: the guide's folder relative to the programs' folder, and
// where an install puts it.
#ifndef NORVANE_GUIDE_FROM_BIN
#define NORVANE_GUIDE_FROM_BIN "../share/doc/norvane-service/guide"
#endif
#ifndef NORVANE_GUIDE_INSTALL_DIR
#define NORVANE_GUIDE_INSTALL_DIR "/usr/share/doc/norvane-service/guide"
#endif

// Kept by hand: a new id in the header has to be added here too.
QStringList GuideTopic::All()
{
    return {kBeforeYouStart, kWindows,        kSettings,     kFirewall,       kFinding,         kSameName,
            kUpdate,         kAfterUpdate,    kProblems,     kSymptoms,       kFirmwareFile,    kLoaderNotFound,
            kFirewallNotice, kProgrammingFailed, kRunNotAnswered, kNotFoundAgain, kUploadFailed, kFileChanged,
            kInterrupted,    kVoice,          kMicrophone,   kVoiceDelivery,  kHistory,         kExitCodes,
            kGlossary,       kGuideVersion};
}

QString Guide::Folder(const QString& programFolder)
{
    const QStringList candidates = {
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(NORVANE_GUIDE_FROM_BIN))),
        QDir::cleanPath(QStringLiteral(NORVANE_GUIDE_INSTALL_DIR)),
    };
    // Order matters: the folder beside the programs wins over the installed one. An empty folder
    // would give page paths relative to the working directory.
    for (const QString& folder : candidates) {
        // A Windows install knows only the folder beside the programs.
        if (folder.isEmpty())
            continue;
        // One language is enough, so the page in the other may still be absent.
        if (Installed(folder, QStringLiteral("pl")) || Installed(folder, QStringLiteral("en")))
            return folder;
    }
    return candidates.first();
}

QString Guide::FolderBesideProgram()
{
    return Folder(QCoreApplication::applicationDirPath());
}

QString Guide::Language()
{
    return ChosenLocale().language() == QLocale::Polish ? QStringLiteral("pl") : QStringLiteral("en");
}

// With folder /g, language pl and topic voice this gives /g/pl/topics/voice.html; whether the page
// exists is not checked.
QString Guide::Page(const QString& folder, const QString& language, const QString& topic)
{
    const QDir pages(QDir(folder).filePath(language));
    return topic.isEmpty() ? pages.filePath(QStringLiteral("index.html"))
                           : pages.filePath(QStringLiteral("topics/%1.html").arg(topic));
}

bool Guide::Installed(const QString& folder, const QString& language)
{
    return QFileInfo(Page(folder, language)).isFile();
}
