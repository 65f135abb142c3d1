#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <optional>

bool IsPolish(const QStringList& uiLanguages)
{
    // "pl", "pl-PL", "pl_PL.UTF-8"... all name Polish; "C" and an empty list do not.
    return !uiLanguages.isEmpty() && QLocale(uiLanguages.first()).language() == QLocale::Polish;
}

TranslationFiles ChooseTranslations(Program program, const QStringList& uiLanguages)
{
    if (IsPolish(uiLanguages)) {
        // The window's own texts are Polish already; Qt's dialogs and the
        // command line parser's texts come from Qt's Polish catalogue.
        if (program == Program::Cli)
            return {{QStringLiteral("norvane-cli_pl")}, {QStringLiteral("qtbase_pl")}};
        // The FTP client shows no text of Qt's.
        if (program == Program::Ftp)
            return {{QStringLiteral("norvane-ftp_pl")}, {}};
        return {{}, {QStringLiteral("qtbase_pl")}};
    }
    // English: the FTP client's texts are English in its source and it uses
    // none of the libraries'.
    if (program == Program::Ftp)
        return {};
    // The libraries' Polish texts get their English translation; the command
    // line's own texts and Qt's are English in their source.
    return {{QStringLiteral("norvane_en")}, {}};
}

namespace {

// Set by InstallTranslations: whether it chose Polish.
std::optional<bool> chosePolish;

bool Install(const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

bool InstallTranslations(Program program, const QStringList& uiLanguages)
{
    const TranslationFiles files = ChooseTranslations(program, uiLanguages);
    chosePolish = IsPolish(uiLanguages);
    bool ok = true;
    for (const QString& name : files.ours)
        ok = Install(name, QStringLiteral(":/i18n")) && ok;
    for (const QString& name : files.qt)
        ok = Install(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) && ok;
    return ok;
}

QLocale ChosenLocale()
{
    if (chosePolish.value_or(IsPolish(QLocale::system().uiLanguages())))
        return QLocale(QLocale::Polish, QLocale::Poland);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}
