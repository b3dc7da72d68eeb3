// Texts as stored in a drawing made readable: special codes, character escapes and mtext formatting.
#include "platform/cad/dxf_reader.h"

#include "platform/cad/dxf_text_decoder.h"

#include <vector>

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

// The alignment paragraph properties ("xqc" of "\pxqc;", "i-2,l2,qr" of "\pi-2,l2,qr;") set: its
// mark, 0 for the attachment's own, -1 when they set none. Justified and distributed paragraphs
// are drawn flush left.
int alignmentSet(QStringView properties)
{
    if (properties.startsWith(QLatin1Char('x')))
        properties = properties.mid(1);
    int mark = -1;
    for (QStringView item : properties.split(QLatin1Char(','))) {
        if (item.size() < 2 || item[0] != QLatin1Char('q'))
            continue;
        switch (item[1].unicode()) {
        case 'l':
        case 'j':
        case 'd':
            mark = ParagraphLeft;
            break;
        case 'c':
            mark = ParagraphCentre;
            break;
        case 'r':
            mark = ParagraphRight;
            break;
        case '*':
            mark = 0;
            break;
        default:
            break;
        }
    }
    return mark;
}

QString mtextWithout(const QString& text, bool keepStacks)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // Paragraph alignment holds from where it is set to the next setting, within the braces it
    // stands in. A paragraph takes the one in force where its text starts, and is marked with it.
    int alignment = 0;
    std::vector<int> outer;
    qsizetype paragraphStart = 0;
    int paragraphAlignment = -1; // not yet known
    auto endParagraph = [&](bool more) {
        const int a = paragraphAlignment >= 0 ? paragraphAlignment : alignment;
        if (keepStacks && a != 0)
            out.insert(paragraphStart, QChar(char16_t(a)));
        if (more)
            out += QLatin1Char('\n');
        paragraphStart = out.size();
        paragraphAlignment = -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (paragraphAlignment < 0 && out.size() > paragraphStart)
            paragraphAlignment = alignment;
        QChar c = text[i];
        if (c == QLatin1Char('{')) {
            outer.push_back(alignment);
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (!outer.empty()) {
                alignment = outer.back();
                outer.pop_back();
            }
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out += c;
            continue;
        }
        QChar k = text[++i];
        switch (k.unicode()) {
        case 'P':
        case 'X':
            endParagraph(true);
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
        case 'p': {
            qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            if (semi < 0)
                semi = n;
            if (const int a = alignmentSet(QStringView(text).mid(i + 1, semi - i - 1)); a >= 0)
                alignment = a;
            i = semi;
            break;
        }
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
    endParagraph(false);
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
