// norvane-cli voice: the chain from a terminal, run as the real program.
#include "Sim_process.h"
#include "Voice_fixture.h"
#include "Wav_file.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one run of the CLI gave back. exitCode stays -1 after a timeout or a death by signal, which
// is none of the codes the tests expect.
struct Run final
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Where the CLI run in `folder` keeps its records of part files.
QString Records(const QString& folder)
{
    // The "run" part is the folder that Prepare hands over as XDG_RUNTIME_DIR, so the two have to
    // change together.
    return QDir(folder).filePath(QStringLiteral("run/norvane-parts"));
}

// Sets up a run in `folder`, with a temporary folder ("tmp") and a runtime
// folder ("run") of its own there, and a data folder that cannot be made.
void Prepare(QProcess& cli, const QString& folder)
{
    // Relative names on the command line count from here, which lets the tests pass plain names
    // such as "in.wav".
    cli.setWorkingDirectory(folder);
    QDir(folder).mkdir(QStringLiteral("tmp"));
    QDir(folder).mkdir(QStringLiteral("run"));
    // Mode 0700, as the XDG rules ask of a runtime folder; mkdir alone would leave the mode to the
    // test's umask.
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Starts from the test's own environment, since PATH is still needed to find sox.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QDir(folder).filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(folder).filePath(QStringLiteral("run")));
    // Nothing can be created below /proc, not even by root, so a run has to manage without a data
    // folder wherever the test is started.
    env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/proc/no-data-folder"));
    cli.setProcessEnvironment(env);
    // Tests that wrap the CLI in a shell or in unshare read this name back with program() before
    // they set their own.
    cli.setProgram(QDir(SimProcess::BinDir()).filePath(QStringLiteral("norvane-cli")));
}

// Runs the CLI to its end with Prepare's folders and collects its exit code and both outputs. A
// program that cannot be started takes the same way out as one that runs over 60 seconds: an
// untouched Run, with -1 and empty texts.
Run RunCli(const QStringList& arguments, const QString& folder)
{
    QProcess cli;
    Prepare(cli, folder);
    cli.setArguments(arguments);
    cli.start();
    Run run;
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// Bytes divided by the rate are seconds only at one byte per frame, as in the 8-bit mono results:
// 24000 bytes at 8000 Hz are 3000 ms. Without a rate the answer is -1, which lies outside the
// ranges the tests accept.
double DurationMs(const QString& path)
{
    const voicetest::WavHeader h = voicetest::ReadHeader(path);
    return h.sampleRate > 0 ? 1000.0 * double(h.dataBytes) / h.sampleRate : -1;
}

} // namespace

// Runs the real program on files in a temporary folder and judges it by its exit code, its texts
// and what lies on the disk afterwards. Because Prepare gives it private "tmp" and "run" folders,
// anything the program forgets to remove shows up there and cannot be mistaken for another
// process's files.
class TestCliVoice final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase leaves out all tests of the class; SoX makes the inputs for nearly
    // all of them.
    void initTestCase() { VOICE_NEEDS_SOX(); }

    void makesTheExchangeFormat_data()
    {
        // `ms` is what has to remain of a tone of 3000 ms: --start 500 with --end 2250 keeps 1750,
        // --start 1000 alone keeps 2000, and --end 1000 alone keeps 1000.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("ms");
        QTest::newRow("whole file") << QStringLiteral("in.wav") << QStringList{} << 3000.0;
        QTest::newRow("trimmed, loud") << QStringLiteral("in.wav")
                                       << QStringList{QStringLiteral("--gain"), QStringLiteral("30"),
                                                      QStringLiteral("--start"), QStringLiteral("500"),
                                                      QStringLiteral("--end"), QStringLiteral("2250")}
                                       << 1750.0;
        // The value is joined to the option with an equals sign here, while the other rows give it
        // as an argument of its own; both forms have to work.
        QTest::newRow("start only") << QStringLiteral("in.wav") << QStringList{QStringLiteral("--start=1000")} << 2000.0;
        QTest::newRow("MP3") << QStringLiteral("in.mp3") << QStringList{QStringLiteral("--end"), QStringLiteral("1000")}
                             << 1000.0;
    }

    void makesTheExchangeFormat()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        QFETCH(double, ms);
        QTemporaryDir dir;
        const QString in = dir.filePath(input);
        // 44100 Hz in stereo differs from the wanted 8000 Hz mono, and the WAV row's 16 bits from
        // the wanted 8, so none of the three can come out right by being passed through unchanged.
        // The MP3 row takes SoX's default encoding.
        QVERIFY(voicetest::MakeTone(in, 3000, 44100, 2, input.endsWith(QLatin1String(".wav"))
                                                             ? QStringList{QStringLiteral("-b"), QStringLiteral("16")}
                                                             : QStringList{}));
        // Taken before the run and compared at the end: a conversion reads its input and must not
        // change it.
        const QByteArray before = voicetest::Sha256(in);
        // Relative names, from the caller's own folder.
        const Run run = RunCli(QStringList{QStringLiteral("voice")} + options
                                   + QStringList{input, QStringLiteral("out message.wav")},
                               dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The space in the name shows that it is handled as a single argument all the way to the
        // finished file.
        const QString out = dir.filePath(QStringLiteral("out message.wav"));
        const voicetest::WavHeader h = voicetest::ReadHeader(out);
        QVERIFY(h.riffWave);
        QCOMPARE(h.sampleRate, 8000);
        QCOMPARE(h.bitsPerSample, 8);
        QCOMPARE(h.channels, 1);
        // MP3 decoding may add a frame of padding.
        QVERIFY2(qAbs(DurationMs(out) - ms) <= (input.endsWith(QLatin1String(".mp3")) ? 60 : 20),
                 qPrintable(QString::number(DurationMs(out))));
        QVERIFY(run.out.contains(QStringLiteral("8000 Hz, 8 bits, mono")));
        QCOMPARE(voicetest::Sha256(in), before);
        // No temporary file or folder is left behind.
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
    }


    // A decoder's exit code 0 is not taken alone: a short or failed decoding
    // is refused with its reason, and OUT stays as it was; a decoding that
    // clipped is made and the clipping said.
    void theDecodersWordIsChecked_data()
    {
        // `decoder` is the body of a shell script that stands in for the real decoder. Its $1 is
        // the file to decode and its $2 the file to write, as the sox calls in the rows use them.
        // `says` is looked for in standard output when the expected code is 0, otherwise in
        // standard error.
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        // "trim 0 1" keeps the first of two seconds: a well-formed file and exit code 0, so
        // nothing but the length tells that half is missing.
        QTest::newRow("half, exit 0") << QStringLiteral("sox \"$1\" \"$2\" trim 0 1") << 1
                                      << QStringLiteral("Only 1.0 s of 2.0 s were decoded");
        // The same half file, but now standard error names the cause, and the message must speak
        // of the disk and not just of the missing second. The backslash before the backquote
        // reaches the shell, which would otherwise begin a command substitution there.
        QTest::newRow("FAIL, no space, exit 0")
            << QStringLiteral("sox \"$1\" \"$2\" trim 0 1; echo \"sox FAIL sox: \\`$2' error writing output file: "
                              "No space left on device\" >&2")
            << 1 << QStringLiteral("the disk of the temporary folder");
        // $$ is the shell that runs the script, so the decoder itself dies by the signal after it
        // has written a file. SIGTERM has the number 15.
        QTest::newRow("killed by TERM") << QStringLiteral("sox \"$1\" \"$2\" trim 0 1; kill -TERM $$") << 1
                                        << QStringLiteral("ended by signal 15");
        // The whole sound is decoded and only a warning is printed, so the run succeeds and
        // repeats the decoder's count of 27286.
        QTest::newRow("clipped") << QStringLiteral("sox \"$1\" \"$2\" && echo \"sox WARN sox: output clipped 27286 "
                                                   "samples; decrease volume?\" >&2")
                                 << 0 << QStringLiteral("the decoder clipped 27286 samples");
    }

    // Puts the row's script in place of the decoder through a settings file, converts over an
    // existing OUT and checks the code, the text and whether OUT changed.
    void theDecodersWordIsChecked()
    {
        QFETCH(QString, decoder);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // Two seconds of FLAC: a format that goes through the configured decoder, in the length
        // that the "2.0 s" of the first row counts on.
        QVERIFY(voicetest::RunSox({QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                   QStringLiteral("-c"), QStringLiteral("1"), dir.filePath(QStringLiteral("in.flac")),
                                   QStringLiteral("synth"), QStringLiteral("2"), QStringLiteral("sine"),
                                   QStringLiteral("440")}));
        const QString program = dir.filePath(QStringLiteral("decoder"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + decoder.toUtf8() + "\n");
            // Closed before the run, so that the whole text is on the disk and no write handle is
            // open when the script is executed.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Only the decoder is replaced; the conversion itself still uses the usual SoX.
        SettingsFile settings(QStringLiteral("[Tools]\nDecoder=%1\n").arg(program).toUtf8());
        QFile existing(dir.filePath(QStringLiteral("out.wav")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // Not audio at all, so the two outcomes cannot be confused: a refused run leaves these
        // bytes and their hash, a finished one leaves a header that says 8000 Hz.
        existing.write("the message that is on the exchange now");
        existing.close();
        const QByteArray before = voicetest::Sha256(existing.fileName());

        // --settings belongs to the program as a whole and therefore stands before the word
        // "voice".
        const Run run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("voice"),
                                QStringLiteral("in.flac"), QStringLiteral("out.wav")},
                               dir.path());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(says), qPrintable(run.out + run.err));
        if (exitCode != 0) {
            QVERIFY2(run.err.contains(QStringLiteral("out.wav was left as it was")), qPrintable(run.err));
            QCOMPARE(voicetest::Sha256(existing.fileName()), before);
        } else {
            QCOMPARE(voicetest::ReadHeader(existing.fileName()).sampleRate, 8000);
        }
        // Holds for failed runs as well: the private folder must go whether or not the decoder did
        // its work.
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
    }

    // Exit code 2 is expected where the arguments are wrong in themselves, clash with each other
    // or go beyond the input's length; 1 is expected where a file or folder is the obstacle. The
    // names used here are made by refusesBadInput, so a new row may need a new file there.
    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        const QString voice = QStringLiteral("voice"), in = QStringLiteral("in.wav"), out = QStringLiteral("out.wav");
        QTest::newRow("one file") << QStringList{voice, in} << 2 << QStringLiteral("needs IN and OUT");
        QTest::newRow("gain too high") << QStringList{voice, QStringLiteral("--gain"), QStringLiteral("31"), in, out}
                                       << 2 << QStringLiteral("between 0 and 30");
        QTest::newRow("gain not a number") << QStringList{voice, QStringLiteral("--gain"), QStringLiteral("loud"), in, out}
                                           << 2 << QStringLiteral("'loud'");
        QTest::newRow("start after end") << QStringList{voice, QStringLiteral("--start"), QStringLiteral("900"),
                                                        QStringLiteral("--end"), QStringLiteral("800"), in, out}
                                         << 2 << QStringLiteral("lies after");
        // The tone lasts 3000 ms, so 3001 is one past its end, and the message has to name the
        // real length.
        QTest::newRow("end past the length") << QStringList{voice, QStringLiteral("--end"), QStringLiteral("3001"), in, out}
                                             << 2 << QStringLiteral("3000 ms");
        QTest::newRow("missing input") << QStringList{voice, QStringLiteral("nothing.wav"), out} << 1
                                       << QStringLiteral("no such file");
        // The same 4000 junk bytes under two names: the .wav is refused on opening, the .mp3 when
        // its decoding fails.
        QTest::newRow("not audio") << QStringList{voice, QStringLiteral("junk.wav"), out} << 1
                                   << QStringLiteral("cannot open");
        QTest::newRow("does not decode") << QStringList{voice, QStringLiteral("junk.mp3"), out} << 1
                                         << QStringLiteral("cannot decode");
        QTest::newRow("no such folder") << QStringList{voice, in, QStringLiteral("no/such/out.wav")} << 1
                                        << QStringLiteral("no/such: ");
        // Start and end are equal, so neither lies after the other; the range is refused for being
        // empty, with a text of its own.
        QTest::newRow("empty range") << QStringList{voice, QStringLiteral("--start"), QStringLiteral("1000"),
                                                    QStringLiteral("--end"), QStringLiteral("1000"), in, out}
                                     << 2 << QStringLiteral("keeps no sound");
        QTest::newRow("start at the end") << QStringList{voice, QStringLiteral("--start"), QStringLiteral("3000"), in, out}
                                          << 2 << QStringLiteral("holds no sound");
        QTest::newRow("empty file") << QStringList{voice, QStringLiteral("empty.wav"), out} << 1
                                    << QStringLiteral("empty.wav holds no sound");
        // OUT naming IN, in every shape: never written, IN stays as it was.
        QTest::newRow("OUT is IN") << QStringList{voice, in, in} << 1 << QStringLiteral("refusing to write");
        // A name without an extension gets ".wav", so "in" turns into in.wav. The comparison with
        // IN has to come after that step.
        QTest::newRow("OUT is IN without .wav") << QStringList{voice, in, QStringLiteral("in")} << 1
                                                << QStringLiteral("refusing to write");
        // Another spelling of the same path, together with a cut: keeping just a part of the sound
        // does not make it acceptable to write over IN.
        QTest::newRow("OUT is IN, cut") << QStringList{voice, QStringLiteral("--start"), QStringLiteral("100"), in,
                                                       QStringLiteral("./in.wav")}
                                        << 1 << QStringLiteral("refusing to write");
        // link.wav is a symbolic link to in.wav, so the names differ and only the file behind them
        // is the same.
        QTest::newRow("OUT links to IN") << QStringList{voice, in, QStringLiteral("link.wav")} << 1
                                         << QStringLiteral("refusing to write");
        // Opening a FIFO for writing waits for a reader. Without the refusal the run would hang
        // until RunCli's 60 seconds were over.
        QTest::newRow("FIFO") << QStringList{voice, in, QStringLiteral("fifo.wav")} << 1
                              << QStringLiteral("not a plain file");
        // device.wav is a link to /dev/null: what counts is the kind of file it leads to, not its
        // name.
        QTest::newRow("device") << QStringList{voice, in, QStringLiteral("device.wav")} << 1
                                << QStringLiteral("not a plain file");
        QTest::newRow("folder") << QStringList{voice, in, QStringLiteral("box.wav")} << 1
                                << QStringLiteral("box.wav: it is a folder");
        // A device is refused under its own name, never given ".wav".
        QTest::newRow("device by its path") << QStringList{voice, in, QStringLiteral("/dev/null")} << 1
                                            << QStringLiteral("/dev/null: it is not a plain file");
        // Many file systems take IN.WAV for in.wav: refused on every one.
        QTest::newRow("OUT is IN in capitals") << QStringList{voice, in, QStringLiteral("IN.WAV")} << 1
                                               << QStringLiteral("only in letter case");
        // in.wav would become box.wav/in.wav and other/IN.mp3 would become box.wav/IN.wav, which
        // differ in letter case alone. The folder "other" is not made, so the clash has to be
        // found from the names, before the inputs are opened.
        QTest::newRow("two outputs by case") << QStringList{voice, QStringLiteral("--out-dir"), QStringLiteral("box.wav"),
                                                            in, QStringLiteral("other/IN.mp3")}
                                             << 2 << QStringLiteral("would both become box.wav/IN.wav");
        QTest::newRow("shorter than 1 ms") << QStringList{voice, QStringLiteral("short.wav"), out} << 1
                                           << QStringLiteral("short.wav is too short: less than 1 ms");
    }

    // Builds one folder with all the obstacles the rows name, runs the row's arguments in it and
    // then checks that nothing in the folder was changed, replaced or added.
    void refusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 3000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        for (const char* junk : {"junk.wav", "junk.mp3"}) {
            QFile file(dir.filePath(QLatin1String(junk)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Long enough not to pass for an empty file, and without the marks of any sound
            // format.
            file.write(QByteArray(4000, 'j'));
        }
        Waveform empty;
        QVERIFY(WriteWavFile(dir.filePath(QStringLiteral("empty.wav")), empty));
        // Seven frames at 8000 Hz: sound, but not a whole millisecond.
        Waveform tiny;
        tiny.format = WaveFormat{8000, 1, SampleType::Int16};
        // 14 bytes of 16-bit mono are 7 frames, and 7 / 8000 s is 0.875 ms; an eighth frame would
        // make it a full millisecond.
        tiny.data = QByteArray(14, '\x40');
        QVERIFY(WriteWavFile(dir.filePath(QStringLiteral("short.wav")), tiny));
        // A relative target is resolved from the link's own folder, so this leads to the in.wav
        // beside it.
        QVERIFY(QFile::link(QStringLiteral("in.wav"), dir.filePath(QStringLiteral("link.wav"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("device.wav"))));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.wav"))).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("box.wav")));
        // An existing message that every failure leaves as it was.
        QFile existing(dir.filePath(QStringLiteral("out.wav")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the old message");
        existing.close();
        const QByteArray before = voicetest::Sha256(existing.fileName());
        const QByteArray input = voicetest::Sha256(dir.filePath(QStringLiteral("in.wav")));

        const Run run = RunCli(arguments, dir.path());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(voicetest::Sha256(existing.fileName()), before);
        QCOMPARE(voicetest::Sha256(dir.filePath(QStringLiteral("in.wav"))), input);
        // Eight entries: in.wav, junk.wav, junk.mp3, empty.wav, short.wav, out.wav and the links
        // link.wav and device.wav. QDir leaves out the FIFO unless QDir::System is given, and
        // QDir::Files leaves out the folders. A ninth entry would be a part file or an unwanted
        // result, so adding a file above means changing this number.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 8);
        // This file would lie outside the test's folder, where the count above cannot see it.
        if (arguments.contains(QStringLiteral("/dev/null")))
            QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/null.wav")));
        // The kinds are checked as well as the contents: a finished file renamed over the link,
        // the folder or the FIFO would put a plain file in its place.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.wav"))).isSymLink());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("box.wav"))).isDir());
        struct stat fifo{};
        // lstat looks at the entry without opening it, so the FIFO cannot block the test.
        QVERIFY(::lstat(QFile::encodeName(dir.filePath(QStringLiteral("fifo.wav"))).constData(), &fifo) == 0);
        QVERIFY(S_ISFIFO(fifo.st_mode));
    }

    // A batch in the inputs' own folder: an input's result that would land on
    // an input (its own or another's) is refused and said; the rest go on.
    void aBatchNeverWritesOverAnInput()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("greeting.wav")), 1000, 44100, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("greeting.mp3")), 1000, 44100, 1, {}));
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("hours.mp3")), 1000, 44100, 1, {}));
        const QStringList names{QStringLiteral("greeting.wav"), QStringLiteral("greeting.mp3"), QStringLiteral("hours.mp3")};
        QList<QByteArray> before;
        // All three files are hashed, including greeting.mp3, which is not passed to the run and
        // must be left alone too.
        for (const QString& name : names)
            before << voicetest::Sha256(dir.filePath(name));
        // With "." as the output folder, greeting.wav would become ./greeting.wav, which is the
        // input itself, while hours.mp3 becomes hours.wav, a new name.
        const Run run = RunCli(QStringList{QStringLiteral("voice"), QStringLiteral("--out-dir"), QStringLiteral(".")}
                                   + QStringList{names[0], names[2]},
                               dir.path());
        // One refused input is enough for code 1, even though the other message was made.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("refusing to write ./greeting.wav")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("1 of 2")), qPrintable(run.err));
        QCOMPARE(voicetest::ReadHeader(dir.filePath(QStringLiteral("hours.wav"))).sampleRate, 8000);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(voicetest::Sha256(dir.filePath(names[i])), before[i]);
    }

    // A disk that fills up during the conversion is said to be full; the old
    // message stays and no part is left.
    void aFullDiskIsSaidSo()
    {
        QTemporaryDir dir;
        // 20 seconds at 8000 bytes each make a result of 160000 bytes, more than twice the 65536
        // bytes of the small disk, so the space runs out in the middle of writing.
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 20000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        const QString small = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("small")));
        QProcess cli;
        Prepare(cli, dir.path());
        // Read before setProgram replaces it; the shell script below gets it as an argument.
        const QString program = cli.program();
        // A 64 KiB disk of its own, in a mount namespace of the test's own.
        cli.setProgram(QStringLiteral("unshare"));
        // unshare -r maps the user to root and -m gives a mount namespace, so the mount needs no
        // real root rights and ends with the process. Code 99 marks a failed mount, apart from the
        // CLI's own codes. After the shift, "$@" is the CLI with its arguments. Its code is saved
        // at once, because ls and cat would overwrite $?. "printf old" writes no line end, which
        // is why the text checked below ends exactly in "old".
        cli.setArguments({QStringLiteral("-rm"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=64k none \"$1\" || exit 99; "
                                         "d=$1; printf old > \"$d/m.wav\"; shift; \"$@\"; code=$?; ls -A \"$d\" >&2; "
                                         "cat \"$d/m.wav\" >&2; exit $code"),
                          QStringLiteral("sh"), small, program, QStringLiteral("voice"), QStringLiteral("in.wav"),
                          small + QStringLiteral("/m.wav")});
        cli.start();
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // A system that forbids such mounts says nothing about the CLI, so the test is skipped and
        // not failed.
        if (cli.exitCode() == 99 || cli.error() == QProcess::FailedToStart)
            QSKIP(qPrintable(QStringLiteral("no tmpfs of our own here: ") + err));
        QCOMPARE(cli.exitCode(), 1);
        // The message must name the folder that is full, as the temporary folder lies on another
        // disk and could be meant as well.
        QVERIFY2(err.contains(QStringLiteral("the disk is full (") + small + QLatin1Char(')')), qPrintable(err));
        // What the folder held afterwards, and the old message's bytes.
        QVERIFY2(err.endsWith(QStringLiteral("m.wav\nold")), qPrintable(err));
    }

    // Checks the usage lines of the command's own help and of the program's general help, which
    // have to name the form with --out-dir as well.
    void theHelpShowsBothShapes()
    {
        QTemporaryDir dir;
        const Run run = RunCli({QStringLiteral("voice"), QStringLiteral("--help")}, dir.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("norvane-cli voice [options] IN OUT | [options] --out-dir DIR IN...\n")),
                 qPrintable(run.out));
        // The help must not promise this, since the tool reports clipped samples when there are
        // some.
        QVERIFY(!run.out.contains(QStringLiteral("never clipped")));
        const Run top = RunCli({QStringLiteral("--help")}, dir.path());
        QVERIFY2(top.out.contains(QStringLiteral("  voice --out-dir DIR IN... [--gain N]")), qPrintable(top.out));
    }

    // Ctrl-C in a terminal (SIGINT to the whole foreground group) or a
    // SIGTERM to the CLI alone, in the middle of a long conversion: the tool
    // stops at once and OUT stays byte for byte as it was.
    void aSignalLeavesOutAlone_data()
    {
        // The codes follow the shell's rule of 128 plus the signal's number: SIGINT 2 gives 130,
        // SIGTERM 15 gives 143 and SIGHUP 1 gives 129. `toGroup` chooses between the whole process
        // group and the CLI's process alone.
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("Ctrl-C in the terminal") << int(SIGINT) << true << 130;
        QTest::newRow("SIGTERM to the CLI") << int(SIGTERM) << false << 143;
        QTest::newRow("the terminal hangs up") << int(SIGHUP) << false << 129;
    }

    // Starts a conversion that would last a minute, sends the signal once it is under way and
    // checks that the CLI ends quickly with the right code, leaves OUT alone and takes its child
    // process with it.
    void aSignalLeavesOutAlone()
    {
        QFETCH(int, signal);
        QFETCH(bool, toGroup);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 2000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // SoX as a terminal's Ctrl-C would leave it: a partial file and exit
        // code 0 on SIGINT or SIGTERM; until then a long conversion.
        const QString sox = dir.filePath(QStringLiteral("slow-sox"));
        {
            // A call whose second argument is -r is taken for the conversion; any other is passed
            // on to the real sox by exec. The script counts on the output file being argument 12
            // of that call, so a change to the CLI's SoX arguments has to be followed here.
            QFile script(sox);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The trap is set and the partial file written before "converting" appears, so that
            // file's existence means the script is ready for a signal. The sleep runs in the
            // background because a shell runs a trap only after a foreground command has ended,
            // while "wait" is interrupted at once.
            script.write("#!/bin/sh\ncase \"$2\" in -r)\n"
                         "  trap 'exit 0' INT TERM; echo partial > \"${12}\"; echo $$ > \"$(dirname \"$0\")/converting\"\n"
                         "  sleep 60 & wait; exit 0;;\nesac\nexec sox \"$@\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        SettingsFile settings(QStringLiteral("[Tools]\nSox=%1\n").arg(sox).toUtf8());
        const QString out = dir.filePath(QStringLiteral("out.wav"));
        // A proper older message, in 8 bits and 700 ms long, so neither the partial file nor a new
        // 2000 ms result could have its hash.
        QVERIFY(voicetest::MakeTone(out, 700, 8000, 1, {QStringLiteral("-b"), QStringLiteral("8")}));
        const QByteArray before = voicetest::Sha256(out);

        QProcess cli;
        Prepare(cli, dir.path());
        // A group of its own, as a terminal gives a foreground job.
        cli.setChildProcessModifier([] { ::setpgid(0, 0); });
        cli.setArguments({QStringLiteral("--settings"), settings.Path(), QStringLiteral("voice"), QStringLiteral("in.wav"),
                          QStringLiteral("out.wav")});
        cli.start();
        QVERIFY(cli.waitForStarted());
        const QString converting = dir.filePath(QStringLiteral("converting"));
        // Without this wait the signal could arrive before the conversion began, and the test
        // would say nothing about stopping one.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(converting), 20000);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto pid = static_cast<pid_t>(cli.processId());
        // A negative number addresses a whole process group. The setpgid in the child made the CLI
        // the leader of its own group, so the group's number is its pid and the test program, in
        // another group, is not hit.
        QCOMPARE(::kill(toGroup ? -pid : pid, signal), 0);
        QVERIFY(cli.waitForFinished(20000));
        // Far below the script's 60 seconds of sleep, so a CLI that merely waited for its tool
        // would fail here.
        QVERIFY2(elapsed.elapsed() < 10000, "the conversion was not stopped at once");
        // The CLI has to catch the signal, tidy up and exit by itself; a process that the signal
        // killed would be reported as CrashExit.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), exitCode);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("interrupted")) && err.contains(QStringLiteral("left as it was")),
                 qPrintable(err));
        QCOMPARE(voicetest::Sha256(out), before);
        // No part file beside OUT, no private folder, no record.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
        // The records name part files for a later run to remove; after an orderly stop none may
        // remain.
        QVERIFY(QDir(Records(dir.path())).entryList(QDir::Files).isEmpty());
        // And the tool is gone with everything it started.
        QFile pidFile(converting);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        // The script wrote its own process number with a line end, hence trimmed().
        const auto toolPid = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
        // Signal 0 sends nothing and only asks whether the process exists. It may still be listed
        // until its new parent has reaped it, so the question is repeated for up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(toolPid, 0) != 0, 5000);
    }

    // Every path where the system takes it, not where its text points: the
    // bytes land in the file the kernel opens under that name, a link stays
    // a link, and the file the text suggests (the decoy) is untouched.
    void writesWhereTheSystemResolves_data()
    {
        // `out` is the argument as typed, `landsAt` the file the kernel reaches by it, and `decoy`
        // the file one would reach by working on the text alone.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("landsAt");
        QTest::addColumn<QString>("decoy");
        // "sub" and "linked" lead to real/deep.
        QTest::newRow("'..' after a linked folder") << QStringLiteral("sub/../victim.wav")
                                                     << QStringLiteral("real/victim.wav") << QStringLiteral("victim.wav");
        // linked/msg.wav is real/deep/msg.wav, a link to ../target.wav. Counted from real/deep
        // that is real/target.wav; counted from the name "linked" it would be target.wav.
        QTest::newRow("relative link in a linked folder") << QStringLiteral("linked/msg.wav")
                                                          << QStringLiteral("real/target.wav")
                                                          << QStringLiteral("target.wav");
        // first.wav leads to sub/middle.wav, which is real/deep/middle.wav, and that one leads to
        // ../last.wav, so real/last.wav. Each link has to be counted from the folder it really
        // lies in.
        QTest::newRow("chain of relative links") << QStringLiteral("first.wav") << QStringLiteral("real/last.wav")
                                                 << QStringLiteral("last.wav");
    }

    // Builds the links once for all rows, converts to the row's name and then looks at the target,
    // the decoy, the links and the folder that holds them.
    void writesWhereTheSystemResolves()
    {
        QFETCH(QString, out);
        QFETCH(QString, landsAt);
        QFETCH(QString, decoy);
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
        QVERIFY(voicetest::MakeTone(at("in.wav"), 500, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        QVERIFY(QDir().mkpath(at("real/deep")));
        QVERIFY(QFile::link(QStringLiteral("real/deep"), at("sub")));
        QVERIFY(QFile::link(QStringLiteral("real/deep"), at("linked")));
        // In real/deep: "msg.wav" and "middle.wav" count from real/deep.
        QVERIFY(QFile::link(QStringLiteral("../target.wav"), at("real/deep/msg.wav")));
        QVERIFY(QFile::link(QStringLiteral("sub/middle.wav"), at("first.wav")));
        QVERIFY(QFile::link(QStringLiteral("../last.wav"), at("real/deep/middle.wav")));
        // Each file starts with its own name as content, so afterwards the decoy can be compared
        // byte for byte, while the target must have turned into a WAV file.
        for (const QString& name : {landsAt, decoy}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }

        const Run run = RunCli({QStringLiteral("voice"), QStringLiteral("in.wav"), out}, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(voicetest::ReadHeader(dir.filePath(landsAt)).sampleRate, 8000);
        QFile untouched(dir.filePath(decoy));
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), decoy.toUtf8());
        for (const char* link : {"real/deep/msg.wav", "first.wav", "real/deep/middle.wav"})
            QVERIFY(QFileInfo(at(link)).isSymLink());
        // Nothing else appeared: no part, no file beside the links.
        QCOMPARE(QDir(at("real/deep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("middle.wav"), QStringLiteral("msg.wav")}));
    }

    // The input too: "sub/../tone.mp3" is decoded from where the system
    // finds it, not from ./tone.mp3.
    void readsWhereTheSystemResolves()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("real/deep"))));
        QVERIFY(QFile::link(QStringLiteral("real/deep"), dir.filePath(QStringLiteral("sub"))));
        // The two tones differ in length, 400 ms here and 2000 ms for the one in the test's
        // folder, so the length of the result tells which was read.
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("real/tone.mp3")), 400, 44100, 1, {}));
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("tone.mp3")), 2000, 44100, 1, {}));
        const Run run = RunCli({QStringLiteral("voice"), QStringLiteral("sub/../tone.mp3"), QStringLiteral("out.wav")},
                               dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const double ms = DurationMs(dir.filePath(QStringLiteral("out.wav")));
        // Leaves room for the padding of MP3 around 400 ms and stays far away from the other
        // file's 2000 ms.
        QVERIFY2(ms > 300 && ms < 600, qPrintable(QString::number(ms)));
    }

    // On a file system that does not tell case apart (FAT, here through
    // FUSE, where each spelling even gets an inode number of its own),
    // IN.WAV is the input: refused, and the input keeps its bytes.
    void aCaseBlindDiskKeepsTheInput()
    {
        // The sbin folders are named outright because the PATH of an ordinary user often lacks
        // them.
        const QString mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
        if (mkfs.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty())
            QSKIP("fusefat or mkfs.vfat is not installed (the stand-in: refusesBadInput, 'OUT is IN in capitals')");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("fat.img"));
        {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Growing the empty file gives a 4 MiB image for mkfs.vfat to format, without a real
            // device.
            QVERIFY(file.resize(4 * 1024 * 1024));
        }
        QProcess format;
        format.start(mkfs, {image});
        QVERIFY(format.waitForFinished(20000) && format.exitCode() == 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fat")));
        const QString fat = dir.filePath(QStringLiteral("fat"));

        QProcess cli;
        Prepare(cli, dir.path());
        const QString program = cli.program();
        // Mounted in a mount namespace of the test's own; the input made
        // there, the CLI run on it, then what became of the input.
        cli.setProgram(QStringLiteral("unshare"));
        // Code 99 means the mount failed, 98 that the tone could not be made. The input's hash is
        // taken before the CLI runs and compared afterwards, giving KEPT; TWO-INODES tells that
        // both spellings had different inode numbers. All of it goes to standard error after the
        // CLI's own text, with the listing last. The CLI's code is saved first, as each later
        // command overwrites $?.
        cli.setArguments({QStringLiteral("-rm"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("fusefat -o rw+ \"$1\" \"$2\" >/dev/null 2>&1 || exit 99; d=$2; shift 2; "
                                         "sox -n -r 8000 -b 16 \"$d/in.wav\" synth 0.3 sine 440 || exit 98; "
                                         "sum=$(sha256sum < \"$d/in.wav\"); "
                                         "ino=$(stat -c %i \"$d/in.wav\"); up=$(stat -c %i \"$d/IN.WAV\"); "
                                         "\"$@\" voice \"$d/in.wav\" \"$d/IN.WAV\"; code=$?; "
                                         "[ \"$(sha256sum < \"$d/in.wav\")\" = \"$sum\" ] && echo KEPT >&2; "
                                         "[ \"$ino\" != \"$up\" ] && echo TWO-INODES >&2; ls -A \"$d\" >&2; "
                                         "fusermount -u \"$d\" 2>/dev/null || umount \"$d\"; exit $code"),
                          QStringLiteral("sh"), image, fat, program});
        cli.start();
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // Only the failed mount is skipped; code 98 is not and fails at the comparison with 1
        // below.
        if (cli.exitCode() == 99 || cli.error() == QProcess::FailedToStart)
            QSKIP(qPrintable(QStringLiteral("FUSE cannot be mounted here: ") + err));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("refusing to write")) && err.contains(QStringLiteral("KEPT")),
                 qPrintable(err));
        // Only the input on the disk: no part file, nothing under another case.
        QVERIFY2(err.trimmed().endsWith(QStringLiteral("\nin.wav")), qPrintable(err));
        // With equal inode numbers, a comparison of the files' identity could already have found
        // that they are one. That is still a pass, so it is noted and not failed.
        if (!err.contains(QStringLiteral("TWO-INODES")))
            qInfo("this FUSE gives both spellings one inode number; the case rule was not the only guard");
    }

    // A reader that goes away ("| head -1") ends nothing: the batch makes
    // every message and leaves no temporary folder.
    void aClosedPipeEndsNothing()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            QVERIFY(voicetest::MakeTone(dir.filePath(QLatin1String(name)), 500, 8000, 1,
                                        {QStringLiteral("-b"), QStringLiteral("16")}));
        // An output folder has to exist beforehand; the CLI does not make it.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("o")));
        QProcess shell;
        Prepare(shell, dir.path());
        const QString program = shell.program();
        shell.setProgram(QStringLiteral("bash"));
        // head leaves after one line, so later output meets a closed pipe. PIPESTATUS[0] is the
        // CLI's exit code, where $? would be that of head; it is a feature of bash, which is why
        // plain sh is not used here.
        shell.setArguments({QStringLiteral("-c"),
                            QStringLiteral("\"$@\" | head -1; exit ${PIPESTATUS[0]}"), QStringLiteral("bash"), program,
                            QStringLiteral("voice"), QStringLiteral("--out-dir"), QStringLiteral("o"),
                            QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
        shell.start();
        QVERIFY(shell.waitForFinished(60000));
        // A CLI killed by SIGPIPE would show up as 128 + 13 = 141.
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        QCOMPARE(shell.readAllStandardOutput().count('\n'), 1);
        // The line that head let through proves little about the batch, so all three files are
        // looked at.
        for (const char* name : {"o/a.wav", "o/b.wav", "o/c.wav"})
            QCOMPARE(voicetest::ReadHeader(dir.filePath(QLatin1String(name))).sampleRate, 8000);
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
    }

    // A name that is not UTF-8 has no name here: refused, nothing made
    // (two such names would otherwise both become one file).
    void namesThatAreNotUtf8AreRefused()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 500, 8000, 1,
                                    {QStringLiteral("-b"), QStringLiteral("16")}));
        QProcess shell;
        Prepare(shell, dir.path());
        const QString program = shell.program();
        shell.setProgram(QStringLiteral("sh"));
        // Octal 377 is the byte 0xFF, which occurs in no UTF-8 text. The shell's printf makes it,
        // as QProcess takes its arguments as QStrings. With exec the shell gives way to the CLI,
        // so the exit code is the CLI's own.
        shell.setArguments({QStringLiteral("-c"), QStringLiteral("exec \"$1\" voice in.wav \"$(printf 'x\\377.wav')\""),
                            QStringLiteral("sh"), program});
        shell.start();
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 2);
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("not valid UTF-8")), qPrintable(err));
        // The input is still the only file, hidden ones included: nothing was written under a
        // repaired or shortened name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("in.wav")});
    }

    // Always WAV, whatever the name; a name without an extension gets ".wav".
    // With --out-dir, several inputs at once. Each result's peak and clipped
    // samples are printed.
    void alwaysWavAndBatches()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("a.wav")), 1000, 44100, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("b.mp3")), 1000, 44100, 2, {}));
        // The name says .raw and is kept as it is, but the content must still be a WAV file.
        Run run = RunCli({QStringLiteral("voice"), QStringLiteral("a.wav"), QStringLiteral("message.raw")}, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(voicetest::ReadHeader(dir.filePath(QStringLiteral("message.raw"))).riffWave);
        // One second at 8000 Hz makes the 8000 samples. The tone has half amplitude, about -6
        // dBFS, so the peak has to be negative and nothing may be clipped.
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("message.raw: peak -\\d+\\.\\d dBFS, 0 clipped samples of 8000"))),
                 qPrintable(run.out));

        run = RunCli({QStringLiteral("voice"), QStringLiteral("a.wav"), QStringLiteral("message")}, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The extension is added to the name; no file without it may appear beside the result.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("message"))));
        QCOMPARE(voicetest::ReadHeader(dir.filePath(QStringLiteral("message.wav"))).sampleRate, 8000);

        QDir(dir.path()).mkdir(QStringLiteral("out"));
        run = RunCli({QStringLiteral("voice"), QStringLiteral("--gain"), QStringLiteral("6"), QStringLiteral("--out-dir"),
                      QStringLiteral("out"), QStringLiteral("a.wav"), QStringLiteral("b.mp3")},
                     dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // b.mp3 comes out as out/b.wav: in a batch the input's extension is replaced, not
        // extended.
        for (const char* name : {"out/a.wav", "out/b.wav"}) {
            const voicetest::WavHeader h = voicetest::ReadHeader(dir.filePath(QLatin1String(name)));
            QCOMPARE(h.sampleRate, 8000);
            QCOMPARE(h.bitsPerSample, 8);
            QVERIFY2(run.out.contains(QLatin1String(name) + QStringLiteral(": peak")), qPrintable(run.out));
        }

        // A batch goes on past a bad input and then says how many failed.
        run = RunCli({QStringLiteral("voice"), QStringLiteral("--out-dir"), QStringLiteral("out"),
                      QStringLiteral("nothing.wav"), QStringLiteral("a.wav")},
                     dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("1 of 2")), qPrintable(run.err));
        // out/a.wav is already there from the run before, so the printed line is what shows that
        // the batch went on after the bad input and made it again.
        QVERIFY(run.out.contains(QStringLiteral("out/a.wav: 8000 Hz")));
        // The folder "nowhere" does not exist and is not created for the caller; the run fails and
        // says so.
        run = RunCli({QStringLiteral("voice"), QStringLiteral("--out-dir"), QStringLiteral("nowhere"), QStringLiteral("a.wav")},
                     dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(QStringLiteral("no such folder")));
    }

    // A part file and a private folder left by a run that was killed outright
    // go at the next start.
    void aKilledRunsPartGoesAtTheNextStart()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 500, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // A process number that was in use and is free again.
        QProcess gone;
        qint64 deadPid = 0;
        // processId() returns 0 once the process has ended, so the number is taken when the
        // started signal comes. Waiting for the end then reaps the process and frees its number.
        connect(&gone, &QProcess::started, this, [&] { deadPid = gone.processId(); });
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        QVERIFY(deadPid > 0);
        const QString part = dir.filePath(QStringLiteral(".old.wav.x1.norvane-part"));
        // The temporary QFile creates the empty file and closes it at the end of the statement.
        QFile(part).open(QIODevice::WriteOnly);
        QDir().mkpath(Records(dir.path()));
        // The record's name begins with the dead process's number and its content is the path of
        // the part, so a later run can tell that the owner is gone and where the part lies,
        // whatever folder that is.
        QFile record(QDir(Records(dir.path())).filePath(QStringLiteral("%1.x1").arg(deadPid)));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(QFile::encodeName(part));
        record.close();
        // And the private folder it had.
        const QString folder = dir.filePath(QStringLiteral("tmp/norvane-voice-%1-x1y2z3").arg(deadPid));
        // The temporary folder carries the process number in its own name. The file put into it
        // makes sure that a folder with something inside is removed too.
        QVERIFY(QDir().mkpath(folder));
        QFile(QDir(folder).filePath(QStringLiteral("dw1ABCD.TMP.wav"))).open(QIODevice::WriteOnly);
        // This run writes another name, new.wav, so the old part can go only as a leftover and not
        // by being used again.
        const Run run = RunCli({QStringLiteral("voice"), QStringLiteral("in.wav"), QStringLiteral("new.wav")}, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(QDir(dir.filePath(QStringLiteral("tmp"))).isEmpty());
        // Neither the dead run's record nor one of the new run may remain.
        QVERIFY(QDir(Records(dir.path())).entryList(QDir::Files).isEmpty());
    }

    // A new message gets the permissions the caller's umask gives; a
    // replaced one keeps its own. As root, also a stranger's file keeps its
    // owner and group, and a new file in a set-group-ID folder takes the
    // folder's group.
    void ownerGroupAndModeFollowTheOldFile()
    {
        QTemporaryDir dir;
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("in.wav")), 500, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // Giving a file to another owner takes root, so the rows for a stranger's file and the
        // shared folder are added only then.
        const bool root = ::geteuid() == 0;
        const uid_t stranger = 4321;
        const gid_t strangers = 8765;
        // Makes an empty file with exactly the given mode. chmod is called separately because the
        // umask would trim a mode given on creation; `theirs` also hands the file over, which
        // works for root alone.
        const auto make = [&](const QString& path, mode_t mode, bool theirs) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
            if (theirs)
                QVERIFY(::chown(QFile::encodeName(path).constData(), stranger, strangers) == 0);
        };
        const QString kept = dir.filePath(QStringLiteral("kept.wav"));
        // The umask 077 used below could not produce 0640, so finding this mode afterwards proves
        // that it was taken from the old file.
        make(kept, 0640, false);
        const QString theirs = dir.filePath(QStringLiteral("theirs.wav"));
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QStringList names{QStringLiteral("new.wav"), QStringLiteral("kept.wav")};
        if (root) {
            make(theirs, 0664, true);
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
            QVERIFY(::chown(QFile::encodeName(shared).constData(), 0, strangers) == 0);
            // The leading 2 is the set-group-ID bit, which makes new files in the folder take its
            // group.
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), 02775) == 0);
            names << QStringLiteral("theirs.wav") << QStringLiteral("shared/new.wav");
        }
        for (const QString& name : names) {
            // Not RunCli, because the umask has to be set in the child.
            QProcess cli;
            Prepare(cli, dir.path());
            // Runs in the child before the CLI is started, so the test's own umask stays as it is.
            cli.setChildProcessModifier([] { ::umask(077); });
            cli.setArguments({QStringLiteral("voice"), QStringLiteral("in.wav"), name});
            cli.start();
            QVERIFY(cli.waitForFinished(60000));
            QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        }
        struct stat info{};
        QVERIFY(::stat(QFile::encodeName(dir.filePath(QStringLiteral("new.wav"))).constData(), &info) == 0);
        // A new file asks for 0666, and the umask 077 takes away all rights of group and others:
        // 0600.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QVERIFY(::stat(QFile::encodeName(kept).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, 0640u);
        // The checks for new.wav and kept.wav have run by now; the skip leaves out just those that
        // need root.
        if (!root)
            QSKIP("owner and group of a stranger's file: only root may keep them");
        QVERIFY(::stat(QFile::encodeName(theirs).constData(), &info) == 0);
        QCOMPARE(info.st_uid, stranger);
        QCOMPARE(info.st_gid, strangers);
        // The wider mask 07777 also covers the set-ID and sticky bits, none of which may have been
        // added.
        QCOMPARE(info.st_mode & 07777, 0664u);
        // Without this the owner and mode would match just as well if the file had never been
        // written.
        QCOMPARE(voicetest::ReadHeader(theirs).sampleRate, 8000);
        QVERIFY(::stat(QFile::encodeName(dir.filePath(QStringLiteral("shared/new.wav"))).constData(), &info) == 0);
        QCOMPARE(info.st_gid, strangers);
    }

    void namesStartingWithADashAndAMissingSox()
    {
        QTemporaryDir dir;
        // The tone is made under its full path, which does not begin with a dash, so SoX does not
        // take the name for an option.
        QVERIFY(voicetest::MakeTone(dir.filePath(QStringLiteral("-in.wav")), 1000, 8000, 1, {QStringLiteral("-b"), QStringLiteral("16")}));
        // The "--" ends the options; without it the CLI would read both names as options. The
        // names must also reach SoX in a form that it does not misread.
        Run run = RunCli({QStringLiteral("voice"), QStringLiteral("--"), QStringLiteral("-in.wav"), QStringLiteral("-out.wav")},
                         dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(voicetest::ReadHeader(dir.filePath(QStringLiteral("-out.wav"))).sampleRate, 8000);

        // With SoX out of reach, the message has to name the path that was tried, since that is
        // what the user must correct in the settings, and no output file may appear.
        SettingsFile settings("[Tools]\nSox=/nonexistent/sox\n");
        run = RunCli({QStringLiteral("--settings"), settings.Path(), QStringLiteral("voice"), QStringLiteral("--"),
                      QStringLiteral("-in.wav"), QStringLiteral("other.wav")},
                     dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("/nonexistent/sox")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other.wav"))));
    }
};

// Makes a QCoreApplication only, so the test needs no display. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliVoice)
#include "test_cli_voice.moc"
