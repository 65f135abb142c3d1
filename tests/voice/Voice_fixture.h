/*
 * Gives the voice tests their inputs, their readers of results and their guards against a machine
 * that lacks SoX or the test sound server. MakeTone goes through RunSox to synthesise a file;
 * ReadHeader, Sha256 and Rms16 then judge what came out using Qt and plain arithmetic. The
 * prompter takes replies from the front of its queues and logs a question or dialog before it
 * replies, so a test fills the queues first and reads the log afterwards. The two macros at the
 * end return from the function they stand in, so they belong directly in a test function.
 */
#pragma once

// Pieces the voice tests share: a scripted prompter, WAV and MP3 fixtures
// made in the test, SoX probes of the results and the test sound server.

#include "Prompter.h"
#include "Wave_audio.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <deque>

namespace voicetest {

// Answers the questions in order (No when the script runs out) and records
// every message and dialog.
class ScriptedPrompter final : public Prompter
{
public:
    struct Message
    {
        QString text;
        QString caption;
        Icon icon;
        int buttons;
        Button defaultButton;
    };

    std::deque<Button> answers;
    std::deque<QString> openPaths;
    std::deque<QString> savePaths;
    QList<Message> messages;
    QList<FileDialog> dialogs;

    Button Ask(const QString& text, const QString& caption, Icon icon, int buttons, Button defaultButton) override
    {
        messages.append({text, caption, icon, buttons, defaultButton});
        // A box without a Yes button gets Ok and takes nothing from the script, so a plain notice
        // between two questions does not shift their answers.
        if (!(buttons & Yes))
            return Ok;
        if (answers.empty())
            return No;
        const Button answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString OpenFile(const FileDialog& dialog) override
    {
        dialogs.append(dialog);
        return Take(openPaths);
    }
    QString SaveFile(const FileDialog& dialog) override
    {
        dialogs.append(dialog);
        return Take(savePaths);
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }

private:
    // An exhausted queue gives a null QString, which stands for a cancelled dialog; front() on an
    // empty deque would be undefined.
    static QString Take(std::deque<QString>& paths)
    {
        if (paths.empty())
            return QString();
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
};

inline QString Sox()
{
    return QStandardPaths::findExecutable(QStringLiteral("sox"));
}

// Runs SoX; true on exit code 0.
inline bool RunSox(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess sox;
    // SoX writes its warnings and the report of its stat effect to standard error, so both
    // channels go into `output`.
    sox.setProcessChannelMode(QProcess::MergedChannels);
    sox.start(QStringLiteral("sox"), arguments);
    // False after 60 seconds and also when sox could not be started; a process still running then
    // is killed by the QProcess destructor.
    if (!sox.waitForFinished(60000))
        return false;
    if (output)
        *output = sox.readAll();
    return sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

// A sine tone of the given length in SoX's format options, e.g.
// {"-b", "16", "-e", "signed-integer"}.
inline bool MakeTone(const QString& path, int ms, int rate, int channels, const QStringList& encoding)
{
    // -n is SoX's null input, so synth supplies the sound. SoX applies format options to the file
    // that follows them, hence `encoding` right before the path. A length of 1750 ms is passed as
    // "1.750" seconds, and vol 0.5 halves the amplitude to leave headroom.
    return RunSox(QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                              QString::number(channels)}
                  + encoding
                  + QStringList{path, QStringLiteral("synth"), QString::number(ms / 1000.0, 'f', 3),
                                QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
                                QStringLiteral("0.5")});
}

struct WavHeader
{
    // Stays false, with the numbers at 0, when the file cannot be opened, is shorter than 12 bytes
    // or lacks the RIFF and WAVE marks.
    bool riffWave = false;
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    // The size the chunk's own header states; it is not compared with the bytes that follow.
    qint64 dataBytes = 0;
};

// The fields of a RIFF WAVE file's "fmt " and "data" chunks, read by hand.
inline WavHeader ReadHeader(const QString& path)
{
    WavHeader h;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return h;
    h.riffWave = true;
    // Little-endian, through quint8 so that bytes from 0x80 up are not sign-extended: 0x40 0x1F
    // gives 0x1F40 = 8000. Neither lambda checks its index; the loop condition and the "fmt " test
    // below do.
    auto u16 = [&](qsizetype at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(at + 4);
        // The last field read, the bits per sample, ends 24 bytes after the chunk's start: 8 of
        // chunk header and 16 of format.
        if (id == "fmt " && at + 24 <= bytes.size()) {
            h.formatTag = u16(at + 8);
            h.channels = u16(at + 10);
            h.sampleRate = int(u32(at + 12));
            h.bitsPerSample = u16(at + 22);
        } else if (id == "data") {
            h.dataBytes = size;
        }
        // RIFF pads an odd chunk to an even length without counting the pad byte: a size of 7
        // moves on by 8 + 7 + 1 = 16.
        at += 8 + size + (size & 1);
    }
    return h;
}

// An empty array when the file cannot be opened, which never equals the 32 bytes of a real digest.
inline QByteArray Sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The test sound server that scripts/start-test-audio starts, and only
// that one: the tests never record from or play to a real machine's sound.
inline QString AudioMissing()
{
    // Tested before Qt is asked for devices: with the variable unset, the defaults could be the
    // machine's own. An empty result means that nothing is missing.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral("no test sound server: run scripts/start-test-audio and export what it prints "
                              "(scripts/test does)");
    if (QMediaDevices::defaultAudioInput().isNull() || QMediaDevices::defaultAudioOutput().isNull())
        return QStringLiteral("the sound server at %1 offers no input or no output")
            .arg(qEnvironmentVariable("PULSE_SERVER"));
    return QString();
}

// Root mean square of a waveform's 16-bit samples.
inline double Rms16(const QByteArray& data)
{
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    const qsizetype n = data.size() / 2;
    if (n == 0)
        return 0;
    // One square reaches 32768 * 32768 = 2^30, so an int sum would overflow at the second
    // full-scale sample.
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(n));
}

// Collects the notifications posted to it.
class NotifyCatcher final : public QObject
{
public:
    QList<std::pair<std::uint32_t, std::uint32_t>> received;  // outcome, device

    // The cast relies on the type number alone. Other events must go on to QObject, which handles
    // timers and deferred deletion.
    bool event(QEvent* event) override
    {
        if (event->type() == MciNotifyEvent::EventType()) {
            const auto* n = static_cast<MciNotifyEvent*>(event);
            received.append({n->outcome, n->device});
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace voicetest

#define VOICE_NEEDS_SOX()                                                                                      \
    do {                                                                                                       \
        if (voicetest::Sox().isEmpty())                                                                        \
            QSKIP("sox is not installed");                                                                     \
    } while (false)

// The reason is fetched once and becomes the text of the skip, so the report says what to start.
#define VOICE_NEEDS_AUDIO()                                                                                    \
    do {                                                                                                       \
        const QString missing = voicetest::AudioMissing();                                                     \
        if (!missing.isEmpty())                                                                                \
            QSKIP(qPrintable(missing));                                                                        \
    } while (false)
