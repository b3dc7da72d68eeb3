/*
 * Turns a workbook into JSON text and back, and builds and takes apart the project text stored in
 * it. Loading checks the kind of file, reads its bytes and hands them to the JSON reader, which
 * raises an exception at the first value of the wrong type; saving checks the quantities and then
 * writes the JSON in one atomic step. The project text is joined from header, folder lines and
 * drawing lines, and its two counts are what later tell folder lines from drawing lines.
 * Quantities are formatted with a unit decoded from the cell's own text.
 */
#include "com_control/host/host_workbook.h"

#include "platform/core/exception.h"
#include "platform/core/safe_file.h"
#include "takeoff_model/cell_info.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvex::host {

namespace {

// Project and cell texts are joined and split at this pair; a text with bare "\n" would count as
// one single line.
const QString WorkbookLineBreak = QStringLiteral("\r\n");
const QString Part2 = QStringLiteral("//Drawing Data Part 2//");

} // namespace

TZorvexWorkbook TZorvexWorkbook::fromBytes(const QByteArray& Bytes)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(Bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("The workbook is damaged at character %1: %2.")
                            .arg(error.offset)
                            .arg(error.errorString()));
    if (!doc.isObject())
        throw Exception(QStringLiteral("The workbook holds no workbook."));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("zorvex-workbook/1"))
        throw Exception(QStringLiteral("The workbook is not a Zorvex workbook of a known format."));
    const QJsonValue project = root.value(QLatin1String("project"));
    if (!project.isString())
        throw Exception(QStringLiteral("The workbook has no project text."));
    TZorvexWorkbook book;
    book.Project = project.toString();
    // A missing list is fine, because toBytes leaves empty lists out; a JSON null is present but
    // no array, so it is refused.
    const auto readList = [&root](const char* Key, const QString& What, QStringList& List) {
        const QJsonValue value = root.value(QLatin1String(Key));
        if (value.isUndefined())
            return;
        if (!value.isArray())
            throw Exception(QStringLiteral("The workbook's %1 are not a list.").arg(What));
        for (const QJsonValue v : value.toArray()) {
            if (!v.isString())
                throw Exception(QStringLiteral("The workbook's %1 are damaged.").arg(What));
            List << v.toString();
        }
    };
    readList("references", QStringLiteral("search paths"), book.References);
    readList("annotations", QStringLiteral("annotations"), book.Annotations);
    const QJsonValue cells = root.value(QLatin1String("cells"));
    if (!cells.isUndefined() && !cells.isObject())
        throw Exception(QStringLiteral("The workbook's cells are not a table of cells."));
    // With no "cells" entry toObject gives an empty table, and the workbook has no cells.
    const QJsonObject table = cells.toObject();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (!it.value().isObject())
            throw Exception(QStringLiteral("Cell %1 of the workbook is damaged.").arg(it.key()));
        const QJsonObject cell = it.value().toObject();
        const QJsonValue text = cell.value(QLatin1String("text"));
        const QJsonValue kind = cell.value(QLatin1String("kind"));
        const QJsonValue quantity = cell.value(QLatin1String("quantity"));
        if (!text.isString() || !kind.isString() || !quantity.isDouble())
            throw Exception(QStringLiteral("Cell %1 of the workbook is damaged.").arg(it.key()));
        // The values follow the field order Kind, Quantity, Text. Kind and Text are both strings,
        // so swapping them would still compile.
        book.Cells[it.key()] = TZorvexWorkbookCell {kind.toString(), quantity.toDouble(), text.toString()};
    }
    return book;
}

QByteArray TZorvexWorkbook::toBytes() const
{
    QJsonObject cells;
    for (const auto& [ref, cell] : Cells) {
        QJsonObject c;
        c.insert(QLatin1String("kind"), cell.Kind);
        c.insert(QLatin1String("quantity"), cell.Quantity);
        c.insert(QLatin1String("text"), cell.Text);
        cells.insert(ref, c);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), QStringLiteral("zorvex-workbook/1"));
    root.insert(QLatin1String("project"), Project);
    root.insert(QLatin1String("cells"), cells);
    if (!References.isEmpty())
        root.insert(QLatin1String("references"), QJsonArray::fromStringList(References));
    if (!Annotations.isEmpty())
        root.insert(QLatin1String("annotations"), QJsonArray::fromStringList(Annotations));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString unfitWorkbookFile(const QString& FileName, unsigned Mode)
{
    QString kind;
    // The mask drops the permission bits: a mode of 0100644 leaves 0100000, a regular file.
    switch (Mode & S_IFMT) {
    case S_IFREG:
        return {};
    case S_IFDIR:
        kind = QStringLiteral("a folder");
        break;
    case S_IFCHR:
        kind = QStringLiteral("a character device");
        break;
    case S_IFBLK:
        kind = QStringLiteral("a block device");
        break;
    case S_IFIFO:
        kind = QStringLiteral("a named pipe");
        break;
    case S_IFSOCK:
        kind = QStringLiteral("a socket");
        break;
    default:
        kind = QStringLiteral("no regular file");
        break;
    }
    return QStringLiteral("%1 is %2, not a workbook file: it is neither read nor written.").arg(FileName, kind);
}

TZorvexWorkbook TZorvexWorkbook::load(const QString& FileName)
{
    const QByteArray path = QFile::encodeName(FileName);
    const auto unreadable = [&FileName](int Error) {
        return Exception(QStringLiteral("The workbook %1 cannot be read: %2")
                             .arg(FileName, QString::fromLocal8Bit(std::strerror(Error))));
    };
    // A device is judged before it is opened (opening one may act on it); what was opened is judged
    // again, without waiting for a pipe's writer, in case the name was given to another file since.
    struct stat status { };
    // A failed stat is not reported here: the open below then fails as well and supplies the
    // reason.
    if (::stat(path.constData(), &status) == 0) {
        if (const QString unfit = unfitWorkbookFile(FileName, status.st_mode); !unfit.isEmpty())
            throw Exception(unfit);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unreadable(errno);
    if (::fstat(fd, &status) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw unreadable(error);
    }
    if (const QString unfit = unfitWorkbookFile(FileName, status.st_mode); !unfit.isEmpty()) {
        ::close(fd);
        throw Exception(unfit);
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it, also when fromBytes
    // throws; up to here each failing path closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Exception(QStringLiteral("The workbook %1 cannot be read: %2").arg(FileName, file.errorString()));
    }
    try {
        return fromBytes(file.readAll());
    } catch (const Exception& e) {
        // fromBytes knows only bytes, so the file's name is put in front of its message here.
        throw Exception(FileName + QStringLiteral(": ") + e.message());
    }
}

void TZorvexWorkbook::save(const QString& FileName) const
{
    // A quantity that is no finite number is written as null, and the reader refuses the cell and
    // with it the whole workbook.
    for (const auto& [ref, cell] : Cells) {
        if (!std::isfinite(cell.Quantity))
            throw Exception(QStringLiteral("Cell %1 holds %2, a quantity no workbook can keep: %3 is not saved.")
                                .arg(ref, QString::number(cell.Quantity), FileName));
    }
    writeFileAtomically(FileName, toBytes());
}

QString TZorvexWorkbook::withHeaderValue(const QString& Header, const QString& Key, const QString& Value)
{
    // The key must stand at the start of the text or right after a line break, so a longer key
    // that ends in the same word is not matched. The value runs up to the next line break, which
    // stays in place.
    const QRegularExpression line(QStringLiteral("(^|\r\n)") + QRegularExpression::escape(Key)
            + QStringLiteral("=[^\r\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString header = Header;
    const QString text = Key + u'=' + Value;
    if (header.contains(line)) {
        // The captured line break, or nothing on the first line, is put back before the new text.
        // "DrawingCount=2" set to 3 becomes "DrawingCount=3" with its neighbours untouched.
        header.replace(line, QStringLiteral("\\1") + text);
    } else {
        // An unfinished last line is ended first, or the new key would be glued to its value.
        if (!header.isEmpty() && !header.endsWith(WorkbookLineBreak))
            header += WorkbookLineBreak;
        header += text + WorkbookLineBreak;
    }
    return header;
}

// Header must come without a "PathCount" line, as projectHeader returns it: one is added here, and
// projectLines reads the first it finds. An empty header with one folder and two drawings gives
// DrawingCount=2, PathCount=1, the part-2 line, then the folder line before both drawing lines.
QString TZorvexWorkbook::composeProject(
    const QString& Header, const QStringList& PathLines, const QStringList& DrawingLines)
{
    QString header = withHeaderValue(Header, QStringLiteral("DrawingCount"), QString::number(DrawingLines.size()));
    if (!header.endsWith(WorkbookLineBreak))
        header += WorkbookLineBreak;
    QString text = header + QStringLiteral("PathCount=") + QString::number(PathLines.size()) + WorkbookLineBreak + Part2 + WorkbookLineBreak;
    for (const QString& l : PathLines)
        text += l + WorkbookLineBreak;
    for (const QString& l : DrawingLines)
        text += l + WorkbookLineBreak;
    return text;
}

QString TZorvexWorkbook::projectHeader(const QString& Project)
{
    // "PathCount=" is looked for first because it stands before the part-2 line; cutting at the
    // latter would leave the old count in the header.
    qsizetype end = Project.indexOf(QStringLiteral("PathCount="), 0, Qt::CaseInsensitive);
    if (end < 0)
        end = Project.indexOf(Part2, 0, Qt::CaseInsensitive);
    return end < 0 ? Project : Project.left(end);
}

void TZorvexWorkbook::projectLines(const QString& Project, QStringList& PathLines, QStringList& DrawingLines)
{
    PathLines.clear();
    DrawingLines.clear();
    const QStringList lines = Project.split(WorkbookLineBreak);
    const auto part2 = std::find_if(lines.begin(), lines.end(),
        [](const QString& l) { return l.compare(Part2, Qt::CaseInsensitive) == 0; });
    if (part2 == lines.end())
        return;
    const auto count = [&](QLatin1String Key) {
        for (auto it = lines.begin(); it != part2; ++it) {
            // A count that is no number reads as 0, and a negative one is raised to 0.
            if (it->startsWith(Key, Qt::CaseInsensitive))
                return std::max(0, it->mid(Key.size()).toInt());
        }
        return 0;
    };
    const qsizetype first = part2 - lines.begin() + 1;
    // Limited to the lines that are there, since the drawing lines start where these end:
    // PathCount=5 with three lines left takes all three and leaves no drawings.
    const qsizetype paths = std::min<qsizetype>(count(QLatin1String("PathCount=")), lines.size() - first);
    PathLines = lines.mid(first, paths);
    // Taking only the counted lines also leaves out the empty string that split yields after the
    // final line break.
    DrawingLines = lines.mid(first + paths, count(QLatin1String("DrawingCount=")));
}

QString TZorvexWorkbookCell::quantityText() const
{
    // The cell line after the marker tells the takeoff kind and the units.
    QStringList lines;
    const qsizetype at = Text.indexOf(QStringLiteral("//Drawing Data//"));
    if (at >= 0) {
        // Blank lines are dropped before counting, so index 0 is the marker line and index 2 the
        // second filled line after it.
        for (const QString& l : Text.mid(at).split(WorkbookLineBreak)) {
            if (!l.trimmed().isEmpty())
                lines << l;
        }
    }
    TKroCellInfoOS cell;
    // Without a third line starting with "2," the cell keeps its default values, and those choose
    // the unit below.
    if (lines.size() > 2 && lines[2].startsWith(QLatin1String("2,")))
        cell.ExtractFromString(CellInfoStringVersion, lines[2].mid(2));
    const bool metric = cell.Units == 2;
    QString unit;
    switch (cell.TabletAction) {
    case taCount:
        // Up to 15 significant digits without padding, so a count of 4 shows as "4 each".
        return QString::number(Quantity, 'g', 15) + QStringLiteral(" each");
    case taArea:
        unit = metric ? QStringLiteral("m²") : QStringLiteral("sq ft");
        break;
    case taContLine:
    case taSecLine:
        unit = metric ? QStringLiteral("m") : QStringLiteral("ft");
        break;
    default:
        return QString::number(Quantity, 'g', 15);
    }
    // Two decimals, more for a quantity below 10 so that three significant digits show.
    int decimals = 2;
    const double size = std::fabs(Quantity);
    // For 0.0312 the logarithm is about -1.5, its floor -2, so 2 + 2 = 4 decimals show "0.0312";
    // 3.5 gives floor 0 and "3.50". Zero is kept out because its logarithm is minus infinity,
    // which has no int value. Sizes below 1e-10 stop at 12 decimals and may show fewer digits.
    if (size > 0 && size < 10)
        decimals = std::min(12, std::max(2, 2 - int(std::floor(std::log10(size)))));
    return QString::number(Quantity, 'f', decimals) + u' ' + unit;
}

} // namespace zorvex::host
