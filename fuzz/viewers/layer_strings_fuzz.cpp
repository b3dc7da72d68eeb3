// Layer visibility strings and arrow comment lines as stored texts: padding, reading and setting
// positions never read or write outside the string, a set position reads back as set, and a
// comment line splits into a colour and the text after its first comma.
//
// Input: a layer string, a line break, a layer count and position, a line break, comment lines.
#include "viewers/dlg_adv_line_style.h"
#include "viewers/kro_layer_panel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList parts
        = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    QString s = parts.value(0);
    const QStringList numbers = parts.value(1).split(QLatin1Char(' '));
    const int count = numbers.value(0).toInt() % 4096;
    const int position = numbers.value(1).toInt() % 8192;
    const QString before = s;
    layer_strings::Pad(s, count);
    if (!s.startsWith(before))
        std::abort();
    if (count >= 0 && before.length() < count + 1 && s.length() != count + 2)
        std::abort();
    for (int p = -2; p < s.length() + 3; ++p) {
        layer_strings::CADVisible(s, p);
        layer_strings::PDFVisible(s, p);
    }
    if (position >= 1) {
        layer_strings::SetChar(s, position, false);
        if (s.length() < position || s.at(position - 1) != QLatin1Char('0'))
            std::abort();
        if (layer_strings::CADVisible(s, position) && s.length() >= position + 1)
            std::abort();
    }
    for (const QString& line : parts.mid(2)) {
        TColor colour = 1;
        QString text;
        TdlgAdvLineStyle::ParseCommentLine(line, colour, text);
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0 ? !text.isEmpty() : text != line.mid(comma + 1))
            std::abort();
    }
    return 0;
}
