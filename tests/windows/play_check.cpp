// Plays a WAV file through the tool's two players to the default output,
// run under wine by check_windows.py, which records what the output gets.
// Prints the format the players give the output; exits 0 when the play reached its
// end, 2 when it did not start, 3 when there is no output, 4 when it did
// not end in time.
//
//   norvane-play-check.exe <file.wav> player|device

#include "Mci_wave.h"
#include "Sound_player.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <cstdio>

namespace {

class Ender final : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == MciNotifyEvent::EventType()) {
            const auto* n = static_cast<MciNotifyEvent*>(event);
            QCoreApplication::exit(n->outcome == MCI_NOTIFY_SUCCESSFUL ? 0 : 2);
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 64;
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        std::printf("no output device\n");
        return 3;
    }
    const QAudioFormat f = PlaybackFormat(output, WaveFormat{8000, 1, SampleType::UInt8});
    std::printf("%s: %d Hz, %d channels, sample format %d\n", qPrintable(output.description()), f.sampleRate(),
                f.channelCount(), int(f.sampleFormat()));
    std::fflush(stdout);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(4); });
    SoundPlayer player;
    Ender ender;
    MciWave::DeviceId id = 0;
    if (args[2] == QLatin1String("device")) {
        id = MciWave::Open(&ender, args[1]);
        MciWave::Play(&ender, id, 0, MciWave::kNotGiven);
        if (id == 0 || MciWave::LastError() != 0)
            return 2;
    } else {
        QObject::connect(&player, &SoundPlayer::finished, &app, [] { QCoreApplication::exit(0); });
        if (!player.Play(args[1], false))
            return 2;
    }
    const int rc = app.exec();
    if (id != 0)
        MciWave::Close(&ender, id);
    return rc;
}
