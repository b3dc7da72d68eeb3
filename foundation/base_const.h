#pragma once

#include "foundation/real_point.h"
#include "platform/core/win_color.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

// Enumerations, tables and small pure helpers shared by every part of the system.
namespace zorvex {

// Takeoff mode of a takeoff window and takeoff type of a cell (a cell's takeoff is 2 to 5).
enum TTabletAction {
    taNone,
    taScale,
    taCount,
    taContLine,
    taSecLine,
    taArea,
    taPrint,
    taDeskew,
    taAnnotate,
    taHighlight,
    taMovePoint,
    taRotateDeskew,
    taMarkup,
    taDisplay,
    taEditObject,
    taSelectLayer,
    taCopyObject,
    taMoveObject
};

// What a tablet or mouse button does during a takeoff.
enum TButtonAction {
    ba_NoAction,
    ba_Point,
    ba_Stop,
    ba_Close,
    ba_Backspace,
    ba_Suspend,
    ba_NegArea,
    ba_Arc,
    ba_Circle,
    ba_Rectangle,
    ba_Popup,
    ba_Annotate,
    ba_NoButton
};

enum TOSMouseAction { osm_None, osm_Draw, osm_ZoomIn, osm_ZoomOut, osm_ZoomSel, osm_Pan };

enum TKroZoomMode { zm_None, zm_In, zm_Out, zm_Selection, zm_Pan, zm_Zoom };

// Kind of a point of a parsed vector entity path.
enum TKroEntityPointType { ept_Move, ept_Line, ept_Curve2, ept_Curve3, ept_Curve4, ept_Arc2, ept_Arc3, ept_Rect };

// UI style of the system's styled controls. 1 and 2 are swapped against the styled-control
// pack's own numbering (Olive and Silver).
enum TAdvKroStyle {
    ksOffice2003Blue,
    ksOffice2003Olive,
    ksOffice2003Silver,
    ksOffice2003Classic,
    ksOffice2007Luna,
    ksOffice2007Obsidian,
    ksWindowsXP,
    ksWhidbey,
    ksCustom,
    ksOffice2007Silver,
    ksWindowsVista,
    ksWindows7,
    ksTerminal,
    ksOffice2010Blue,
    ksOffice2010Silver,
    ksOffice2010Black,
    ksWindows8,
    ksOffice2013White,
    ksOffice2013LightGray,
    ksOffice2013Gray,
    kswindows10,
    ksOffice2016White,
    ksOffice2016Gray,
    ksOffice2016Black,
    ksOffice2019White,
    ksOffice2019Gray,
    ksOffice2019Black
};

// Point symbol of a takeoff style; the combined symbols draw two simple ones over each other.
enum TVokPointStyle {
    vokpsCross,
    vokpsX,
    vokpsBox,
    vokpsCircle,
    vokpsTriangle,
    vokpsDiamond,
    vokpsBoxCross,
    vokpsBoxX,
    vokpsCircleCross,
    vokpsCircleX,
    vokpsDiamondCross,
    vokpsDiamondX,
    vokpsCustom
};

// Message box types, buttons and results as the components ask for them.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of buttons, one bit per TMsgDlgBtn.
using TMsgDlgButtons = std::uint32_t;
constexpr TMsgDlgButtons msgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons)
        set |= TMsgDlgButtons(1) << b;
    return set;
}
constexpr bool hasButton(TMsgDlgButtons set, TMsgDlgBtn b)
{
    return (set >> b) & 1u;
}
constexpr TMsgDlgButtons mbOKCancel = msgButtons({mbOK, mbCancel});
constexpr TMsgDlgButtons mbYesNo = msgButtons({mbYes, mbNo});
constexpr TMsgDlgButtons mbYesNoCancel = msgButtons({mbYes, mbNo, mbCancel});
constexpr TMsgDlgButtons mbOKOnly = msgButtons({mbOK});

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrHelp = 9;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;

// The sender of an event: the component that raised it.
using TSender = const void*;

// A plain notification from a control or window; the sender is the object that raised it.
using TNotifyEvent = std::function<void(TSender Sender)>;

// Components never show a message box: they raise this event and their owner answers it,
// storing the modal result in AResult.
using TKroMessageDialogEvent =
    std::function<void(const QString& ACaption, const QString& AMessage, TMsgDlgType AMessageType,
                       TMsgDlgButtons AButtonSet, int AHelpContext, TMsgDlgBtn ADefaultButton, int& AResult,
                       TSender Sender)>;

// A scale name such as 1/4" or 1:100 and its factor: real length units per drawing unit, in inches
// for the imperial tables (a quarter inch to the foot is 48), the plain ratio for metric.
struct TScaleInfo {
    QString Scale;
    double Factor = 0;
};
using TScaleInfoArray = std::array<TScaleInfo, 27>;

extern const TScaleInfoArray ArchitecturalScales;
extern const TScaleInfoArray EngineeringScales;
extern const TScaleInfoArray MetricScales;

// The table for a units code: 1 architectural, 2 metric, anything else engineering.
const TScaleInfoArray& ScaleTableForUnits(int Units);

// The standard scale nearest to Factor within 10 % of a row's factor, the first row on a tie;
// "Nonstandard" and -1 when none qualifies.
void NearestScaleName(int Units, double Factor, QString& ScaleName, int& Index);

// Units radio index (architectural 0, engineering 1, metric 2) to units code and back.
int UnitsIndexToUnits(int Index);
int UnitsToUnitsIndex(int Units);

// Layer flags ("1" set) packed eight to a byte as two upper-case hex digits, and back.
QString PackLayerFlags(const QString& Flags);
QString UnpackLayerFlags(const QString& Hex);
QString ByteToFlagString(std::uint8_t Value);

// Colours of the styled controls for a style-pack style number (only the low seven bits count).
TColor StyleBorderColor(std::uint8_t Style);
TColor StyleButtonColor(std::uint8_t Style);

// True when P, in the parent's coordinates, lies inside the control's bounds (all edges inside);
// P is then made relative to the control's top-left corner.
bool PointInControl(const QWidget* Control, QPoint& P);

struct TNamedColor {
    TColor Color;
    const char* Name;
};
extern const std::array<TNamedColor, 137> NamedColors;

// The takeoff engine's axis record of a digitizing surface; only axUnits (1 inch, 2 cm) is read.
struct TAXIS {
    int axMin = 0;
    int axMax = 0;
    std::uint16_t axUnits = 1;
    int axResolution = 0;
};

// Outline of an object being copied or moved, dragged by the viewer mouse interface.
struct TCopyAreaCursor {
    bool Allocated = false;
    int Count = 0;
    TKroRealPoint RealOrigin;
    TXYArray Cursor;
    TElevationArray Elevations;
    TXYRealArray RealPoints;
    std::vector<int> Flags;
};

// Screen outline of a copied takeoff object.
struct TCopyCursor {
    bool Allocated = false;
    int Count = 0;
    std::vector<QPoint> Cursor;
};

// Screen cursor numbers; the control form registers their images.
constexpr int crKroCursor1 = 1781;
constexpr int crKroCursor2 = 1782;
constexpr int crKroCursor3 = 1783;
constexpr int crKroSelect = 1784;
constexpr int crKroZoomIn = 1785;
constexpr int crKroZoomOut = 1786;
constexpr int crKroHand = 1787;
constexpr int crKroZoomSelect = 1788;
constexpr int crKroEdit = 1789;
constexpr int crDefault = 0;
constexpr int crHelp = -20;
constexpr int crHourGlass = -11;

} // namespace zorvex
