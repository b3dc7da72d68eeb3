#pragma once

#include "takeoff_windows/kro_adv_digif_osm.h"

#include <memory>

namespace zorvex {

class TdlgShellOpenAdv;
class TfrmAdvOSTakeoffMulti;

// The multi-drawing takeoff window as the digitizer interface reaches it: it owns the window and the
// open dialog the window borrows for Browse.
class TKroOSMTakeoffWindowAdapter : public IKroOSMTakeoffWindow {
public:
    TKroOSMTakeoffWindowAdapter();
    ~TKroOSMTakeoffWindowAdapter() override;

    TfrmAdvOSTakeoffMulti& Window() { return *window_; }
    TdlgShellOpenAdv& OpenDialog() { return *openDialog_; }

    TfrmAdvOSTakeoff_Base& Form() override;
    QString FileName() const override;
    int Page() const override;
    int Rotation() const override;
    // Makes the file and page the current drawing, loading it when another is shown.
    void SetFileNamePaged(const QString& FileName, int Page) override;
    void SetSuppressLoadMessages(bool Value) override;
    // The window's next cell to print, as its takeoff view chooses.
    bool GetNextPrintCell(QString& Buffer, QString& Cell) override;
    bool SaveDialog(QString& sFileName) override;
    QRect DrawingRectangle() const override;
    bool UseVector() const override;
    void SetUseVector(bool Value) override;
    bool ShowLayerPanel() const override;
    void SetShowLayerPanel(bool Value) override;
    bool EnableAutoScroll() const override;
    void SetEnableAutoScroll(bool Value) override;
    int RubberBandWidth() const override;
    void SetRubberBandWidth(int Value) override;
    void SaveWindowSettings() override;
    bool IsAlreadyOpened(const QString& sFileName, int iPage) override;
    bool IsSameDrawingType(int& OldType) override;
    int BrowseDrawingFile(QString& sFileName, int& iPage, bool SingleDrawing, bool DrawingManager) override;
    bool ReplaceDrawing() override;
    int digitize_SelectDrawing(int Drawing) override;
    void PurgeCache() override;
    int DrawingFileUpdateType() const override;
    bool HideEmptyLayers() const override;
    void SetHideEmptyLayers(bool Value) override;
    bool CADScaling() const override;
    bool UseAutoScale() const override { return useAutoScale_; }
    void SetUseAutoScale(bool Value) override { useAutoScale_ = Value; }
    TdlgShellOpenAdv* OpenDialog() const override;
    // Lends the window another open dialog; none gives it back its own.
    void SetOpenDialog(TdlgShellOpenAdv* Value) override;

private:
    bool useAutoScale_ = false;
    std::unique_ptr<TdlgShellOpenAdv> openDialog_;
    std::unique_ptr<TfrmAdvOSTakeoffMulti> window_;
};

// Makes the multi-drawing window, the setup dialog and the print preview the interface's for every
// interface created after.
void RegisterOSMAdapters();

} // namespace zorvex
