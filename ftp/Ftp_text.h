#pragma once

#include <QCoreApplication>

#include <initializer_list>
#include <string>

// The client's own texts are written in English; under a Polish locale they
// come from translations/norvane-ftp_pl.ts (InstallTranslations in main).
// The server's replies and libcurl's messages are passed on as they come.
class FtpText final
{
    Q_DECLARE_TR_FUNCTIONS(FtpText)
};

// TEXT in UTF-8 with %1, %2... replaced by ARGUMENTS byte for byte: a file
// name that is not UTF-8 reaches the caller as the bytes it has on disk.
std::string Filled(const QString& text, std::initializer_list<std::string> arguments = {});
