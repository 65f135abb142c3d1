/*
 * Drives an exchange over the network from the command line: one command only restarts it, one
 * only uploads the interface out of a firmware file, and the third takes one or several exchanges
 * through the whole update. Each command checks its arguments before any network traffic, then
 * fills an UpdateFlow::Plan and hands it to RunUpdateFlow. In the whole update a walker decides
 * whose turn it is, and its signals lead the terminal side from search to road to result. The
 * firmware image and the options belong to the command and are only referred to by the walk, so
 * they must outlive it. Exit code 2 marks bad usage and 130 an interrupt.
 */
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
#include "Update_walker.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// One word for a POSIX shell: quoted when it holds anything else than
// letters, digits and a few safe marks.
QString ShellWord(const QString& word)
{
    static const QString safe = QStringLiteral("_-+=./:,@%");
    // An empty word is not plain: unquoted it would vanish from the command line, so it comes out
    // as ''. The test against 128 is needed because isLetterOrNumber also accepts letters outside
    // ASCII.
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || safe.contains(c);
    });
    if (plain)
        return word;
    // A copy, because replace() changes the string in place.
    QString quoted = word;
    // Within single quotes a shell takes everything literally except the quote itself, so each one
    // closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The command that finishes an update whose run command went unanswered.
QString UploadCommand(const CliContext& context, const QString& file, const QString& ip)
{
    QStringList words{QStringLiteral("norvane-cli")};
    // The settings file is named only when it exists. Both paths are made absolute, so the command
    // also works when it is pasted in another folder.
    if (QFileInfo(context.settingsPath).isFile())
        words << QStringLiteral("--settings") << ShellWord(QFileInfo(context.settingsPath).absoluteFilePath());
    words << QStringLiteral("upload") << ShellWord(QFileInfo(file).absoluteFilePath()) << ip;
    return words.join(QLatin1Char(' '));
}

// Runs the event loop until `done` holds (checked every 100 ms) or
// `timeoutMs` passes; true if done.
bool Await(const std::function<bool()>& done, int timeoutMs)
{
    // A condition that already holds returns at once, without entering the loop, whatever the
    // timeout.
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the receiver here, so when Await returns early the pending shot is dropped with
    // the loop instead of firing into a dead object.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    tick.start(100);
    loop.exec();
    // Asked once more, so a condition met between the last tick and the timeout still counts as
    // done.
    return done();
}

// "NAME" (IP, MAC mac) of each, for a line that names devices.
QString Described(const QList<ChosenExchange>& exchanges)
{
    QStringList described;
    // The three-string arg() fills all its markers in one pass, so a name that itself holds %2 is
    // not taken for a marker.
    for (const ChosenExchange& one : exchanges)
        described << Cli::tr("\"%1\" (%2, MAC %3)")
                         .arg(Printable(UpdateWalk::ListedName(one.key)), one.ip,
                              Printable(QString::fromLatin1(one.mac)));
    return described.join(QStringLiteral(", "));
}

// Shared by the check of a whole --all pass and by the end of a single search. Both reach it
// before the road that would restart the device in question.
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

// Narrows the update flow to one step by making first and last the same. The restart goes to the
// bare address without a search; the empty image only fills the parameter, and no service attempt
// is passed along.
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

// The same narrowing for the upload step. The attempt goes both to the flow, through run.attempt,
// and to FinishAttempt, whose return value is the exit code.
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
    // References, not copies: the context and the image must live until the walk has ended.
    const CliContext& context;
    FirmwareImage& image;
    QString file;
    // CommandUpdate fills this struct by position, so a member that is added or moved here needs
    // the same change in that initialiser, or a timeout lands in the wrong field.
    int chunkTimeout = UpdateLimits::kChunkTimeoutMs;
    int waitMs = UpdateLimits::kLoaderWaitMs;
    int runMs = UpdateLimits::kRunWaitMs;
    bool restartUnconfirmed = false;
};

// Found again after Run, the exchange must answer at one place for this
// long (the next query's answers too) before its configuration goes there.
constexpr int kFoundSettleMs = CliLookIntervalMs * 3 / 2;

// A walk of exchange updates on the terminal (a walk of one: the plain
// update). Each turn looks for its exchange with a discovery of its own,
// restarts it into its boot loader, programs it, starts it, finds it again
// and uploads its configuration interface, printing as it goes; each has its
// line in the service record, begun before the search (an exchange that
// does not answer has its line too).
class TerminalWalk final
{
public:
    // The walker starts on the empty noList_; a discovery's list takes its place only while a
    // search runs.
    TerminalWalk(const UpdateRun& run, bool several) : run_(run), several_(several), walker_(noList_)
    {
        walker_.findWaitMs = run.waitMs;
        walker_.conflictGraceMs = kConflictGraceMs;
        // These connections capture `this` without a receiver object. They end with their sender,
        // and the senders are members, so none outlives the walk.
        QObject::connect(&walker_, &UpdateWalker::turnStarted, [this](int) { BeginTurn(); });
        // The search's socket closes before the road opens its own: the
        // turn goes on from the event loop, outside discovery's signals.
        QObject::connect(&walker_, &UpdateWalker::identified, [this](const ChosenExchange& exchange) {
            // The exchange is captured by value, because the signal's reference may be gone when
            // the shot fires.
            QTimer::singleShot(0, &walker_, [this, exchange] { Looked(exchange, {}); });
        });
        // Looked gets an empty exchange on this path and takes that as the sign of a failed
        // search; the identity then says why.
        QObject::connect(&walker_, &UpdateWalker::notIdentified, [this](const ExchangeIdentity& identity) {
            QTimer::singleShot(0, &walker_, [this, identity] { Looked({}, identity); });
        });
        // Ctrl-C or a network gone ends the search with what it has.
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            // The pointer is tested first because discovery_ is null outside a search.
            if (Interrupted() || (discovery_ && discovery_->service.NoNetwork()))
                walker_.StopLooking();
        });
    }

    // Runs `walk` to its end; the exit code of the last exchange's road.
    int Run(const UpdateWalk& walk)
    {
        QEventLoop loop;
        QObject::connect(&walker_, &UpdateWalker::finished, &loop, &QEventLoop::quit);
        ticks_.start(100);
        walker_.Start(walk);
        loop.exec();
        ticks_.stop();
        return code_;
    }

    const UpdateWalk& Walk() const { return walker_.Walk(); }

private:
    // Sets up one turn and starts its search, then goes back to the event loop; Looked carries the
    // turn on once the walker reports. Result, service attempt and discovery are new for each
    // turn, so nothing of the previous exchange leaks into the next.
    void BeginTurn()
    {
        // With several exchanges, an interrupt that came between two turns gives up the rest of
        // the walk here. A walk of one skips this, so its interrupt is reported by Looked with
        // exit code 130.
        if (several_ && Interrupted()) {
            walker_.Abandon();
            return;
        }
        const UpdateWalk& walk = walker_.Walk();
        // Index counts from 0: the first of three exchanges is announced as "1 of 3".
        if (several_)
            PrintLine(Cli::tr("== %1 of %2: %3 ==").arg(walk.Index() + 1).arg(walk.Count()).arg(Printable(walk.Label())));
        result_ = {};
        result_.name = walk.Label();
        // Destroys the previous attempt before StartAttempt runs. emplace alone would do so only
        // after its argument had been made, and the two attempts would overlap.
        attempt_.reset();
        // The address is not known yet and stays empty; Road fills it in once the exchange is
        // found.
        attempt_.emplace(StartAttempt(run_.image, walk.Label(), QString()));
        PrintLine(Cli::tr("Looking for the exchange \"%1\" ...").arg(Printable(walk.Label())));
        discovery_ = std::make_unique<CliDiscovery>(run_.context.settings);
        walker_.SetList(discovery_->list);
        if (const QString error = discovery_->Open(kLookIntervalMs); !error.isEmpty()) {
            Fail(error);
            discovery_.reset();
            walker_.SetList(noList_);
            walker_.StopLooking();
            return;
        }
        // Each change of the list makes the walker look again. Connected before Start, so that no
        // early reply goes unnoticed.
        QObject::connect(&discovery_->service, &DiscoveryService::devicesChanged, &walker_, &UpdateWalker::Look);
        discovery_->service.Start();
    }

    // The search has ended: `exchange` found, or why not.
    void Looked(const ChosenExchange& exchange, const ExchangeIdentity& identity)
    {
        // All that is wanted from the discovery is copied out first, because the discovery is
        // destroyed before the road begins.
        QString why;
        bool noNetwork = false;
        if (discovery_) {
            discovery_->service.Stop();
            why = discovery_->WhyNothing();
            noNetwork = discovery_->service.NoNetwork();
        }
        // The list belongs to discovery_, so the walker is moved to the empty one before the
        // discovery goes.
        walker_.SetList(noList_);
        discovery_.reset();
        const QString label = walker_.Walk().Label();
        int code = 0;
        // The order matters: an interrupt wins even over an exchange found at the same moment, so
        // none is restarted after Ctrl-C. 130 is the shell convention, 128 plus the 2 of SIGINT.
        if (Interrupted())
            code = Failed(Cli::tr("interrupted"), 130);
        else if (noNetwork || !exchange.IsValid())
            code = Failed(NotFoundText(label, noNetwork ? ExchangeIdentity() : identity, why));
        else
            code = Road(exchange);
        // The code that counts is the one FinishAttempt returns. Text and duration are read from
        // the entry only afterwards, so the table of results says the same as the service record.
        code_ = FinishAttempt(*attempt_, code, result_.text);
        result_.ok = code_ == 0;
        result_.text = attempt_->Entry().text;
        result_.ms = attempt_->Entry().durationMs;
        // The last step of a turn: the next BeginTurn clears result_ and attempt_, so both must
        // have been used up by now.
        walker_.Finish(result_);
    }

    // Goes from the most specific reason to the least: look-alike names, several devices under one
    // name, another device in place of the expected one, and at last plain silence with the
    // discovery's own explanation in `why`.
    QString NotFoundText(const QString& label, const ExchangeIdentity& identity, const QString& why) const
    {
        switch (identity.verdict) {
        case ExchangeIdentity::Verdict::LookAlike:
            return LookAlikeFailure(Described(identity.lookAlikes));
        case ExchangeIdentity::Verdict::Conflict: {
            // Each sender is listed with its interface, since that is what tells the user which
            // network to pin.
            QStringList senders;
            for (const ChosenExchange& one : identity.conflicting)
                senders << Cli::tr("%1 (MAC %2, interface %3)")
                               .arg(one.ip, Printable(QString::fromLatin1(one.mac)), InterfaceText(one.interfaceIndex));
            return Cli::tr("several devices answer under the name \"%1\": %2; nothing was restarted. Pin the "
                           "exchanges' network with --interface NAME")
                .arg(Printable(label), senders.join(QStringLiteral(", ")));
        }
        default:
            break;
        }
        // The expected MAC comes from the walk and the other from the reply. Only the first such
        // device is named.
        if (!identity.others.isEmpty()) {
            const ChosenExchange& other = identity.others.first();
            return Cli::tr("the exchange \"%1\" (MAC %2) did not answer; another device answers under its "
                           "name: %3; nothing was restarted")
                .arg(Printable(label), Printable(QString::fromLatin1(walker_.Walk().Exchange().mac)),
                     Cli::tr("%1 (MAC %2)").arg(other.ip, Printable(QString::fromLatin1(other.mac))));
        }
        return Cli::tr("no exchange named \"%1\" answered; %2").arg(Printable(label), why);
    }

    // Keeps the text in result_ as well as passing it to Fail, because Looked hands result_.text
    // on to FinishAttempt.
    int Failed(const QString& text, int code = 1)
    {
        result_.text = text;
        return Fail(text, code);
    }

    // The road of the exchange found; its exit code.
    int Road(const ChosenExchange& exchange)
    {
        // Runs the flow for the device that was found. Result and record entry are filled before
        // it starts, so a road that fails halfway still shows which device it was about.
        const Settings& settings = run_.context.settings;
        result_.name = UpdateWalk::ListedName(exchange.key);
        result_.ip = exchange.ip;
        result_.mac = QString::fromLatin1(exchange.mac);
        ServiceEntry& entry = attempt_->Entry();
        entry.exchange = exchange.Shown();
        entry.ip = exchange.ip;
        entry.mac = QString::fromLatin1(exchange.mac);
        PrintLine(Cli::tr("Found it at %1.").arg(exchange.ip));

        // first and last keep their defaults here, whereas the single-step commands set both to
        // one step.
        UpdateFlow::Plan plan;
        plan.exchange = exchange;
        plan.restartPort = settings.restartPort;
        plan.discoveryPort = settings.discoveryPort;
        plan.restartUnconfirmed = run_.restartUnconfirmed;
        plan.findSettleMs = kFoundSettleMs;
        plan.client = UploadClient(settings);
        // --wait serves three waits: the walker's search, the boot loader, and finding the
        // exchange again after Run. With 60000, each of them may take a minute.
        plan.loaderWaitMs = run_.waitMs;
        plan.runWaitMs = run_.runMs;
        plan.findWaitMs = run_.waitMs;
        FlowRun flowRun;
        flowRun.chunkTimeout = run_.chunkTimeout;
        // Composed in advance with the address known now, so the flow can add the command to its
        // message should the run command go unanswered.
        flowRun.runLostHint = Cli::tr(" To finish, upload its configuration interface: %1")
                                  .arg(UploadCommand(run_.context, run_.file, exchange.ip));
        flowRun.attempt = &*attempt_;
        const int code = RunUpdateFlow(settings, run_.image, plan, flowRun);
        // After Run the exchange may answer at another address, and the table then shows that one.
        // If it was not found again, the address from the search stays.
        if (!flowRun.foundIp.isEmpty())
            result_.ip = flowRun.foundIp;
        result_.text = flowRun.text;
        return code;
    }

    const UpdateRun& run_;
    const bool several_;
    // The order of these members matters: noList_ is built on clock_ and walker_ on noList_, so
    // each must come after what it uses and is destroyed before it.
    SystemTickClock clock_;
    ListaUrzadzen noList_{clock_};  // between searches
    UpdateWalker walker_;
    QTimer ticks_;
    std::unique_ptr<CliDiscovery> discovery_;
    std::optional<ServiceAttempt> attempt_;
    UpdateWalk::Result result_;
    // Rewritten at the end of each turn. It stays 0 when no turn got that far, so with several
    // exchanges the caller goes by the walk's results instead.
    int code_ = 0;
};

// The exchanges that answer one discovery pass of `waitMs`, in the list's
// order: every device, also two under one name.
QList<ChosenExchange> DiscoverAll(const Settings& settings, int waitMs, QString* why)
{
    CliDiscovery discovery(settings);
    // `why` is written only when the returned list is empty; callers may read it only then.
    if (const QString error = discovery.Open(); !error.isEmpty()) {
        *why = error;
        return {};
    }
    discovery.service.Start();
    // Sits out the whole time even when replies come early, since more devices may still answer.
    // An interrupt or a lost network cuts it short, and the replies gathered until then are kept,
    // so the return value is not needed.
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
    // The question ends without a line break, so it needs the flush below to be sure to appear
    // before the program waits for input.
    std::fputs(Cli::tr("%1 [y/N] ").arg(question).toUtf8().constData(), stdout);
    std::fflush(stdout);
    // Only the first character counts. End of input, a read error and a bare Enter all mean no.
    char answer[16] = {};
    if (std::fgets(answer, sizeof answer, stdin) == nullptr)
        return false;
    return answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 't' || answer[0] == 'T';
}

QString Seconds(qint64 ms)
{
    // Rounds to the nearest second, and minutes run on past an hour: 125500 ms becomes 126 s and
    // prints as 2:06, 3600000 ms as 60:00.
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Goes over the results twice, first for the column widths and then for the rows. Widths are taken
// from the text as printed, because Printable may change its length.
void PrintTable(const QList<UpdateWalk::Result>& outcomes)
{
    const QString name = Cli::tr("NAME");
    const QString ip = Cli::tr("IP");
    const QString mac = Cli::tr("MAC");
    const QString time = Cli::tr("TIME");
    int nameWidth = static_cast<int>(name.size());
    int ipWidth = static_cast<int>(ip.size());
    int macWidth = static_cast<int>(mac.size());
    // Five characters hold times up to 99:59. A longer one is not cut, since the width given to
    // arg() is only a minimum.
    const int timeWidth = std::max(5, static_cast<int>(time.size()));
    for (const UpdateWalk::Result& o : outcomes) {
        nameWidth = std::max(nameWidth, static_cast<int>(Printable(o.name).size()));
        ipWidth = std::max(ipWidth, static_cast<int>(o.ip.size()));
        macWidth = std::max(macWidth, static_cast<int>(Printable(o.mac).size()));
    }
    PrintLine(QString());
    // A negative width pads on the right and so aligns left; the positive one aligns the times
    // right.
    PrintLine(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(name, -nameWidth)
                  .arg(ip, -ipWidth)
                  .arg(mac, -macWidth)
                  .arg(time, timeWidth)
                  .arg(Cli::tr("RESULT")));
    for (const UpdateWalk::Result& o : outcomes) {
        QString result = o.ok ? Cli::tr("ok") : Cli::tr("FAILED: %1").arg(o.text);
        // Overrides both results above: an exchange whose turn never came has neither succeeded
        // nor failed.
        if (!o.started)
            result = Cli::tr("not started");
        // Empty fields show a dash so that the columns stay readable, and simplified() folds line
        // breaks in a failure text, which keeps each exchange on one row.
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
    // A value from Parse is an exit code and ends the command here.
    if (const auto done = line.Parse(context.arguments))
        return *done;
    const QString ip = line.Arguments().first();
    // Only a literal address is accepted, not a host name, and a bad one ends the command before
    // anything is sent.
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
    // The file is opened before the exchange is contacted, so a bad file leaves the device
    // untouched.
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(line.Arguments().first()); !opened.ok)
        return FailFirmware(opened);
    QuitOnInterrupt();
    // Only the address is known here, so the name stays empty; the walk of a whole update starts
    // its attempts the other way round.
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
    // --wait and --discover-time may be 0, while the chunk and run timeouts must be at least 1 ms.
    if (!line.Number(chunkTimeout, 1, &timeout) || !line.Number(wait, 0, &waitMs) || !line.Number(runTimeout, 1, &runMs)
        || !line.Number(discoverTime, 0, &discoverMs))
        return Fail(Cli::tr("--chunk-timeout, --wait, --run-timeout and --discover-time need a number of "
                            "milliseconds"),
                    2);
    QStringList names;
    // Names are trimmed and repeats dropped, so that no exchange goes through the update twice:
    // "A" and " A " give one turn. The comparison is exact, so letter case counts.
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
    // Both ends must be a terminal, since the question goes to stdout and the answer comes from
    // stdin. Otherwise --all without --yes is refused before any device is asked.
    const bool terminal = Console::IsTerminal(stdin) && Console::IsTerminal(stdout);
    if (everyOne && !line.IsSet(yes) && !terminal)
        return Fail(Cli::tr("--all asks before updating and there is no terminal to ask on; "
                            "add --yes to update every exchange found"),
                    2);

    const QString file = line.Arguments().first();
    // Opened before the search, so a bad file costs no waiting and no restart.
    FirmwareImage image;
    if (const FirmwareResult opened = image.OpenForProgramming(file); !opened.ok)
        return FailFirmware(opened);
    QuitOnInterrupt();
    const UpdateRun run{context, image, file, timeout, waitMs, runMs, line.IsSet(unconfirmed)};

    // The exchanges one after the other: the boot loader takes one at a time.
    QList<QString> keys;
    QList<ChosenExchange> chosen;  // with --all: the device of each name the pass heard first
    if (everyOne) {
        PrintLine(Cli::tr("Looking for exchanges ..."));
        QString why;
        const QList<ChosenExchange> found = DiscoverAll(context.settings, discoverMs, &why);
        // Tested before the empty list, because a pass that was cut short may be empty for that
        // very reason.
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
            // keys and chosen grow together, so that entry i of one belongs to entry i of the
            // other; labels are later made from keys in the same order.
            if (!keys.contains(one.key)) {  // two devices under one name: asked about once
                keys << one.key;
                chosen << one;
            }
        }
        // Looks at the full list, duplicates included, and comes before the question, so --yes
        // does not get past it.
        if (const QList<ChosenExchange> alike = UpdateWalk::LookAlikes(found, found); !alike.isEmpty())
            return Fail(LookAlikeFailure(Described(alike)));
        if (!line.IsSet(yes)
            && !Confirm(Cli::tr("Update all %1 with firmware %2?").arg(keys.size()).arg(image.VersionText())))
            return Fail(Cli::tr("nothing updated"), 1);
    }
    // For named exchanges the labels are the words the user gave, and chosen stays empty because
    // no device has been seen yet.
    QStringList labels = names;
    if (everyOne) {
        labels.clear();
        for (const QString& key : keys)
            labels << UpdateWalk::ListedName(key);
    }
    UpdateWalk walk(labels, chosen);
    walk.stopOnError = line.IsSet(stopOnError);
    // One exchange by name: the plain update, without the table.
    const bool several = everyOne || names.size() > 1;
    TerminalWalk walking(run, several);
    const int code = walking.Run(walk);
    if (!several)
        return code;
    // The walk was handed over as const, so the results are read from the walker's side, not from
    // the local `walk`.
    const QList<UpdateWalk::Result>& outcomes = walking.Walk().Results();
    PrintTable(outcomes);
    // The table is printed after an interrupt too, to show how far the run came. The interrupt is
    // tested before the failures, so a script sees 130 for an aborted run.
    if (Interrupted())
        return 130;
    if (const int failed = walking.Walk().Failed(); failed > 0)
        return Fail(Cli::tr("%1 of %2 exchange(s) not updated").arg(failed).arg(walk.Count()));
    return 0;
}
