// A cell's point lines and a run of vertex-editor operations on one of its objects: nothing
// crashes, an edit given up leaves the cell's text byte for byte as it was, and undoing every
// step gives the working copy back its points' actions.
//
// Input: point lines, then a line "--", then one operation per byte pair (operation, argument).
#include "platform/core/exception.h"
#include "viewers/kro_object_edit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <numbers>

using namespace zorvex;

namespace {

std::vector<TDrawAction> actions(const TKroEditPointList& list)
{
    std::vector<TDrawAction> out;
    for (const auto& line : list.ParsedLines())
        out.push_back(line.Action);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf("\n--\n");
    const QString text = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QByteArray ops = split < 0 ? QByteArray() : bytes.mid(split + 4);
    TKroPointList list;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        list.Add(line);
    }
    const QString before = list.Text();
    if (list.Count() == 0 || ops.size() < 2)
        return 0;
    static const TTabletAction types[] = { taContLine, taArea, taHighlight, taCount };
    const int at = static_cast<unsigned char>(ops[0]) % list.Count();
    const TTabletAction type = types[static_cast<unsigned char>(ops[1]) % 4];
    TKroEditObject edit;
    try {
        edit.Initialize(&list, at, type, true);
    } catch (const Exception&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    const std::vector<TDrawAction> start = actions(*edit.WorkingPointList());
    for (qsizetype i = 2; i + 1 < ops.size(); i += 2) {
        const int op = static_cast<unsigned char>(ops[i]) % 7;
        const int arg = static_cast<unsigned char>(ops[i + 1]);
        const int n = edit.PointCount();
        try {
            switch (op) {
            case 0:
                edit.SetSelectedPoint(n ? arg % (n + 1) - 1 : -1);
                break;
            case 1:
                edit.UpdateSelectedPoint({ double(arg), double(arg % 17) });
                break;
            case 2:
                edit.NewPoint({ double(arg % 23), double(arg % 29) });
                break;
            case 3:
                if (edit.AllowDelete())
                    edit.DeleteSelectedPoint();
                break;
            case 4:
                if (edit.AllowArc())
                    edit.ChangeToArc(edit.SelectedPoint());
                break;
            case 5:
                edit.Undo();
                break;
            default:
                edit.SetSelectedPoint(n ? arg % n : -1);
                break;
            }
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
    }
    while (edit.AllowUndo())
        edit.Undo();
    if (actions(*edit.WorkingPointList()) != start)
        std::abort();
    edit.FinishEdit(false);
    if (list.Text() != before)
        std::abort();
    return 0;
}
