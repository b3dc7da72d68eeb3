#include "takeoff_model/stored_fields.h"

#include "platform/core/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvex::stored {

QStringView FieldReader::next()
{
    QStringView field;
    next(field);
    return field;
}

bool FieldReader::next(QStringView& field)
{
    if (!more_) {
        field = QStringView();
        return false;
    }
    // Fields are short: a plain scan beats the library search, whose set-up costs more than the
    // few characters it looks at (selecting a cell reads some forty fields).
    const QChar* begin = rest_.data();
    const QChar* end = begin + rest_.size();
    const QChar* at = begin;
    bool found = false;
#if defined(__SSE2__)
    // Eight characters at a time: most fields end within the first eight, so the scan's end is
    // foreseen, where a character at a time it is mispredicted at the end of every field.
    const __m128i comma = _mm_set1_epi16(u',');
    while (end - at >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chars, comma));
        if (mask != 0) {
            at += std::countr_zero(static_cast<unsigned>(mask)) / 2;
            found = true;
            break;
        }
        at += 8;
    }
#endif
    while (!found && at != end && *at != u',')
        ++at;
    field = QStringView(begin, at);
    if (at == end) {
        rest_ = QStringView();
        more_ = false;
    } else {
        rest_ = QStringView(at + 1, end);
        more_ = at + 1 != end;
    }
    return true;
}

bool tryToInt(QStringView field, int& value)
{
    // Plain decimals directly; anything else (blanks, "+", hexadecimal) through the shared parser.
    const qsizetype n = field.size();
    if (n > 0 && n <= 10) {
        qsizetype i = 0;
        const bool negative = field[0] == u'-';
        if (negative)
            i = 1;
        if (i < n) {
            qint64 result = 0;
            bool plain = true;
            for (; i < n; ++i) {
                const char16_t c = field[i].unicode();
                if (c < u'0' || c > u'9') {
                    plain = false;
                    break;
                }
                result = result * 10 + (c - u'0');
            }
            if (plain) {
                if (negative)
                    result = -result;
                if (result < -2147483648LL || result > 2147483647LL)
                    return false;
                value = static_cast<int>(result);
                return true;
            }
        }
    }
    return tryParseInt(field.toString(), value);
}

int toInt(QStringView field, int defaultValue)
{
    int value;
    return tryToInt(field, value) ? value : defaultValue;
}

bool tryToReal(QStringView field, double& value)
{
    const qsizetype n = field.size();
    double parsed = 0;
    bool done = false;
    if (n > 0 && n < 64) {
        char buffer[64];
        bool plain = true;
        int digits = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = field[i].unicode();
            if (c >= u'0' && c <= u'9')
                ++digits;
            else if (!(c == u'.' || (c == u'-' && i == 0))) {
                plain = false;
                break;
            }
            buffer[i] = static_cast<char>(c);
        }
        if (plain && digits > 0) {
            const auto [ptr, ec] = std::from_chars(buffer, buffer + n, parsed);
            if (ec == std::errc() && ptr == buffer + n)
                done = true;
            else if (ec != std::errc::result_out_of_range)
                return false;
        }
    }
    if (!done && !tryParseReal(field.toString(), parsed))
        return false;
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double toReal(QStringView field, double defaultValue)
{
    double value;
    return tryToReal(field, value) ? value : defaultValue;
}

QString lineSafe(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c == u',' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return result;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

namespace {

// True when `head` ends in `count` comma-separated integer fields. Only the tail is looked at, so a
// line of many "=" costs no more than a line of few.
bool endsInIntegerFields(QStringView head, int count)
{
    head = head.right(24 * count);
    for (int k = 0; k < count; ++k) {
        const qsizetype comma = head.lastIndexOf(u',');
        if (comma < 0)
            return false;
        int unused;
        if (!tryToInt(head.mid(comma + 1), unused))
            return false;
        head = head.left(comma);
    }
    return true;
}

} // namespace

qsizetype drawingKeyEnd(QStringView line, int numericFields)
{
    const qsizetype first = line.indexOf(u'=');
    for (qsizetype p = first; p >= 0; p = line.indexOf(u'=', p + 1)) {
        if (endsInIntegerFields(line.left(p), numericFields))
            return p;
    }
    return first;
}

} // namespace zorvex::stored
