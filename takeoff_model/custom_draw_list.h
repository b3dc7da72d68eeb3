#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/exception.h"
#include "platform/core/win_color.h"
#include "takeoff_model/annotation.h"
#include "takeoff_model/draw_action.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/point_list.h"
#include "takeoff_model/report_page.h"

#include <QChar>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The engine never paints in this library: canvases and the device it paints on are only
// carried here for the painting layer.
class QPainter;
class QPaintDevice;

namespace zorvex {

// Raised by the calculations when the drawing has no resolution.
class eKroCalcEngineException : public Exception {
public:
    using Exception::Exception;
};

using TOnGetPointText = std::function<void(int StyleIndex, QString& sPointText, TSender Sender)>;
using TPrintMarkupEvent = std::function<void(QPainter* PrintCanvas, double Zoom, bool Rotate, TSender Sender)>;
using TGetPrinterMarginsEvent = std::function<void(
    double& MarginLeft, double& MarginRight, double& MarginTop, double& MarginBottom, TSender Sender)>;

// A length rounded to a rounding code's step for the units (1 and 3: 1 foot, 6, 4, 3 inches, 8 inches,
// 1 inch, 2 feet for codes 1..7; 2: 1 m, 50 cm, 10 cm, 1 cm for codes 1..4); unchanged for code 0 and
// any code the units lack. Halves go to the even step; RoundUp takes the next step up, a value already
// on a step (within floating-point noise) staying there.
double RoundToStep(double value, int Units, int Code, bool RoundUp);

// The takeoff engine: it works on the current cell of the current drawing of a drawing list, turns
// the cell's point lines into counts, lengths and areas in feet, square feet, metres or square
// metres, formats them, adds and removes points and selects cells by the host's cell reference.
//
// Painting lives in the painting library (TKroDrawListPainter, driven by TKroAdvDrawListN through
// the hooks Draw, DrawNewPoint and UpdateExtentX/Y, which do nothing here).
class TKroCustomDrawList {
public:
    TKroCustomDrawList();
    virtual ~TKroCustomDrawList();

    TKroCustomDrawList(const TKroCustomDrawList&) = delete;
    TKroCustomDrawList& operator=(const TKroCustomDrawList&) = delete;

    // Events; each passes the engine as sender.
    TNotifyEvent OnSetEdit;
    TNotifyEvent OnStatusChange;
    TNotifyEvent OnChangeCell;
    TNotifyEvent OnGetStyle;
    TNotifyEvent OnChangeLastPoint;
    TNotifyEvent OnSubCalculation;
    TKroMessageDialogEvent OnMessageEvent;
    TOnGetPointText OnGetPointText;
    TPrintMarkupEvent OnPrintMarkup;
    TGetPrinterMarginsEvent OnGetPrinterMargins;

    // Title-block texts and print options, read by the printing layer.
    QString AppProgram;
    QString Job;
    QString Location;
    QString Measurement;
    QString ReportTitle1;
    QString ReportTitle2;
    QString ReportTitle3;
    QStringList* PrintCells = nullptr; // not owned
    bool PrintBorders = false;
    bool PrintStyleLegend = false;
    bool PrintToPDF = false;
    bool PrintStyle_2nd = false;
    bool CompressPDF = false;
    bool PrintLandscape = false;
    bool PrintMetaFiles = false;
    bool PrintDrawing = false;
    bool PrintTakeoff = true;
    bool PrintMarkup = false;
    bool PrintMeasure = false;
    int StyleLegendLocation = 0;
    int PointUnitLength = 0;

    // Plain state.
    int Version = 0;
    int CreationVersion = 0;
    bool ListCleared = false;
    bool Redraw = false;
    bool Negative = false;
    int NumDecimals = 2;
    bool NumberPoints = false;
    TColor SelectionColor = 0xFFFF00;
    TDrawAction LastDrawAction = daNone;
    int SelectedPoint = -1;
    int SelectedPolyStart = -1;
    int SelectedPolyEnd = -1;
    TTabletAction ShowPointAction = taNone;
    TKroEditPointList* EditPointList = nullptr; // not owned
    TKroRealPoint StartPoint;
    double XRes = 0;
    double YRes = 0;
    double SelectRad = 0;
    double Zoom = 0;
    double DrawScale = 1.0;
    // Screen origin of the base mapping (the on-screen engine keeps the drawing's origin here).
    double OrgX = 0;
    double OrgY = 0;
    bool IsCAD = false;
    bool IsPDF = false;
    int MessageResult = 0;

    TAXIS* XAxis() { return &axisX_; }
    TAXIS* YAxis() { return &axisY_; }

    // What the takeoff is painted on (a widget, an image, a printer); its size sizes the base
    // screen mapping. Not owned.
    QPaintDevice* LinkedControl() const { return linkedControl_; }
    void SetLinkedControl(QPaintDevice* Value);
    QPainter* DrawCanvas() const { return drawCanvas_; }
    virtual void SetDrawCanvas(QPainter* Value) { drawCanvas_ = Value; }

    // The drawing list is not owned here: a subclass creates it or the owner lends one.
    TKroCustomDrawingList* DrawingList() const { return drawingList_; }
    void SetDrawingList(TKroCustomDrawingList* Value) { drawingList_ = Value; }
    // The current drawing's current cell's point list; none without either.
    TKroPointList* CurrentList() const;
    int PointCount() const;

    // Scale, units and rounding: the drawing list's values (current cell, else drawing), with the
    // engine's own fields as fallbacks. Every write reaches the drawing list; OnSetEdit is raised
    // when the value read was another.
    virtual QString GetScale() const;
    virtual void SetScale(const QString& Value);
    QString YScale() const;
    void SetYScale(const QString& Value);
    virtual double GetFactor() const;
    virtual void SetFactor(double Value);
    double FactorY() const;
    void SetFactorY(double Value);
    double ScaleSkew() const;
    void SetScaleSkew(double Value);
    // The fallbacks become the drawing list's values: after the list was given back older values,
    // nothing written since is read again.
    void TakeScaleFromDrawingList();
    virtual int GetUnits() const;
    virtual void SetUnits(int Value);
    virtual int GetRounding() const;
    virtual void SetRounding(int Value);
    virtual bool GetRoundUp() const = 0;
    virtual void SetRoundUp(bool Value) = 0;
    bool DualScale() const;
    void SetDualScale(bool Value);
    double SlopeX() const { return slopeX_; }
    double SlopeY() const { return slopeY_; }

    // Adjustment factors from real units (inches, centimetres) to feet or metres.
    double AdjFactor() const { return adjFactor_; }
    // Also sets AdjFactorY unless dual scale is on.
    void SetAdjFactor(double Value);
    double AdjFactorY() const { return adjFactorY_; }
    // Ignored unless dual scale is on.
    void SetAdjFactorY(double Value);

    // Style of the current cell.
    virtual TColor GetLineColor() const;
    virtual void SetLineColor(TColor Value);
    virtual int GetPointStyle() const;
    virtual void SetPointStyle(int Value);
    virtual int GetLineStyle() const;
    virtual void SetLineStyle(int Value);
    virtual int GetLineWidth() const;
    virtual void SetLineWidth(int Value);
    virtual int GetFillStyle() const;
    virtual void SetFillStyle(int Value);

    // The current cell's takeoff kind; taNone without a cell list.
    TTabletAction TabletAction() const;
    void SetTabletAction(TTabletAction Value);

    bool ShowPoints() const { return showPoints_; }
    void SetShowPoints(bool Value);
    bool EditObject() const { return editObject_; }
    void SetEditObject(bool Value);
    const QString& SheetDescription() const { return sheetDescription_; }
    void SetSheetDescription(const QString& Value);

    // Results of the calculations.
    double digArea() const { return area_; }
    void SetdigArea(double Value) { area_ = Value; }
    const QString& digAreaString() const { return areaString_.text(); }
    double digLength() const { return length_; }
    void SetdigLength(double Value) { length_ = Value; }
    const QString& digLengthString() const { return lengthString_.text(); }
    double digSubTotal() const { return subTotal_; }
    const QString& digSubTotalString() const { return subTotalString_.text(); }
    const QString& digSegmentString() const { return segmentString_.text(); }
    TKroRealPoint digAveCoord() const { return aveCoord_; }
    // The lines of the current cell that are not markup; 0 without a current list.
    double digCount() const;
    void SetdigCount(double Value) { count_ = Value; }
    QString digCountString() const;
    void SetdigCountString(const QString& Value) { countString_.set(Value); }
    // What CalcCount and the length calculations last stored.
    double CountValue() const { return count_; }
    const QString& CountString() const { return countString_.text(); }

    // 0 the user's locale, 1 "." and 2 "," as the decimal separator of the result texts; other
    // values are only stored.
    int DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(int Value);

    // Cell selection by the host's cell reference ("Sheet1!$C$5"; "**" for a takeoff without a cell).
    const QString& SRC() const { return src_; }
    void SetSRC(const QString& Value);
    const QString& Sheet() const { return sheet_; }
    const QString& CellRef() const { return cellRef_; }
    virtual void ChangeSRC(const QString& newSRC);
    // The sheet is everything before the last "!", the address what follows without "$" signs.
    static void ParseCellRef(const QString& sCellRef, QString& sSheet, QString& sRowCol);

    virtual void Load(const QString& buffer);
    void LoadW(const std::u16string& buffer);
    virtual void Empty();
    void Clear();
    virtual void ClearCellLists();
    void setEdit();

    // Points of the current cell.
    void AddPoint(double X, double Y, TDrawAction theAction);
    TDrawAction GetAction(int iLine) const;
    void DeleteAll();
    void DeleteLast();
    void DeleteSelectedPoint();
    virtual void DeletePoint(double X, double Y);
    void DeleteAnnotation(int StartPoint);
    QString GetAnnotateLine(int iLine, bool& bReturn) const;
    void ChangeSelectedPointXY(const TKroRealPoint& Value);
    bool PointSelected() const { return SelectedPoint != -1; }
    TDrawAction SelectedPointType() const;
    TKroRealPoint SelectedPointXY() const;
    TKroRealPoint LastPoint() const;
    // Selects the point of the current cell within SelectRad of (X, Y) and the range of its shape.
    virtual void TestPoint(double X, double Y);
    // Selects the point of the edited object (EditPointList) within SelectRad of (X, Y).
    virtual void TestEditPoint(double X, double Y);

    // The cell annotations: the comments, arrows and highlights among the current cell's points,
    // as last painted.
    TAnnotation& Annotation() { return *annotation_; }
    const TAnnotation& Annotation() const { return *annotation_; }

    // Real units: inches for units 1 and 3, centimetres for units 2.
    GKernel::RXYCoord PointRXY(const TKroRealPoint& thePoint) const;
    GKernel::RXYCoord LongPointRXY(const QPoint& thePoint) const;
    GKernel::RXYCoord MakeRXY(const QString& sLine) const;
    void unRXY(double rX, double rY, double& dX, double& dY) const;
    // Length between two real points with the horizontal and vertical factors on skewed axes.
    double DualDistance(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2) const;
    virtual double RoundQuantity(double value) const;

    // The quantities; see the source for the result codes.
    int CalcCount();
    int CalcSecLength();
    int CalcContLength();
    int CalcArea(bool ShowErrors);
    // Adds the segment ending at line iIndex to Length (unrounded) and returns the new Length.
    double LineLength(int iIndex, bool bNegative);

    // The arc from P1 through P2 to P3: its circle (radius -1 when the points lie on a line), the
    // angles of its ends and its signed sweep, and how many points sample it.
    GKernel::CircleEq ArcSetupCountPoint(int& iCount, double& Angle_P1, double& Angle_P3, double& Angle_Delta,
        const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2, const GKernel::RXYCoord& P3) const;
    // As above, with Angle_Delta the angle between consecutive sample points.
    GKernel::CircleEq ArcSetupPoint(int& iCount, double& Angle_P1, double& Angle_Delta, const GKernel::RXYCoord& P1,
        const GKernel::RXYCoord& P2, const GKernel::RXYCoord& P3) const;

    // Painting and printing hooks of the painting layer.
    virtual void Draw() { }

    // Printing. A job prints on a report page made by ReportPageFactory and is painted by the page
    // painter (the painting library's printer, which attaches itself).
    TKroReportPageFactory ReportPageFactory;
    TKroPagePainter* PagePainter() const { return pagePainter_; }
    void SetPagePainter(TKroPagePainter* Value) { pagePainter_ = Value; }

    // State of the page being printed: whether it carries the drawing, takeoff and markup
    // (FirstPage) and the legend (SecondPage); its size in printer pixels; the part of it used for
    // the drawing (View); printer pixels per drawing unit; the page origin of the drawing (POrgX,
    // POrgY) and the drawing origin of the print (MinX, MinY); the drawing's quarter turn; the
    // colours of the device (-1 unlimited).
    bool FirstPage = true;
    bool SecondPage = false;
    int PageWidth = 0;
    int PageHeight = 0;
    QRect View;
    double PixelX = 0;
    double PixelY = 0;
    int POrgX = 0;
    int POrgY = 0;
    double MinX = 0;
    double MinY = 0;
    bool Rotate = false;
    int PrinterColors = -1;

    // The running job's rotation, drawing origin, scale text and scale factor.
    bool QRRotate() const { return qrRotate_; }
    int QROriginX() const { return qrOriginX_; }
    int QROriginY() const { return qrOriginY_; }
    const QString& QRScale() const { return qrScale_; }
    double QRScale_N() const { return qrScale_N_; }

    // Prints the current drawing's page at print scale nScale (scale text sScale) from the drawing
    // origin (OriginX, OriginY): one job, and a second with the legend alone when PrintStyle_2nd and
    // PrintStyleLegend are both on. With bExport the pages go to the PDF file sFileName (the second
    // job's page after the first), otherwise to printer PrinterIndex. The screen cursor is the arrow
    // while a job runs and comes back as it was however the job ends; errors of the report reach the
    // caller.
    void NewPrint(bool bRotate, int OriginX, int OriginY, const QString& sScale, double nScale, bool bExport,
        const QString& sFileName, int PrinterIndex);
    // PixelX = Factor × iPPIX / (nScale × XRes), PixelY likewise with YRes. A zero resolution
    // raises eKroCalcEngineException.
    virtual void getPrintScale(int iPPIX, int iPPIY, double nScale);
    // The page point of drawing point (X, Y): trunc(X × nPixelX) + iOrgX, trunc(Y × nPixelY) + iOrgY,
    // then RotatePrintPoint.
    virtual void GetDevicePoint(int& DevX, int& DevY, double X, double Y, int lPageHeight, int iOrgX, int iOrgY,
        double nPixelX, double nPixelY, bool bRotate);
    // Turns a page point with the drawing; unchanged here.
    virtual void RotatePrintPoint(int& /*X*/, int& /*Y*/, bool /*bRotate*/) { }
    // The page image step of a job: the page painter paints the page.
    virtual void PrintPageImage(TKroReportImage& QRImage, int PPI);
    // Paints PrintCells fitted to the linked control (the page painter does).
    virtual void Preview();

protected:
    // Filled by subclasses.
    virtual void ParseDrawing(const QStringList& theList, const QString& AppendCell) = 0;
    // Raises when ParseDrawing would refuse the text, before anything is changed.
    virtual void ValidateDrawing(const QStringList& /*theList*/, const QString& /*AppendCell*/) const { }
    virtual void ApplySettings() = 0;
    virtual void ParseSheetInfo(int Index) = 0;

    // The painting layer draws the piece that AddPoint added.
    virtual void DrawNewPoint(double /*X*/, double /*Y*/, TDrawAction /*theAction*/) { }
    // The painting layer widens the cell's view extents by a new point.
    virtual void UpdateExtentX(int /*a*/) { }
    virtual void UpdateExtentY(int /*a*/) { }

    // Raises the message event as a warning with an OK button; silent without a handler.
    void warn(const QString& Caption, const QString& Text);
    // What a set of real points was worked out from: the point list as it stood, the conversion,
    // and whether the points in drawing units were kept as well.
    struct PointsSource {
        const TKroPointList* list = nullptr;
        std::uint64_t revision = 0;
        double xRes = 0;
        double yRes = 0;
        int changeX = 0;
        int changeY = 0;
        bool drawingPoints = false;
        bool operator==(const PointsSource&) const = default;
    };
    // The current cell's actions and real points. The engine keeps the last set: a cell's length
    // and area are computed one after the other from the same points, and quantities are computed
    // cell after cell over whole projects, so neither the conversion nor the vectors are made again
    // while the points and the conversion stay the same. An event handler that calculates
    // meanwhile gets a set of its own. The points in drawing units place the labels of partial
    // results: they are kept only while measurements are printed (PrintMeasure when the set is made).
    class CellPoints {
    public:
        explicit CellPoints(const TKroCustomDrawList& Engine);
        ~CellPoints();
        CellPoints(const CellPoints&) = delete;
        CellPoints& operator=(const CellPoints&) = delete;
        int count() const { return static_cast<int>(actions_.size()); }
        const std::vector<TDrawAction>& actions() const { return actions_; }
        TDrawAction action(int i) const { return actions_[static_cast<std::size_t>(i)]; }
        // The real point of each line, side by side so that a polygon's vertices are summed in place.
        const std::vector<GKernel::RXYCoord>& reals() const { return reals_; }
        const GKernel::RXYCoord& real(int i) const { return reals_[static_cast<std::size_t>(i)]; }
        bool hasDrawingPoints() const { return source_.drawingPoints; }
        // Only with hasDrawingPoints.
        const TKroRealPoint& drawingPoint(int i) const { return points_[static_cast<std::size_t>(i)]; }

    private:
        const TKroCustomDrawList& engine_;
        PointsSource source_;
        std::vector<TDrawAction> actions_;
        std::vector<GKernel::RXYCoord> reals_;
        std::vector<TKroRealPoint> points_;
    };
    // A result in the engine's number format with NumDecimals decimals.
    QString formatResult(double value) const;
    // A value in the user's locale with the given decimals.
    static QString formatLocale(double value, int decimals);

    void setSRCField(const QString& Value) { src_ = Value; }
    void setCellRefField(const QString& Value) { cellRef_ = Value; }

    QString scale_;
    QString scaleY_;
    double factor_ = 0;
    double factorY_ = 0;
    int units_ = 1;
    TColor lineColor_ = 0;

private:
    struct AreaState;
    int cellStyle(int (TKroCellListOS::*get)() const) const;
    void setCellStyle(int Value, int (TKroCellListOS::*get)() const, void (TKroCellListOS::*set)(int));
    void resetSlopes();
    // The last line whose point lies strictly within SelectRad of (X, Y) on both axes; -1 none.
    int nearestLine(const TKroPointList& List, double X, double Y) const;
    GKernel::RXYCoord realPoint(const TKroRealPoint& thePoint, int units) const;
    void subCalculation(double Value, const TKroRealPoint& At);
    double segmentLength(const CellPoints& Points, int i, bool bNegative) const;
    double arcLength(const GKernel::RXYCoord& P1, const GKernel::RXYCoord& P2, const GKernel::RXYCoord& P3) const;
    double circlePerimeter(const GKernel::CircleEq& Circle) const;
    // Adds a run's subtotal to the length (and labels it while printing measurements).
    void finishRun(double SubTotal, const CellPoints& Points, int a);
    double polygonArea(AreaState& s, const CellPoints& Points, int First, int Last, int Run, bool ShowErrors);
    double circleArea(AreaState& s, const CellPoints& Points, int a);
    double rectangleArea(AreaState& s, const CellPoints& Points, int a);
    void requireResolution() const;

    TAXIS axisX_;
    TAXIS axisY_;
    QPaintDevice* linkedControl_ = nullptr;
    TKroPagePainter* pagePainter_ = nullptr;
    bool qrRotate_ = false;
    int qrOriginX_ = 0;
    int qrOriginY_ = 0;
    QString qrScale_;
    double qrScale_N_ = 0;
    std::unique_ptr<TAnnotation> annotation_;
    QPainter* drawCanvas_ = nullptr;
    TKroCustomDrawingList* drawingList_ = nullptr;

    double adjFactor_ = 0;
    double adjFactorY_ = 0;
    double scaleSkew_ = 0;
    bool dualScale_ = false;
    double slopeX_ = 0;
    double slopeY_ = 0;
    // The last CellPoints' points and their source, and a spare vector for the vertices of a polygon.
    mutable std::vector<TDrawAction> actionBuffer_;
    mutable std::vector<GKernel::RXYCoord> realBuffer_;
    mutable std::vector<TKroRealPoint> drawingPointBuffer_;
    mutable PointsSource pointSource_;
    std::vector<GKernel::RXYCoord> vertexBuffer_;
    // A spare vector for the lengths of a cell's segments.
    std::vector<double> segmentBuffer_;

    bool showPoints_ = false;
    bool editObject_ = false;
    QString sheetDescription_;

    // A result text, written out when it is first read: lengths and areas are calculated far more
    // often than their texts are shown (every repaint, every cell of a project), and writing a number
    // out cost as much as calculating it.
    class ResultText {
    public:
        void set(const QString& Text);
        void clear() { set(QString()); }
        // Fixed notation with Decimals decimals and Point as the decimal separator (none keeps ".").
        void setNumber(double Value, int Decimals, QChar Point);
        void setInteger(int Value);
        const QString& text() const;

    private:
        mutable QString text_;
        mutable bool pending_ = false;
        bool integer_ = false;
        double value_ = 0;
        int decimals_ = 0;
        QChar point_;
    };
    // The decimal separator of the user's locale as it is now; none when the locale has none.
    static QChar localePoint();

    double area_ = 0;
    ResultText areaString_;
    double count_ = 0;
    ResultText countString_;
    double length_ = 0;
    ResultText lengthString_;
    double subTotal_ = 0;
    ResultText subTotalString_;
    ResultText segmentString_;
    TKroRealPoint aveCoord_;

    int decimalSeparator_ = 0;
    QChar decimalChar_ = u'.';

    QString src_;
    QString sheet_;
    QString cellRef_;
};

} // namespace zorvex
