#pragma once

#include <QLocale>
#include <QStringList>

// One language at a time. The window and the logic libraries are written in
// Polish and carry an English translation; the command-line tool is written in
// English and carries a Polish one, and so does the FTP client the upload
// runs (norvane-ftp). The first language of the user's list decides: Polish,
// or English for everything else.
enum class Program { Window, Cli, Ftp };

struct TranslationFiles
{
    QStringList ours; // .qm names embedded under :/i18n
    QStringList qt;   // Qt's own catalogues, from the system's Qt translations folder
};

bool IsPolish(const QStringList& uiLanguages);
TranslationFiles ChooseTranslations(Program program, const QStringList& uiLanguages);

// Loads and installs the chosen files into the running application; false when
// one of them could not be loaded (the program then shows its source texts).
bool InstallTranslations(Program program, const QStringList& uiLanguages = QLocale::system().uiLanguages());

// The locale of the language the texts are shown in: the one the last
// InstallTranslations chose, or before it ran, the one it would choose from
// the system's languages. Numbers inside translated texts follow it (a decimal
// comma under Polish, a point under English).
QLocale ChosenLocale();
