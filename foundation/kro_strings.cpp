/*
 * Cuts delimited records and tagged text into pieces, and builds page file names and rounded
 * number texts. The splitting functions consume their argument: a call returns one piece and
 * leaves the remainder in S, so callers chain calls on the same string. The tag functions leave
 * their input alone and answer empty when a tag they need is not found.
 */
#include "foundation/kro_strings.h"

#include "platform/core/exception.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"

#include <cmath>

namespace zorvex {

// "a,b" gives "a" and leaves "b"; ",b" gives an empty token. "a," gives "a" and leaves S empty, so
// a trailing empty field looks the same as the end of the record.
QString GetToken(QString& S, const QString& Delimiter)
{
    if (S.isEmpty())
        return QString();
    const qsizetype p = S.indexOf(Delimiter);
    if (p < 0) {
        QString all = S;
        S.clear();
        return all;
    }
    QString token = S.left(p);
    S.remove(0, p + 1);
    return token;
}

QString GetCommaToken(QString& S)
{
    return GetToken(S, QStringLiteral(","));
}

QString GetEqualsToken(QString& S)
{
    return GetToken(S, QStringLiteral("="));
}

QString GetTabToken(QString& S)
{
    return GetToken(S, QStringLiteral("\t"));
}

QString GetBarToken(QString& S)
{
    return GetToken(S, QStringLiteral("|"));
}

QString GetDotToken(QString& S)
{
    return GetToken(S, QStringLiteral("."));
}

QString SplitAtLastDelimiter(QString& S, const QString& Delimiter)
{
    if (S.isEmpty())
        return QString();
    const qsizetype p = S.lastIndexOf(Delimiter);
    if (p < 0) {
        QString all = S;
        S.clear();
        return all;
    }
    QString head = S.left(p);
    S = S.mid(p + 1, 999);
    return head;
}

QString SplitAtLastComma(QString& S)
{
    return SplitAtLastDelimiter(S, QStringLiteral(","));
}

// Works from the right, so commas in the file name survive: "a,b.pdf,2,7=x" leaves "x" in Rest,
// then 7 splits off as PathIndex, then 2 as Page, and "a,b.pdf" remains. A single number is taken
// as PathIndex: "a.pdf,3=x" has Page 0.
void ParseDrawingKey(const QString& Key, QString& FileName, QString& Rest, int& Page, int& PathIndex)
{
    Rest = Key;
    QString head = GetEqualsToken(Rest);
    QString head2 = SplitAtLastComma(head);
    PathIndex = parseIntDef(head, -1);
    const QString name = SplitAtLastComma(head2);
    FileName = name;
    Page = parseIntDef(head2, 0);
}

QString TrimTrailingCRLF(const QString& S)
{
    if (S.endsWith(QStringLiteral("\r\n")))
        return S.left(S.size() - 2);
    return S;
}

QString PageFileName(const QString& FileName, int Page)
{
    const QString ext = extractFileExt(FileName);
    const QString withoutExt = FileName.left(FileName.size() - ext.size());
    return withoutExt + QStringLiteral(" - Page ") + QString::number(Page) + ext;
}

QString FormatSignificant(long double Value, int Digits)
{
    if (Digits < 1)
        throw Exception(QStringLiteral("Assertion failed: FormatSignificant needs at least one digit."));
    // Infinity and NaN have no digits to count (and would overflow the exponent below).
    if (!std::isfinite(Value))
        return formatFixed(static_cast<double>(Value), 0);
    // e is the number of decimals: 0.01234 with 3 digits gives 4, so "0.0123". Zero has no
    // logarithm and takes Digits - 1 decimals.
    const int e = Value != 0 ? Digits - (static_cast<int>(std::floor(std::log10(std::fabs(Value)))) + 1) : Digits - 1;
    if (e >= 0)
        return formatFixed(static_cast<double>(Value), e);
    // A negative e rounds in front of the decimal point: 1234.5 with 2 digits has e = -2, is
    // scaled to 12.345, rounded to 12 and scaled back to 1200.
    const long double f = std::pow(10.0L, e);
    const long double r = std::nearbyint(Value * f);
    return formatFixed(static_cast<double>(r / f), 0);
}

QByteArray ExtractXmlTag(const QByteArray& Tag, const QByteArray& Text)
{
    const qsizetype open = Text.indexOf("<" + Tag + ">");
    const qsizetype close = Text.indexOf("</" + Tag + ">");
    if (open < 0 || close < 0)
        return QByteArray();
    // The 2 stands for "<" and ">". In "<a>xy</a>" the content starts at 3 and the closing tag at
    // 5, so two bytes are returned.
    const qsizetype start = open + Tag.size() + 2;
    const qsizetype count = close - start;
    return count <= 0 ? QByteArray() : Text.mid(start, count);
}

QString ExtractXmlTag(const QString& Tag, const QString& Text)
{
    const qsizetype open = Text.indexOf(QLatin1Char('<') + Tag + QLatin1Char('>'));
    const qsizetype close = Text.indexOf(QStringLiteral("</") + Tag + QLatin1Char('>'));
    if (open < 0 || close < 0)
        return QString();
    const qsizetype start = open + Tag.size() + 2;
    const qsizetype count = close - start;
    return count <= 0 ? QString() : Text.mid(start, count);
}

QByteArray TextAfterTag(const QByteArray& Tag, const QByteArray& Text)
{
    const QByteArray closing = "</" + Tag + ">";
    const qsizetype close = Text.indexOf(closing);
    return close < 0 ? QByteArray() : Text.mid(close + closing.size());
}

} // namespace zorvex
