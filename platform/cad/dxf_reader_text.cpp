// Texts as stored in a drawing made readable: special codes, character escapes and mtext formatting.
#include "platform/cad/dxf_reader.h"

#include "platform/cad/dxf_text_decoder.h"

namespace zorvex::cad {

QString decodeDxfText(const QString& text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('%') && i + 2 < text.size() && text[i + 1] == QLatin1Char('%')) {
            QChar k = text[i + 2].toLower();
            if (k == QLatin1Char('d')) {
                out += QChar(0x00B0);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('c')) {
                out += QChar(0x2300);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('p')) {
                out += QChar(0x00B1);
                i += 2;
                continue;
            }
            if (k == QLatin1Char('u') || k == QLatin1Char('o')) {
                i += 2;
                continue;
            }
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        if (c == QLatin1Char('\\') && readCharacterEscape(text, i, out))
            continue;
        out += c;
    }
    return out;
}

namespace {

QString mtextWithout(const QString& text, bool keepStacks)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        QChar k = text[++i];
        switch (k.unicode()) {
        case 'P':
        case 'X':
            out += QLatin1Char('\n');
            break;
        case '~':
            out += QChar(0x00A0);
            break;
        case '\\':
        case '{':
        case '}':
            out += k;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        case 'U':
        case 'M':
            // "\U+XXXX" and "\M+nXXXX"; anything else after them is a formatting code.
            --i;
            if (!readCharacterEscape(text, i, out))
                ++i;
            break;
        case 'S': {
            // Stacked text: "a/b;" over a bar, "a#b;" across a slash, "a^b;" over without a bar.
            qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            if (semi < 0)
                semi = n;
            const QString stack = text.mid(i + 1, semi - i - 1);
            i = semi;
            qsizetype split = -1;
            for (qsizetype k = 0; k < stack.size() && split < 0; ++k)
                if (stack[k] == QLatin1Char('/') || stack[k] == QLatin1Char('#') || stack[k] == QLatin1Char('^'))
                    split = k;
            if (split < 0) {
                out += stack;
                break;
            }
            if (!keepStacks) {
                out += stack.left(split) + QLatin1Char('/') + stack.mid(split + 1);
                break;
            }
            const QChar kind = stack[split];
            out += QChar(StackOpen);
            out += stack.left(split);
            out += QChar(kind == QLatin1Char('/') ? StackOver
                                                  : (kind == QLatin1Char('#') ? StackDiagonal : StackTolerance));
            out += stack.mid(split + 1);
            out += QChar(StackClose);
            break;
        }
        default: {
            // \f…; \H…; \C…; \A…; \W…; \Q…; \T…; and the like carry a value up to ';'.
            qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            i = semi < 0 ? n : semi;
            break;
        }
        }
    }
    return decodeDxfText(out);
}

} // namespace

QString plainMText(const QString& text)
{
    return mtextWithout(text, false);
}

QString mtextContent(const QString& text)
{
    return mtextWithout(text, true);
}

} // namespace zorvex::cad
