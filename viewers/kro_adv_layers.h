#pragma once

#include "foundation/adv_base_dialog.h"
#include "takeoff_model/kro_screen_const.h"

#include <QPointer>

class QTableWidget;

namespace zorvex {

class TKroCustomViewer;
class TKroDXFViewer_Base;
class TKroPdfLayerViewer;

// The modal "Layers" dialog over the layer panel's rows: show or hide layers one by one or all at
// once and, for CAD drawings, freeze and thaw them. Changes reach the viewer at once; the
// visibility string collects them for the panel.
class TfrmAdvLayers_II : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TfrmAdvLayers_II(QWidget* AOwner = nullptr);
    ~TfrmAdvLayers_II() override;

    QTableWidget* asgLayers = nullptr;
    TKroAdvGlowButton* btnShow = nullptr;
    TKroAdvGlowButton* btnHide = nullptr;
    TKroAdvGlowButton* btnThaw = nullptr;
    TKroAdvGlowButton* btnFreeze = nullptr;
    QList<QPixmap> ImageList;

    TKroCustomViewer* Viewer() const;
    // A CAD viewer is reached through the first, a PDF viewer through the second.
    void SetViewer(TKroCustomViewer* AViewer, TKroPdfLayerViewer* APdf = nullptr);
    bool IsCAD = false;
    QString LayersVisible;
    const TOCGArray& OCGArray() const { return rows_; }
    void SetOCGArray(const TOCGArray& Value) { rows_ = Value; }
    bool HideEmptyLayers = true;
    int Page = 0;

    // The row-map index shown in grid row ARow.
    int MapIndex(int ARow) const;
    void ClickCell(int ARow, int ACol);
    void ShowAll(bool AShow);
    void FreezeAll(bool AFreeze);
    // The name column's width for the current grid width.
    void SizeNameColumn();
    int LongestNameWidth() const { return longestName_; }

    void pnlButtonsResize(TSender Sender) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void fill();
    void setImage(int ARow, int ACol, int AImage);
    void selectRow(int ARow);

    QPointer<TKroCustomViewer> viewer_;
    QPointer<TKroDXFViewer_Base> cad_;
    TKroPdfLayerViewer* pdf_ = nullptr;
    TOCGArray rows_;
    int longestName_ = 0;
    bool filled_ = false;
};

} // namespace zorvex
