#pragma once

#include "takeoff_windows/kro_adv_digif_osm.h"
#include "takeoff_model/custom_style_set.h"

#include <functional>
#include <memory>

namespace zorvex {

class TdlgAdvOSSetup_V4;
class TfrmAdvPrintPrvwOSM;

// The on-screen setup dialog as the digitizer interface drives it: the values go into the dialog
// before it shows and come back from it on OK only.
class TKroOSSetupDialogAdapter : public IKroSetupDialog {
public:
    explicit TKroOSSetupDialogAdapter(QWidget* Parent = nullptr);
    ~TKroOSSetupDialogAdapter() override;

    TdlgAdvOSSetup_V4& Dialog() { return *dialog_; }
    TKroSetupValues& Values() override { return values_; }
    int ShowModal() override;
    bool StylesChanged() const override;

private:
    void fillDialog();
    void readDialog();

    TKroSetupValues values_;
    TStyleStringList setList_;
    std::unique_ptr<TdlgAdvOSSetup_V4> dialog_;
};

// The multi-drawing print preview as the digitizer interface fills, shows and reads it.
class TKroOSMPrintPreviewAdapter : public IKroPrintPreview {
public:
    explicit TKroOSMPrintPreviewAdapter(QWidget* Parent = nullptr);
    ~TKroOSMPrintPreviewAdapter() override;

    TfrmAdvPrintPrvwOSM& Form() { return *form_; }

    void Configure(const TKroPreviewSetup& Setup) override;
    void Initialize() override;
    void PrintClear() override;
    void SetPrintScale(const TKroPreviewScale& Scale) override;
    void PrintAppend(const QString& Buffer, const QString& AppendCell) override;
    void CopyDrawingInfo(const TKroDrawingListOS& List) override;
    void SetStyleControl(TKroAdvStyleSet* StyleSet) override;
    void SetReport(const TKroPreviewReport& Report) override;
    int DwfViewerType() const override;
    bool LoadDrawing(const QString& FileName, int Page, int Rotation) override;
    void SetDrawingRectangle(const QRect& Rect) override;
    int ShowModal() override;
    bool CompressPDF() const override;
    bool PrintStyle_2nd() const override;
    bool NothingToPrint() const override;

    // Sees each preview before it is used (tests give their printer here).
    static std::function<void(TfrmAdvPrintPrvwOSM&)>& OnCreated();

private:
    std::unique_ptr<TfrmAdvPrintPrvwOSM> form_;
};

// Makes these two the interface's setup dialog and print preview for every interface created after.
void RegisterOSMDialogAdapters();

} // namespace zorvex
