#pragma once

#include "foundation/base_const.h"
#include "takeoff_model/kro_screen_const.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTableWidget;
class QToolButton;

namespace zorvex {

class TKroCustomViewer;
class TKroDXFViewer_Base;

// What the layer panel and dialog need of a PDF viewer: the optional-content layers of a page
// and their visibility. The PDF viewer implements it (or an adapter does).
class TKroPdfLayerViewer {
public:
    struct PageLayer {
        QString Name;
        int Layer = 0; // the PDF layer number
        int OCG = 0; // the optional-content group, the handle for showing and hiding
        bool HasEntities = false;
    };
    virtual ~TKroPdfLayerViewer() = default;
    virtual bool HasImage() const = 0;
    // The layers of page APageIndex (0 first) in the page's order.
    virtual std::vector<PageLayer> PageLayers(int APageIndex) const = 0;
    virtual bool getOCGVisible(int AOCG) const = 0;
    virtual void setOCGVisible(int AOCG, bool AVisible) = 0;
    virtual QString getLayerName(int ALayer) const = 0;
    virtual TColor getLayerColor(int ALayer) const = 0;
    virtual void SetPDFPaintInhibit(bool AValue) = 0;
    virtual void RepaintViewer() = 0;
};

// The layer strings kept per drawing: one character per layer, "1" visible (or frozen).
namespace layer_strings {
// A string shorter than ACount + 1 is padded with "1" to ACount + 2 characters.
void Pad(QString& S, int ACount);
// CAD position P (1-based, layer index + 1): visible unless character P exists beyond which
// there is one more and it is not "1".
bool CADVisible(const QString& S, int P);
// PDF layer number ALayer: visible when it is 0 or less, the string is too short, or character
// ALayer + 1 is "1".
bool PDFVisible(const QString& S, int ALayer);
// Sets character P (1-based), growing the string with "1" when it is too short.
void SetChar(QString& S, int P, bool AOn);
} // namespace layer_strings

// The four 20-pixel images of layer rows and the close image: 0 bulb off, 1 bulb on, 2 thawed,
// 3 frozen, 4 close, enlarged for the screen.
QList<QPixmap> LayerImageList();

using TOnGetLayerVisibilityEvent = std::function<void(QString& ALayersVisible, QObject* Sender)>;
using TOnUpdateLayerVisibilityEvent = std::function<void(const QString& ALayersVisible, QObject* Sender)>;
using TKroLayerClickEvent = std::function<void(int Layer, bool LayerVisible, QObject* Sender)>;
using TLayerNotifyEvent = std::function<void(QObject* Sender)>;

// The side panel listing the layers of the drawing a viewer shows, with show, hide, freeze and
// thaw for each and for all. The owner keeps the layer strings per drawing and lends them through
// the events.
class TKroLayerPanel_II : public QWidget {
    Q_OBJECT
public:
    explicit TKroLayerPanel_II(QWidget* AOwner = nullptr);
    ~TKroLayerPanel_II() override;

    // Parts.
    QList<QPixmap> ilLayers;
    QWidget* pnlCaption = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* sbClosePanel = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* sbShow = nullptr;
    QToolButton* sbHide = nullptr;
    QToolButton* sbFreeze = nullptr;
    QToolButton* sbThaw = nullptr;
    QWidget* pnlNoLayers = nullptr;
    QLabel* Label2 = nullptr;
    QTableWidget* asgLayers = nullptr;

    TKroCustomViewer* Viewer() const;
    void SetViewer(TKroCustomViewer* AViewer);
    bool IsCAD() const;
    bool HideEmptyLayers() const { return hideEmptyLayers_; }
    void SetHideEmptyLayers(bool Value);
    int ButtonCount() const { return static_cast<int>(rows_.size()); }
    // The narrowest width that leaves the name column room for that many average characters
    // beside a CAD drawing's three picture columns and the grid's scroll bar.
    int WidthForNames(int Characters) const;
    // Keeps the panel at least that wide, in the font it has at any time; 0 keeps its own minimum.
    void SetNamesShown(int Characters);
    int Page = 0;
    // The rows in the order they were filled.
    const TOCGArray& OCGArray() const { return rows_; }
    // The row-map index shown in grid row ARow.
    int MapIndex(int ARow) const;
    // Under a what's-this mode every click only asks for help.
    bool HelpMode() const;
    void SetHelpMode(bool Value) { helpMode_ = Value; }

    // Settings handed to the Layers dialog.
    TColor AppColor = clBlack;
    QString INIFile;
    QString INISection;
    QString RegKey;
    bool UseINI = true;
    int Theme = 8;
    void SetComponentStyle(int AStyle);

    void HandleCADLayers(TKroDXFViewer_Base* AViewer, QString& AVisibility, bool AShowHideAll, bool AShow);
    void HandlePDFLayers(TKroPdfLayerViewer* AViewer, QString& AVisibility, bool AShowHideAll, bool AShow);
    void UpdateCADLayers(TKroDXFViewer_Base* AViewer, QString& AVisibility, bool AShowHideAll, bool AShow);
    void UpdatePDFLayers(TKroPdfLayerViewer* AViewer, QString& AVisibility, bool AShowHideAll, bool AShow);
    void Clear();

    void ShowClick(bool AShow);
    void FreezeClick(bool AFreeze);
    // Runs the Layers dialog; the dialog is given to AConfigure before it runs (tests drive it
    // there). Returns its modal result.
    int ShowDialog(const std::function<void(class TfrmAdvLayers_II&)>& AConfigure = {});
    // A click on a grid cell, as the grid raises it.
    void ClickCell(int ARow, int ACol);

    void HideLayerCAD(TKroDXFViewer_Base* AViewer, int ALayer, QString& AVisibility);
    void HideLayerPDF(TKroPdfLayerViewer* AViewer, int ALayer, QString& AVisibility);
    void HideOtherLayersCAD(TKroDXFViewer_Base* AViewer, int ALayer, QString& AVisibility);
    void HideOtherLayersPDF(TKroPdfLayerViewer* AViewer, int ALayer, QString& AVisibility);
    void HideLayerListCAD(TKroDXFViewer_Base* AViewer, const std::vector<int>& ALayers, QString& AVisibility);
    void HideLayerListPDF(TKroPdfLayerViewer* AViewer, const std::vector<int>& ALayers, QString& AVisibility);
    void ShowLayerListCAD(TKroDXFViewer_Base* AViewer, const std::vector<int>& ALayers, QString& AVisibility);
    void ShowLayerListPDF(TKroPdfLayerViewer* AViewer, const std::vector<int>& ALayers, QString& AVisibility);
    void FreezeLayerCAD(TKroDXFViewer_Base* AViewer, int ALayer, QString& AFrozen);
    void FreezeOtherLayersCAD(TKroDXFViewer_Base* AViewer, int ALayer, QString& AFrozen);
    void FreezeLayerListCAD(TKroDXFViewer_Base* AViewer, const std::vector<int>& ALayers, QString& AVisibility);
    void ThawLayerListCAD(TKroDXFViewer_Base* AViewer, const std::vector<int>& ALayers, QString& AVisibility);

    TOnGetLayerVisibilityEvent OnGetLayerVisibility;
    TOnUpdateLayerVisibilityEvent OnUpdateLayerVisibility;
    TOnGetLayerVisibilityEvent OnGetLayerFreeze;
    TOnUpdateLayerVisibilityEvent OnUpdateLayerFreeze;
    TKroLayerClickEvent OnLayerClick;
    TLayerNotifyEvent OnShowAllClick;
    TLayerNotifyEvent OnShowNoneClick;
    TLayerNotifyEvent OnCloseClick;
    TLayerNotifyEvent OnHelpClick;
    TLayerNotifyEvent OnInvalidateSnapMatrix;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct RowInfo {
        QString Name;
        TColor Color = 0;
        bool Visible = true;
        bool Frozen = false;
    };
    void attachPdf(TKroPdfLayerViewer* AViewer);
    void fillGrid(const std::vector<RowInfo>& Infos);
    int gridRowOf(int AMapIndex) const;
    void setRowVisible(int AMapIndex, bool AVisible);
    void setRowFrozen(int AMapIndex, bool AFrozen);
    void showRows(bool AAny);
    void selectRow(int ARow);
    void layoutButtons();
    void sizeColumns();
    int imageSize() const;
    // Sets the visibility of every row by its CAD layer index; returns false without layers.
    bool applyCAD(TKroDXFViewer_Base* AViewer, QString& AVisibility, const std::function<bool(int OCG, bool Old)>& Want);
    void applyPDF(TKroPdfLayerViewer* AViewer, QString& AVisibility, const std::function<bool(int Layer, bool Old)>& Want);
    void selectLayerRow(int AOCGOrLayer, bool AByLayer);
    void buttonClicked(QToolButton* Button);
    void keepNamesShown();

    int namesShown_ = 0;
    QPointer<TKroCustomViewer> viewer_;
    QPointer<TKroDXFViewer_Base> cad_;
    TKroPdfLayerViewer* pdf_ = nullptr;
    bool hideEmptyLayers_ = true;
    bool helpMode_ = false;
    TOCGArray rows_;
    std::vector<bool> rowVisible_;
    std::vector<bool> rowFrozen_;
};

} // namespace zorvex
