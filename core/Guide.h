#pragma once

#include <QString>
#include <QStringList>

// The technician's guide: HTML pages in Polish and English, installed in the
// package's documentation folder (<prefix>/share/doc/norvane-service/guide/pl
// and .../en). Its sections carry fixed ids, the same in both languages, so
// that a message box can offer the section that explains it. Each id also has
// a small page of its own, topics/<id>.html, that leads to the section: a
// desktop's "open" drops the #fragment of a file URL.
namespace GuideTopic {
inline const QString kBeforeYouStart = QStringLiteral("before-you-start");
inline const QString kWindows = QStringLiteral("windows");
inline const QString kSettings = QStringLiteral("settings");
inline const QString kFirewall = QStringLiteral("firewall");
inline const QString kFinding = QStringLiteral("finding");
inline const QString kSameName = QStringLiteral("same-name");
inline const QString kUpdate = QStringLiteral("update");
inline const QString kAfterUpdate = QStringLiteral("after-update");
inline const QString kProblems = QStringLiteral("problems");
inline const QString kSymptoms = QStringLiteral("symptoms");
inline const QString kFirmwareFile = QStringLiteral("firmware-file");
inline const QString kLoaderNotFound = QStringLiteral("loader-not-found");
inline const QString kFirewallNotice = QStringLiteral("firewall-notice");
inline const QString kProgrammingFailed = QStringLiteral("programming-failed");
inline const QString kRunNotAnswered = QStringLiteral("run-not-answered");
inline const QString kNotFoundAgain = QStringLiteral("not-found-again");
inline const QString kUploadFailed = QStringLiteral("upload-failed");
inline const QString kFileChanged = QStringLiteral("file-changed");
inline const QString kInterrupted = QStringLiteral("interrupted-update");
inline const QString kVoice = QStringLiteral("voice");
inline const QString kMicrophone = QStringLiteral("microphone");
inline const QString kVoiceDelivery = QStringLiteral("voice-delivery");
inline const QString kHistory = QStringLiteral("history");
inline const QString kExitCodes = QStringLiteral("exit-codes");
inline const QString kGlossary = QStringLiteral("glossary");
inline const QString kGuideVersion = QStringLiteral("guide-version");

// Every id above: each language's guide has all of them.
QStringList All();
} // namespace GuideTopic

// Where the guide is and which page to open.
class Guide final
{
public:
    // The guide beside a program in `programFolder`: the documentation folder
    // of the same prefix (which is also where the build tree renders it),
    // else the folder it was built to be installed in. When neither holds the
    // guide, the first: the place it belongs, for messages.
    static QString Folder(const QString& programFolder);
    static QString FolderBesideProgram();

    // "pl" or "en", after the language the texts are shown in.
    static QString Language();

    // The start page in a language, or the page that leads to one topic.
    static QString Page(const QString& folder, const QString& language, const QString& topic = QString());
    static bool Installed(const QString& folder, const QString& language);
};
