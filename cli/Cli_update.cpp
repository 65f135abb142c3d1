#include "Cli_update.h"

#include "Console.h"
#include "Cli_firmware.h"
#include "Cli_flow.h"
#include "Cli_history.h"
#include "Cli_network.h"

#include "Discovery_reply.h"
#include "Exchange_name.h"
#include "Firmware_image.h"
#include "Service_record.h"
#include "Update_failure.h"
#include "Update_walk.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// One word for a POSIX shell: quoted when it holds anything else than
// letters, digits and a few safe marks.
QString ShellWord(const QString& word)
{
    static const QString safe = QStringLiteral("_-+=./:,@%");
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || safe.contains(c);
    });
    if (plain)
        return word;
    QString quoted = word;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The command that finishes an update whose run command went unanswered.
QString UploadCommand(const CliContext& context, const QString& file, const QString& ip)
{
    QStringList words{QStringLiteral("norvane-cli")};
    if (QFileInfo(context.settingsPath).isFile())
        words << QStringLiteral("--settings") << ShellWord(QFileInfo(context.settingsPath).absoluteFilePath());
    words << QStringLiteral("upload") << ShellWord(QFileInfo(file).absoluteFilePath()) << ip;
    return words.join(QLatin1Char(' '));
}

// Runs the event loop until `done` holds (checked on `tickMs` ticks and
// whenever `wake` fires), `timeoutMs` passes or Ctrl-C; true if done.
template <typename Sender, typename Signal>
bool Await(const std::function<bool()>& done, int timeoutMs, Sender* wakeSender, Signal wake, int tickMs = 100)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (wakeSender != nullptr)
        QObject::connect(wakeSender, wake, &loop, [&] {
            if (done())
                loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    tick.start(tickMs);
    loop.exec();
    return done();
}

bool Await(const std::function<bool()>& done, int timeoutMs)
{
    return Await<QObject, void (QObject::*)()>(done, timeoutMs, nullptr, nullptr);
}

// Looks for an exchange by name (blanks around it do not count); the key
// found is returned so that the same row can be recognised later.
struct Found final
{
    QByteArray key;
    QString ip;
    QByteArray mac;
    int interfaceIndex = 0;
    QString why;  // when nothing was found: no network, or which port answers need
    QString conflict;  // several devices answer under the name: who
    QString lookAlikes;  // devices under names that look the same: who
    QString other;  // the device chosen is not there, another answers under its name: who
};

// "NAME" (IP, MAC mac) of each, for a line that names devices.
QString Described(const QList<ChosenExchange>& exchanges)
{
    QStringList described;
    for (const ChosenExchange& one : exchanges)
        described << Cli::tr("\"%1\" (%2, MAC %3)")
                         .arg(Printable(UpdateWalk::ListedName(one.key)), one.ip,
                              Printable(QString::fromLatin1(one.mac)));
    return described.join(QStringLiteral(", "));
}

QString LookAlikeFailure(const QString& who)
{
    return Cli::tr("the names of these exchanges differ only by blanks or control characters: %1; nothing was "
                   "restarted. Give them names that differ in letters or digits")
        .arg(who);
}

// How often the search for an exchange asks while it looks.
constexpr int kLookIntervalMs = CliLookIntervalMs;
// How long the search listens on once an exchange has answered, for a
// second device under the same name: the next query's answers too.
constexpr int kConflictGraceMs = kLookIntervalMs * 3 / 2;

// `resembles`: names a person would take for the one looked for; another
// device answering under one of those stops the search too. `mac`, for a
// device chosen from a discovery pass: only that device under the name is it.
bool FindExchange(const Settings& settings, const std::function<bool(const QByteArray&)>& matches,
                  const std::function<bool(const QByteArray&)>& resembles, const QByteArray& mac, int waitMs,
                  Found* found)
{
    CliDiscovery discovery(settings);
    if (const QString error = discovery.Open(kLookIntervalMs); !error.isEmpty()) {
        Fail(error);
        return false;
    }
    const ListaUrzadzen& list = discovery.list;
    const auto matching = [&] {
        QList<int> rows;
        for (int i = 0; i < list.Count(); ++i) {
            if (matches(list.Name(i)))
                rows << i;
        }
        return rows;
    };
    const auto answers = [&] {
        const QList<int> rows = matching();
        return std::any_of(rows.begin(), rows.end(),
                           [&](int row) { return mac.isEmpty() || ListaUrzadzen::SameMac(list.Mac(row), mac); });
    };
    discovery.service.Start();
    bool ok = Await([&] { return answers() || Interrupted() || discovery.service.NoNetwork(); }, waitMs,
                    &discovery.service, &DiscoveryService::devicesChanged);
    // The first answer may be a stranger's: one more round of queries shows
    // whether another device answers under the same name.
    if (ok && answers() && !Interrupted())
        Await([] { return Interrupted(); }, kConflictGraceMs);
    discovery.service.Stop();
    found->why = discovery.WhyNothing();
    if (discovery.service.NoNetwork() || Interrupted())
        return false;
    const QList<int> rows = matching();
    ok = !rows.isEmpty();
    if (ok) {
        QList<ChosenExchange> alike;
        for (int i = 0; i < list.Count(); ++i) {
            if (resembles(list.Name(i)))
                alike << ExchangeAt(list, i);
        }
        if (!UpdateWalk::LookAlikes(alike, alike).isEmpty()) {
            found->lookAlikes = Described(UpdateWalk::LookAlikes(alike, alike));
            return false;
        }
    }
    if (rows.size() > 1) {
        QStringList senders;
        for (const int row : rows)
            senders << Cli::tr("%1 (MAC %2, interface %3)")
                           .arg(list.Ip(row), Printable(QString::fromLatin1(list.Mac(row))),
                                InterfaceText(list.InterfaceIndex(row)));
        found->conflict = senders.join(QStringLiteral(", "));
        return false;
    }
    if (ok && !mac.isEmpty() && !ListaUrzadzen::SameMac(list.Mac(rows.first()), mac)) {
        found->other = Cli::tr("%1 (MAC %2)").arg(list.Ip(rows.first()),
                                                  Printable(QString::fromLatin1(list.Mac(rows.first()))));
        return false;
    }
    if (ok)
        *found = {list.Name(rows.first()), list.Ip(rows.first()), list.Mac(rows.first()),
                  list.InterfaceIndex(rows.first()), QString(), QString(), QString(), QString()};
    return ok;
}

// Names that look like `name` (UpdateWalk::LookAlikeKey).
std::function<bool(const QByteArray&)> Resembling(const QString& name)
{
    return [bare = UpdateWalk::LookAlikeKey(name)](const QByteArray& listName) {
        return UpdateWalk::LookAlikeKey(ExchangeKey(listName)) == bare;
    };
}

int SendRestart(const Settings& settings, const QString& ip)
{
    FirmwareImage none;
    UpdateFlow::Plan plan;
    plan.first = plan.last = UpdateFlow::Step::Restarting;
    plan.exchange.ip = ip;
    plan.restartPort = settings.restartPort;
    FlowRun run;
    return RunUpdateFlow(settings, none, plan, run);
}

int Upload(const Settings& settings, FirmwareImage& image, const QString& ip, ServiceAttempt& attempt)
{
    UpdateFlow::Plan plan;
    plan.first = plan.last = UpdateFlow::Step::Uploading;
    plan.exchange.ip = ip;
    plan.client = UploadClient(settings);
    FlowRun run;
    run.attempt = &attempt;
    return FinishAttempt(attempt, RunUpdateFlow(settings, image, plan, run), run.text);
}

// What one exchange's update needs besides the exchange.
struct UpdateRun final
{
    const CliContext& context;
    FirmwareImage& image;
    QString file;
    int chunkTimeout = UpdateLimits::kChunkTimeoutMs;
    int waitMs = UpdateLimits::kLoaderWaitMs;
    int runMs = UpdateLimits::kRunWaitMs;
    bool restartUnconfirmed = false;
};

// Found again after Run, the exchange must answer at one place for this
// long (the next query's answers too) before its configuration goes there.
constexpr int kFoundSettleMs = CliLookIntervalMs * 3 / 2;

// The whole road for one exchange: find it (by `matches`), restart it into
// its boot loader, program it, start it, find it again and upload its
// configuration interface. Prints as it goes; returns the exit code, with
// `result` telling how it ended and the words the user read last.
int UpdateSteps(const UpdateRun& run, const QString& label, const std::function<bool(const QByteArray&)>& matches,
                const std::function<bool(const QByteArray&)>& resembles, const QByteArray& mac,
                ServiceAttempt& attempt, UpdateWalk::Result* result)
{
    const Settings& settings = run.context.settings;
    const auto failed = [result](const QString& text, int code = 1) {
        result->text = text;
        return Fail(text, code);
    };
    PrintLine(Cli::tr("Looking for the exchange \"%1\" ...").arg(Printable(label)));
    Found found;
    if (!FindExchange(settings, matches, resembles, mac, run.waitMs, &found)) {
        if (Interrupted())
            return failed(Cli::tr("interrupted"), 130);
        if (!found.lookAlikes.isEmpty())
            return failed(LookAlikeFailure(found.lookAlikes));
        if (!found.conflict.isEmpty())
            return failed(Cli::tr("several devices answer under the name \"%1\": %2; nothing was restarted. Pin the "
                                  "exchanges' network with --interface NAME")
                              .arg(Printable(label), found.conflict));
        if (!found.other.isEmpty())
            return failed(Cli::tr("the exchange \"%1\" (MAC %2) did not answer; another device answers under its "
                                  "name: %3; nothing was restarted")
                              .arg(Printable(label), Printable(QString::fromLatin1(mac)), found.other));
        return failed(Cli::tr("no exchange named \"%1\" answered; %2").arg(Printable(label), found.why));
    }
    result->name = UpdateWalk::ListedName(ExchangeKey(found.key));
    result->ip = found.ip;
    result->mac = QString::fromLatin1(found.mac);
    ServiceEntry& entry = attempt.Entry();
    entry.exchange = ShownExchangeName(found.key);
    entry.ip = found.ip;
    entry.mac = QString::fromLatin1(found.mac);
    PrintLine(Cli::tr("Found it at %1.").arg(found.ip));

    UpdateFlow::Plan plan;
    plan.exchange = {ExchangeKey(found.key), found.ip, found.mac, found.interfaceIndex};
    plan.restartPort = settings.restartPort;
    plan.discoveryPort = settings.discoveryPort;
    plan.restartUnconfirmed = run.restartUnconfirmed;
    plan.findSettleMs = kFoundSettleMs;
    plan.client = UploadClient(settings);
    plan.loaderWaitMs = run.waitMs;
    plan.runWaitMs = run.runMs;
    plan.findWaitMs = run.waitMs;
    FlowRun flowRun;
    flowRun.chunkTimeout = run.chunkTimeout;
    flowRun.runLostHint = Cli::tr(" To finish, upload its configuration interface: %1")
                              .arg(UploadCommand(run.context, run.file, found.ip));
    flowRun.attempt = &attempt;
    const int code = RunUpdateFlow(settings, run.image, plan, flowRun);
    if (!flowRun.foundIp.isEmpty())
        result->ip = flowRun.foundIp;
    result->text = flowRun.text;
    return code;
}

// One exchange's update with its line in the service record.
UpdateWalk::Result UpdateExchange(const UpdateRun& run, const QString& label,
                                  const std::function<bool(const QByteArray&)>& matches,
                                  const std::function<bool(const QByteArray&)>& resembles, const QByteArray& mac,
                                  int* code)
{
    UpdateWalk::Result result;
    result.name = label;
    // Begun before the search: an exchange that does not answer has its line too.
    ServiceAttempt attempt = StartAttempt(run.image, label, QString());
    *code = FinishAttempt(attempt, UpdateSteps(run, label, matches, resembles, mac, attempt, &result), result.text);
    result.ok = *code == 0;
    result.text = attempt.Entry().text;
    result.ms = attempt.Entry().durationMs;
    return result;
}

// The exchanges that answer one discovery pass of `waitMs`, in the list's
// order: every device, also two under one name.
QList<ChosenExchange> DiscoverAll(const Settings& settings, int waitMs, QString* why)
{
    CliDiscovery discovery(settings);
    if (const QString error = discovery.Open(); !error.isEmpty()) {
        *why = error;
        return {};
    }
    discovery.service.Start();
    Await([&] { return Interrupted() || discovery.service.NoNetwork(); }, waitMs);
    discovery.service.Stop();
    QList<ChosenExchange> exchanges;
    for (int i = 0; i < discovery.list.Count(); ++i)
        exchanges << ExchangeAt(discovery.list, i);
    if (exchanges.isEmpty())
        *why = discovery.WhyNothing();
    return exchanges;
}

// Asks on the terminal; true for yes ("t", tak, under Polish).
bool Confirm(const QString& question)
{
    std::fputs(Cli::tr("%1 [y/N] ").arg(question).toUtf8().constData(), stdout);
    std::fflush(stdout);
    char answer[16] = {};
    if (std::fgets(answer, sizeof answer, stdin) == nullptr)
        return false;
    return answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 't' || answer[0] == 'T';
}

QString Seconds(qint64 ms)
{
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void PrintTable(const QList<UpdateWalk::Result>& outcomes)
{
    const QString name = Cli::tr("NAME");
    const QString ip = Cli::tr("IP");
    const QString mac = Cli::tr("MAC");
    const QString time = Cli::tr("TIME");
    int nameWidth = static_cast<int>(name.size());
    int ipWidth = static_cast<int>(ip.size());
    int macWidth = static_cast<int>(mac.size());
    const int timeWidth = std::max(5, static_cast<int>(time.size()));
    for (const UpdateWalk::Result& o : outcomes) {
        nameWidth = std::max(nameWidth, static_cast<int>(Printable(o.name).size()));
        ipWidth = std::max(ipWidth, static_cast<int>(o.ip.size()));
        macWidth = std::max(macWidth, static_cast<int>(Printable(o.mac).size()));
    }
    PrintLine(QString());
    PrintLine(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(name, -nameWidth)
                  .arg(ip, -ipWidth)
                  .arg(mac, -macWidth)
                  .arg(time, timeWidth)
                  .arg(Cli::tr("RESULT")));
    for (const UpdateWalk::Result& o : outcomes) {
        QString result = o.ok ? Cli::tr("ok") : Cli::tr("FAILED: %1").arg(o.text);
        if (!o.started)
            result = Cli::tr("not started");
        PrintLine(QStringLiteral("%1  %2  %3  %4  %5")
                      .arg(Printable(o.name), -nameWidth)
                      .arg(o.ip.isEmpty() ? QStringLiteral("-") : o.ip, -ipWidth)
                      .arg(o.mac.isEmpty() ? QStringLiteral("-") : Printable(o.mac), -macWidth)
                      .arg(!o.started ? QStringLiteral("-") : Seconds(o.ms), timeWidth)
                      .arg(Printable(result).simplified()));
    }
}

} // namespace

int CommandRestart(const CliContext& context)
{
    CommandLine line(QStringLiteral("restart"), Cli::tr("Tells the exchange at IP to restart into its boot loader."));
    line.AddArgument(QStringLiteral("IP"));
    line.Expect(1);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    const QString ip = line.Arguments().first();
    if (!IsDottedIPv4(ip))
        return Fail(Cli::tr("not a dotted IPv4 address: %1").arg(ip), 2);
    QuitOnInterrupt();
    return SendRestart(context.settings, ip);
}

int CommandUpload(const CliContext& context)
{
    CommandLine line(QStringLiteral("upload"),
                     Cli::tr("Uploads the configuration interface of a firmware file to the exchange at IP over FTP."));
    line.AddArgument(Cli::tr("FILE.nvf"));
    line.AddArgument(QStringLiteral("IP"));
    line.Expect(2);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    const QString ip = line.Arguments().at(1);
    if (!IsDottedIPv4(ip))
        return Fail(Cli::tr("not a dotted IPv4 address: %1").arg(ip), 2);
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(line.Arguments().first()); !opened.ok)
        return FailFirmware(opened);
    QuitOnInterrupt();
    ServiceAttempt attempt = StartAttempt(image, QString(), ip);
    return Upload(context.settings, image, ip, attempt);
}

int CommandUpdate(const CliContext& context)
{
    CommandLine line(QStringLiteral("update"), Cli::tr(
        "The whole update: finds the exchange by name, restarts it into its boot loader, programs it, starts it, "
        "finds it again and uploads its configuration interface. With several --exchange options or --all the "
        "exchanges are updated one after the other and a table of results ends the run."));
    const QCommandLineOption exchange(QStringLiteral("exchange"),
                                      Cli::tr("The exchange's name; repeat it for several exchanges."),
                                      Cli::tr("NAME"));
    const QCommandLineOption all(QStringLiteral("all"),
                                 Cli::tr("Every exchange that answers one discovery pass (see --discover-time); "
                                         "listed and confirmed first unless --yes."));
    const QCommandLineOption yes(QStringLiteral("yes"), Cli::tr("Do not ask before updating with --all."));
    const QCommandLineOption stopOnError(QStringLiteral("stop-on-error"),
                                         Cli::tr("Stop at the first exchange whose update fails."));
    const QCommandLineOption discoverTime(QStringLiteral("discover-time"),
                                          Cli::tr("How long --all collects replies (default 3000)."),
                                          QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption chunkTimeout = ChunkTimeoutOption();
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  Cli::tr("How long to wait for the exchange or its loader (default %1).")
                                      .arg(UpdateLimits::kLoaderWaitMs),
                                  QStringLiteral("ms"), QString::number(UpdateLimits::kLoaderWaitMs));
    const QCommandLineOption runTimeout = RunTimeoutOption();
    const QCommandLineOption unconfirmed(
        QStringLiteral("restart-unconfirmed"),
        Cli::tr("Restart the exchange even when the check just before the restart cannot confirm it (no answer "
                "at its address, or this PC's ARP table gives the address another MAC). Only when you know the "
                "device at that address is the exchange; the service record says so. Never when another device "
                "answers there or under the same name and MAC. It also goes on past the same doubt when the exchange "
                "found again is checked before the upload, and takes a boot loader whose address this PC's ARP "
                "table holds no entry for (never one the table gives another MAC)."));
    line.AddOptions({exchange, all, yes, stopOnError, discoverTime, chunkTimeout, wait, runTimeout, unconfirmed});
    line.AddArgument(Cli::tr("FILE.nvf"));
    line.Expect(1);
    if (const auto done = line.Parse(context.arguments))
        return *done;
    int timeout = 0;
    int waitMs = 0;
    int runMs = 0;
    int discoverMs = 0;
    if (!line.Number(chunkTimeout, 1, &timeout) || !line.Number(wait, 0, &waitMs) || !line.Number(runTimeout, 1, &runMs)
        || !line.Number(discoverTime, 0, &discoverMs))
        return Fail(Cli::tr("--chunk-timeout, --wait, --run-timeout and --discover-time need a number of "
                            "milliseconds"),
                    2);
    QStringList names;
    for (const QString& value : line.Values(exchange)) {
        const QString name = value.trimmed();
        if (name.isEmpty())
            return Fail(Cli::tr("--exchange needs a name"), 2);
        if (!names.contains(name))
            names << name;
    }
    const bool everyOne = line.IsSet(all);
    if (everyOne && !names.isEmpty())
        return Fail(Cli::tr("--all and --exchange do not go together"), 2);
    if (!everyOne && names.isEmpty())
        return Fail(Cli::tr("--exchange NAME (or --all) is required"), 2);
    const bool terminal = Console::IsTerminal(stdin) && Console::IsTerminal(stdout);
    if (everyOne && !line.IsSet(yes) && !terminal)
        return Fail(Cli::tr("--all asks before updating and there is no terminal to ask on; "
                            "add --yes to update every exchange found"),
                    2);

    const QString file = line.Arguments().first();
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(file); !opened.ok)
        return FailFirmware(opened);
    QuitOnInterrupt();
    const UpdateRun run{context, image, file, timeout, waitMs, runMs, line.IsSet(unconfirmed)};

    // One exchange by name: the plain update.
    if (!everyOne && names.size() == 1) {
        const QString name = names.first();
        int code = 0;
        UpdateExchange(run, name, [&](const QByteArray& key) { return ShownExchangeName(key) == name; },
                       Resembling(name), QByteArray(), &code);
        return code;
    }

    // Several: one after the other, the boot loader takes one at a time.
    QList<QString> keys;
    QList<QByteArray> macs;  // with --all: the device of each name the pass heard first
    if (everyOne) {
        PrintLine(Cli::tr("Looking for exchanges ..."));
        QString why;
        const QList<ChosenExchange> found = DiscoverAll(context.settings, discoverMs, &why);
        if (Interrupted())
            return Fail(Cli::tr("interrupted"), 130);
        if (found.isEmpty())
            return Fail(Cli::tr("no exchange answered; %1").arg(why));
        // Each device with its address: names alone may look the same.
        PrintLine(Cli::tr("%1 exchange(s) found:").arg(found.size()));
        int nameWidth = 0;
        for (const ChosenExchange& one : found)
            nameWidth = std::max(nameWidth, static_cast<int>(Printable(UpdateWalk::ListedName(one.key)).size()));
        for (const ChosenExchange& one : found) {
            PrintLine(QStringLiteral("  %1  %2  %3")
                          .arg(Printable(UpdateWalk::ListedName(one.key)), -nameWidth)
                          .arg(one.ip, -15)
                          .arg(Printable(QString::fromLatin1(one.mac))));
            if (!keys.contains(one.key)) {  // two devices under one name: asked about once
                keys << one.key;
                macs << one.mac;
            }
        }
        if (const QList<ChosenExchange> alike = UpdateWalk::LookAlikes(found, found); !alike.isEmpty())
            return Fail(LookAlikeFailure(Described(alike)));
        if (!line.IsSet(yes)
            && !Confirm(Cli::tr("Update all %1 with firmware %2?").arg(keys.size()).arg(image.VersionText())))
            return Fail(Cli::tr("nothing updated"), 1);
    }
    QStringList labels = names;
    if (everyOne) {
        labels.clear();
        for (const QString& key : keys)
            labels << UpdateWalk::ListedName(key);
    }
    UpdateWalk walk(labels);
    walk.stopOnError = line.IsSet(stopOnError);
    while (!walk.Done()) {
        const int i = walk.Index();
        if (Interrupted()) {
            walk.Abandon();
            break;
        }
        PrintLine(Cli::tr("== %1 of %2: %3 ==").arg(i + 1).arg(walk.Count()).arg(Printable(walk.Label())));
        std::function<bool(const QByteArray&)> matches;
        if (everyOne)
            matches = [key = keys[i]](const QByteArray& name) { return IsExchange(name, key); };
        else
            matches = [label = walk.Label()](const QByteArray& name) { return ShownExchangeName(name) == label; };
        int code = 0;
        walk.Next(UpdateExchange(run, walk.Label(), matches, Resembling(everyOne ? keys[i] : walk.Label()),
                                 everyOne ? macs[i] : QByteArray(), &code));
    }
    const QList<UpdateWalk::Result>& outcomes = walk.Results();
    PrintTable(outcomes);
    if (Interrupted())
        return 130;
    if (const int failed = walk.Failed(); failed > 0)
        return Fail(Cli::tr("%1 of %2 exchange(s) not updated").arg(failed).arg(walk.Count()));
    return 0;
}
