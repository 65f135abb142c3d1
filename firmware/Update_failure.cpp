#include "Update_failure.h"

#include "Discovery_service.h"
#include "Firmware_image.h"

#include <QCoreApplication>

namespace {

QString Text(const char* source)
{
    return QCoreApplication::translate("UpdateFailure", source);
}

// A message written for a page, on one line.
QString OneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
}

} // namespace

QString UpdateFailureText(UpdateFlow::Failure why, const UpdateFlow& flow)
{
    using Failure = UpdateFlow::Failure;
    const UpdateFlow::Plan& plan = flow.CurrentPlan();
    switch (why) {
    case Failure::None:
        return QString();
    case Failure::RestartNotTaken:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala %1 (port %2) nie przyjęła polecenia ponownego uruchomienia."))
            .arg(plan.exchange.ip)
            .arg(plan.restartPort);
    case Failure::NoNetwork:
        return NoNetworkText();
    case Failure::NoLoader:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program ładujący centrali nie odpowiedział. Sprawdź, czy centrala przeszła w "
                                      "tryb programu ładującego (przytrzymaj przez 10 sek. przycisk RESET w centrali) "
                                      "i czy Firewall przepuszcza odpowiedzi centrali."));
    case Failure::ExchangeStillAnswers: {
        const std::optional<LoaderHeard>& loader = flow.Session().HeldBack();
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program ładujący %1 odpowiedział, gdy centrala %2 nadal odpowiadała w sieci, "
                                      "więc nie został przyjęty i nic do niego nie wysłano. Centrala mogła nie "
                                      "przyjąć polecenia ponownego uruchomienia."))
            .arg(loader ? loader->Describe() : QString(), plan.exchange.ip);
    }
    case Failure::LoadersContend: {
        const auto& loaders = flow.Session().Contenders();
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Odpowiedziały dwa różne programy ładujące: %1 i %2. Nie wysłano programu do "
                                      "żadnego z nich. Odłącz obce urządzenie od sieci i ponów aktualizację."))
            .arg(loaders[0].Describe(), loaders[1].Describe());
    }
    case Failure::Programming:
        return OneLine(flow.Session().Why());
    case Failure::RunUnanswered:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Program centrali został zapisany, ale program ładujący nie potwierdził "
                                      "polecenia uruchomienia; centrala może już działać z nowym programem."));
    case Failure::NotFoundAgain:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure",
                                      "Centrala nie odpowiedziała w sieci po aktualizacji: jej program jest zapisany, "
                                      "interfejs konfiguracyjny nie."));
    case Failure::ImageNotWritten:
        return UploadPrepareFailedText();
    case Failure::Upload: {
        const ConfigUpload& upload = flow.Upload();
        return upload.failureReason.isEmpty() ? upload.labelKonf
                                              : QStringLiteral("%1: %2").arg(upload.labelKonf, upload.failureReason);
    }
    case Failure::Stopped:
        return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Przerwano"));
    }
    return QString();
}

QString RestartSentText(const QString& ip)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Polecenie ponownego uruchomienia wysłane do %1.")).arg(ip);
}

QString ProgramStartedText(const FirmwareImage& firmware)
{
    return Text(QT_TRANSLATE_NOOP("UpdateFailure", "Centrala uruchamia program w wersji %1."))
        .arg(firmware.VersionText());
}
