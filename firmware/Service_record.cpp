#include "Service_record.h"

#include "Csv_cell.h"
#include "Firmware_image.h"
#include "Places.h"
#include "Visible_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("service-record.csv");
const QString kOk = QStringLiteral("ok");
const QString kFailed = QStringLiteral("failed");
constexpr qint64 kTailBytes = 256 * 1024;

// Splits one CSV record; false when a quote is left open.
bool SplitCells(const QString& line, QStringList& cells)
{
    cells.clear();
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells << CsvUncell(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << CsvUncell(cell);
    return !quoted;
}

// Records split into lines, keeping line breaks inside quotes.
QStringList Records(const QString& text)
{
    QStringList records;
    QString record;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\n') && !quoted) {
            if (record.endsWith(QLatin1Char('\r')))
                record.chop(1);
            records << record;
            record.clear();
        } else {
            record += c;
        }
    }
    if (!record.isEmpty())
        records << record;
    return records;
}

// Where the first whole record of a tail that begins mid-line starts. The
// cut may fall inside a quoted cell, where a line break is no record's end:
// a record starts on a line that begins with its time, and the right start
// is the first from which every record reads.
qsizetype FirstWholeRecord(const QString& tail)
{
    static const QRegularExpression recordStart(QStringLiteral("\n(?=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)"));
    constexpr int kTries = 16;
    qsizetype first = -1;
    QRegularExpressionMatchIterator it = recordStart.globalMatch(tail);
    for (int tries = 0; it.hasNext() && tries < kTries; ++tries) {
        const qsizetype at = it.next().capturedEnd();
        if (first < 0)
            first = at;
        const QStringList records = Records(tail.mid(at));
        const bool allRead = std::all_of(records.begin(), records.end(), [](const QString& record) {
            ServiceEntry entry;
            return ServiceRecord::Parse(record, entry);
        });
        if (allRead)
            return at;
    }
    return first < 0 ? tail.size() : first;
}

} // namespace

ServiceRecord::ServiceRecord() : path_(QDir(DefaultFolder()).filePath(kFileName)) {}

QString ServiceRecord::DefaultFolder()
{
    return Places::StateFolder();
}

QString ServiceRecord::Header()
{
    return QStringLiteral("time,exchange,ip,mac,firmware,sha256,result,text,duration_s");
}

QString ServiceRecord::Line(const ServiceEntry& e)
{
    // With its offset from UTC, so lines from a laptop that crossed time
    // zones still sort and compare.
    const QDateTime stamp = e.time.toOffsetFromUtc(e.time.offsetFromUtc());
    // Names and MAC texts come from the network, and `cat` or a pager would
    // run the control characters they may hold: those are kept as escapes.
    const auto cell = [](const QString& text) { return CsvCell(VisibleText(text)); };
    const QStringList cells{stamp.toString(Qt::ISODate),
                            cell(e.exchange),
                            cell(e.ip),
                            cell(e.mac),
                            cell(e.firmwareVersion),
                            cell(e.firmwareSha256),
                            e.ok ? kOk : kFailed,
                            cell(QString(e.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))),
                            QString::number(e.durationMs / 1000.0, 'f', 1)};
    return cells.join(QLatin1Char(','));
}

bool ServiceRecord::Parse(const QString& line, ServiceEntry& e)
{
    QStringList cells;
    if (!SplitCells(line, cells) || cells.size() != 9)
        return false;
    e.time = QDateTime::fromString(cells[0], Qt::ISODate);
    if (!e.time.isValid() || (cells[6] != kOk && cells[6] != kFailed))
        return false;
    e.exchange = cells[1];
    e.ip = cells[2];
    e.mac = cells[3];
    e.firmwareVersion = cells[4];
    e.firmwareSha256 = cells[5];
    e.ok = cells[6] == kOk;
    e.text = cells[7];
    bool number = false;
    e.durationMs = qRound64(cells[8].toDouble(&number) * 1000.0);
    return number;
}

bool ServiceRecord::Append(const ServiceEntry& entry, QString* error) const
{
    const QFileInfo info(path_);
    // The record says which exchanges were serviced: the user's own business.
    if (!QDir().mkpath(info.path())) {
        if (error != nullptr)
            *error = QCoreApplication::translate("ServiceRecord", "nie można utworzyć %1").arg(info.path());
        return false;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    if (file.size() == 0)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    if (file.size() == 0) {
        bytes += Header().toUtf8() + "\r\n";
    } else if (file.seek(file.size() - 1) && file.read(1) != "\n") {
        bytes += "\r\n";  // a line cut by a crash stays alone
    }
    bytes += Line(entry).toUtf8() + "\r\n";
    // One write per line: appended whole, never interleaved with another run's.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    return true;
}

QList<ServiceEntry> ServiceRecord::Last(int count) const
{
    QList<ServiceEntry> entries;
    QFile file(path_);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return entries;
    const qint64 start = std::max<qint64>(0, file.size() - kTailBytes);
    file.seek(start);
    QString tail = QString::fromUtf8(file.readAll());
    if (start > 0)
        tail.remove(0, FirstWholeRecord(tail));  // begins mid-line
    const QStringList records = Records(tail);
    for (const QString& record : records) {
        ServiceEntry entry;
        if (Parse(record, entry))
            entries << entry;
    }
    if (entries.size() > count)
        entries = entries.mid(entries.size() - count);
    return entries;
}

bool ServiceAttempt::Begin(const FirmwareImage& image, const QString& exchange, const QString& ip,
                           const QString& mac)
{
    if (open_)
        return false;
    open_ = true;
    start_ = clock_.Now();
    entry_ = ServiceEntry();
    entry_.time = QDateTime::currentDateTime();
    entry_.exchange = exchange;
    entry_.ip = ip;
    entry_.mac = mac;
    entry_.firmwareVersion = image.VersionText();
    entry_.firmwareSha256 = image.Sha256Text();
    return true;
}

bool ServiceAttempt::End(bool ok, const QString& text, QString* error)
{
    if (!open_)
        return true;
    open_ = false;
    entry_.ok = ok;
    entry_.text = text;
    entry_.durationMs = TickSince(clock_.Now(), start_);
    return record.Append(entry_, error);
}
